#pragma once
// The engine's clocks. Game logic reads time only from here.
#include <cstdint>
#include <functional>

namespace platform {

struct Time {
  static constexpr double kFixedDeltaTime = 0.02;  // [s] physics step

  double time = 0.0;                     // [s] game time (scaled), frame start
  double realTime = 0.0;                 // [s] real time since start (ignores the time scale)
  double fixedTime = 0.0;                // [s] game time of the current/last physics step
  float deltaTime = 0.0f;                // [s] this frame's game time step (fixed step inside physics)
  float unscaledDeltaTime = 0.0f;        // [s] this frame's real time step
  float timeScale = 1.0f;                // >= 0
  float maximumDeltaTime = 1.0f / 3.0f;  // [s] a longer frame is clamped to this
  uint64_t frameCount = 0;               // frames begun
  uint64_t physicsStepCount = 0;         // physics steps run
  int targetFrameRate = -1;              // frames per second asked for; -1 = as the host likes
  bool inPhysicsStep = false;

  float DeltaTime() const { return deltaTime; }
  float FixedDeltaTime() const { return static_cast<float>(kFixedDeltaTime); }
};

// Wall-clock UTC in seconds since the Unix epoch. The headless host derives it from the
// simulated real-time clock; tests replace it to move the clock (even backwards).
using UtcClock = std::function<double()>;

}  // namespace platform
