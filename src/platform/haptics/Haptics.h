#pragma once
// Haptics: named vibration presets played as game-controller rumble, and always recorded.
//
//   auto& haptics = engine.AddService(std::make_unique<platform::Haptics>(engine, platform::MakeSdlRumble()));
//   engine.AddSystem(&haptics);
//   haptics.Play("Light");
//
// A preset is a pattern of pulses (start offset, motor strengths, duration). Playing one replaces the
// pattern under way. Every play of a known preset is recorded with the real time it started, whether
// or not a controller is connected, so headless runs and tests can check what would have been felt.
// Pulses after the first are sent in OnFrameUpdate when their start is due (real time).
// The defaults cover the five pulse kinds the game asks for: "Success", "Fail", "Light", "Medium",
// "Hard".
#include "platform/runtime/Engine.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class JsonCursor;

struct HapticPulse {
  float start = 0.0f;      // [s] >= 0 from the start of the preset
  float low = 0.5f;        // [0..1] low-frequency (heavy) motor
  float high = 0.5f;       // [0..1] high-frequency (light) motor
  float duration = 0.05f;  // [s] > 0
};

struct VibrationPreset {
  std::string name;
  std::vector<HapticPulse> pulses;  // by start
  float Length() const;             // [s] end of the last pulse
};

// The five default presets.
std::vector<VibrationPreset> DefaultVibrationPresets();
// {"presets": [{"name": "Light", "pulses": [{"start": 0, "low": 0.2, "high": 0.5, "duration": 0.04}]}]}
std::vector<VibrationPreset> ParseVibrationPresets(const JsonCursor& cursor);

// The motor: a connected controller, or nothing.
class RumbleDevice {
 public:
  virtual ~RumbleDevice() = default;
  virtual bool IsConnected() = 0;
  // Returns false when the device could not rumble (unplugged, no motors).
  virtual bool Rumble(float low, float high, float durationSeconds) = 0;
  virtual void StopRumble() = 0;
};

// The first SDL game controller with rumble that is connected; looks again when it was unplugged.
// Initialises SDL's game-controller subsystem on first use.
std::unique_ptr<RumbleDevice> MakeSdlRumble();

struct HapticRecord {
  std::string preset;
  double time = 0.0;     // [s] real time of the play
  bool rumbled = false;  // a controller took it
};

class Haptics : public EngineSystem {
 public:
  // `device` may be null (headless: record only).
  Haptics(Engine& engine, std::unique_ptr<RumbleDevice> device = nullptr);
  ~Haptics() override;

  void SetPresets(std::vector<VibrationPreset> presets);  // replaces every preset
  const VibrationPreset* FindPreset(std::string_view name) const;
  // Plays a preset; an unknown name plays nothing and is reported once per name in the engine log.
  bool Play(std::string_view preset);
  // Ends the pattern under way and stops the motors.
  void Stop();
  bool IsPlaying() const { return current_ != nullptr; }

  // What was played, oldest first; past kMaxRecords the oldest half goes (long headless runs).
  static constexpr size_t kMaxRecords = 2000;
  const std::vector<HapticRecord>& Records() const { return records_; }
  void ClearRecords() { records_.clear(); }

  void OnFrameUpdate(float deltaTime) override;

 private:
  void SendDue();
  Engine& engine_;
  std::unique_ptr<RumbleDevice> device_;
  std::vector<VibrationPreset> presets_;
  std::vector<std::string> warned_;
  const VibrationPreset* current_ = nullptr;
  double startedAt_ = 0.0;
  size_t nextPulse_ = 0;
  std::vector<HapticRecord> records_;
};

}  // namespace platform
