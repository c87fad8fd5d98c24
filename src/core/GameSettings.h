#pragma once
// GameSettings: the player's sound and haptics switches, kept in the profile store ("Sound", "Haptic":
// 1 on, anything else off, absent = on) and applied to the audio mixer's "MasterVolume" (0 dB on,
// -80 dB off). Long-lived, one per run, reachable through `instance`.
#include "platform/runtime/Component.h"

#include <memory>
#include <string>

namespace platform {
class AudioMixer;
class PrefsStore;
}  // namespace platform

namespace emberfrost {

class GameSettings : public platform::Component {
 public:
  GameSettings();
  ~GameSettings() override;

  static GameSettings* instance;

  static constexpr float kSoundOnDecibels = 0.0f;
  static constexpr float kSoundOffDecibels = -80.0f;

  // The game's mixer (scene content). When left empty, the mixer of the engine's audio manager is used.
  platform::AudioMixer* audioMixer = nullptr;
  std::string soundKey = "Sound";
  std::string hapticKey = "Haptic";

  bool isSoundOn() const { return isSoundOn_; }
  bool isHapticOn() const { return isHapticOn_; }

  void EnableSound(bool isOn);
  void EnableHaptic(bool isOn);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ApplyMasterVolume();

  bool isSoundOn_ = true;
  bool isHapticOn_ = true;
  platform::PrefsStore* store_ = nullptr;
  std::unique_ptr<platform::PrefsStore> unsavedStore_;
};

}  // namespace emberfrost
