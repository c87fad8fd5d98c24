#pragma once
// The game's audio mixer: float parameters exposed by name. "MasterVolume" is the master volume in
// decibels: 0 dB plays at full level, -80 dB and below is silent.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace platform {

// Decibels to a linear gain; -80 dB and below give exactly 0.
float DecibelsToGain(float decibels);
// A linear gain to decibels; 0 (or less) gives -80 dB.
float GainToDecibels(float gain);

class AudioMixer {
 public:
  static constexpr std::string_view kMasterVolume = "MasterVolume";
  static constexpr float kMinDecibels = -80.0f;
  static constexpr float kMaxDecibels = 20.0f;

  using ChangeListener = std::function<void(std::string_view name, float value)>;

  // Exposes "MasterVolume" at 0 dB.
  AudioMixer();

  // Sets an exposed parameter; a value outside its range is clamped to it. A name that is not exposed
  // changes nothing, warns once per name in the engine log and returns false.
  bool SetFloat(std::string_view name, float value);
  std::optional<float> GetFloat(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  float MasterGain() const;  // linear [0..DecibelsToGain(kMaxDecibels)]

  // Called after every change of a parameter's value (one listener; the audio manager).
  void SetChangeListener(ChangeListener listener) { listener_ = std::move(listener); }

 private:
  struct Parameter {
    float value;
    float minimum;
    float maximum;
  };
  std::map<std::string, Parameter, std::less<>> parameters_;
  std::set<std::string, std::less<>> warned_;
  ChangeListener listener_;
};

}  // namespace platform
