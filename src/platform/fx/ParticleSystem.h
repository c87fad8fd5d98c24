#pragma once
// ParticleSystem: CPU particles in a fixed pool, simulated in world space by the component's Update.
//
//   auto& sparks = object.AddComponent<platform::ParticleSystem>();
//   sparks.settings = platform::ParticleSettings::FromJson(content.Load("fx/sparks.json"));
//   sparks.Play();          // this system and the particle systems below it
//   sparks.Stop();          // no new particles; live ones fade out over their lifetime
//
// Rules:
// - The pool holds settings.maxParticles particles, allocated when the settings are applied (Awake,
//   Play or ApplySettings); a frame allocates nothing. Live particles are packed at the front of the
//   pool, so an update costs in proportion to the live count; with none live and none due it returns
//   at once.
// - Emission: `rateOverTime` per second plus bursts at times within `duration`; a looping system
//   starts over at `duration` (bursts again), one that does not loop stops emitting there. When the
//   pool is full, new particles are dropped.
// - A particle starts at the object's world position (spread over a sphere of `shapeRadius`), moving
//   along a random direction within `spreadAngle` of the object's `direction` at a speed drawn from
//   `speed`; gravity adds `gravity` per second; size and colour go from start to end over its life.
// - Random draws come from the engine's seeded Random.
// - While the engine draws nothing (headless) live particles only age and die: their positions,
//   sizes and colours stay as they were, and emission and the random draws are unchanged.
#include "platform/runtime/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class JsonCursor;

struct ParticleBurst {
  float time = 0.0f;  // [s] >= 0 since the start of the cycle
  int count = 10;     // >= 0
};

struct ParticleSettings {
  float duration = 1.0f;  // [s] > 0, one emission cycle
  bool looping = false;
  bool playOnAwake = false;
  int maxParticles = 200;      // > 0, pool size
  float rateOverTime = 10.0f;  // [1/s] >= 0
  std::vector<ParticleBurst> bursts;
  glm::vec2 lifetime{1.0f, 1.0f};         // [s] min, max > 0
  glm::vec2 speed{1.0f, 2.0f};            // [m/s] min, max >= 0
  glm::vec3 direction{0.0f, 1.0f, 0.0f};  // local space
  float spreadAngle = 25.0f;              // [deg] 0..180 around direction
  float shapeRadius = 0.0f;               // [m] >= 0
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // [m/s2] world
  float drag = 0.0f;                      // [1/s] >= 0, velocity lost per second
  float startSize = 0.2f;                 // [m] >= 0
  float endSize = 0.0f;                   // [m] >= 0
  glm::vec4 startColour{1.0f, 0.8f, 0.3f, 1.0f};
  glm::vec4 endColour{1.0f, 0.3f, 0.1f, 0.0f};  // alpha 0 fades out

  // Every field optional; bad values are ContentErrors at the field.
  static ParticleSettings FromJson(const JsonCursor& cursor);
};

// One live particle, as the renderer reads it.
struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float age = 0.0f;        // [s]
  float lifetime = 1.0f;   // [s]
  float size = 0.0f;       // [m] at this age
  glm::vec4 colour{1.0f};  // at this age
};

class ParticleSystem : public Component {
 public:
  ParticleSettings settings;

  // Starts emitting from the beginning of a cycle. withChildren: every particle system on this
  // object's active descendants too.
  void Play(bool withChildren = true);
  // Stops emitting; live particles live out their lifetime.
  void Stop(bool withChildren = true);
  // Removes every live particle at once.
  void Clear(bool withChildren = true);
  // Emits `count` particles now (a burst from code), whether playing or not.
  void Emit(int count);
  // Resizes the pool to settings.maxParticles (live particles beyond it are dropped).
  void ApplySettings();

  bool IsEmitting() const { return emitting_; }
  // Emitting or with live particles.
  bool IsAlive() const { return emitting_ || live_ > 0; }
  size_t ParticleCount() const { return live_; }
  std::span<const Particle> Particles() const { return {pool_.data(), live_}; }
  float CycleTime() const { return cycleTime_; }

  // One simulation step (Update calls it with the frame's game time).
  void Simulate(float deltaTime);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Spawn(int count);
  void EmitBurstsUpTo(float time);

  std::vector<Particle> pool_;
  size_t live_ = 0;
  bool emitting_ = false;
  float cycleTime_ = 0.0f;
  float emitAccumulator_ = 0.0f;
  size_t nextBurst_ = 0;
  std::vector<ParticleBurst> sortedBursts_;
};

}  // namespace platform
