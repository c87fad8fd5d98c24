/*
 * Keeps named float parameters, each with its own range, and converts between decibels and linear
 * gain. SetFloat stores the clamped value before it calls the listener, so a listener that reads
 * MasterGain gets the new level.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Log.h"

namespace platform {

float DecibelsToGain(float decibels) {
  if (decibels <= AudioMixer::kMinDecibels) return 0.0f;
  // 20 dB is a factor of ten in amplitude: -20 dB gives 0.1 and +20 dB gives 10.
  return std::pow(10.0f, decibels / 20.0f);
}

float GainToDecibels(float gain) {
  if (gain <= 0.0f) return AudioMixer::kMinDecibels;
  // Very small gains are held at the floor: 0.00001 would be -100 dB and becomes -80.
  return std::max(AudioMixer::kMinDecibels, 20.0f * std::log10(gain));
}

AudioMixer::AudioMixer() {
  parameters_.emplace(std::string(kMasterVolume), Parameter{0.0f, kMinDecibels, kMaxDecibels});
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
  const auto found = parameters_.find(name);
  if (found == parameters_.end()) {
    if (warned_.emplace(name).second) {
      LogWarn("Audio mixer: no exposed parameter \"" + std::string(name) + "\"");
    }
    return false;
  }
  Parameter& parameter = found->second;
  // NaN would poison every gain after it; it is treated as the lowest value.
  parameter.value = std::isnan(value) ? parameter.minimum : std::clamp(value, parameter.minimum, parameter.maximum);
  if (listener_) listener_(found->first, parameter.value);
  return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view name) const {
  const auto found = parameters_.find(name);
  if (found == parameters_.end()) return std::nullopt;
  return found->second.value;
}

bool AudioMixer::HasParameter(std::string_view name) const { return parameters_.find(name) != parameters_.end(); }

// The lookup needs no check because the constructor adds this name and nothing removes it.
float AudioMixer::MasterGain() const { return DecibelsToGain(parameters_.find(kMasterVolume)->second.value); }

}  // namespace platform
