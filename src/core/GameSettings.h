#pragma once
// GameSettings: the player's sound and haptics switches, kept in the profile store ("Sound", "Haptic":
// 1 on, anything else off, absent = on) and applied to the audio mixer's "MasterVolume" (0 dB on,
// -80 dB off). Long-lived, one per run, an engine service while it lives (GetService<GameSettings>()).
#include "platform/runtime/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class AudioMixer;
class PrefsStore;
class StringTable;
}  // namespace platform

namespace emberfrost {

class GameSettings : public platform::Component {
 public:
  GameSettings();
  ~GameSettings() override;

  static constexpr float kSoundOnDecibels = 0.0f;
  static constexpr float kSoundOffDecibels = -80.0f;

  // The game's mixer (scene content). When left empty, the mixer of the engine's audio manager is used.
  platform::AudioMixer* audioMixer = nullptr;
  std::string soundKey = "Sound";
  std::string hapticKey = "Haptic";

  // The language the player chose in the menu, stored as "Language": the tag's letters packed in base 27
  // (a = 1 .. z = 26, '-' left out: "pt-BR" as "ptbr"); absent or 0 follows the device's languages.
  static constexpr const char* kLanguageKey = "Language";
  static int PackLanguage(std::string_view tag);  // 0 when the tag does not pack (more than 6 letters)
  // The language to show: `forced` (the command line) when given, else the stored choice when the table
  // has it, else the best of the device's preferences; English when none fits.
  static std::string ChooseLanguage(const platform::StringTable& table, const platform::PrefsStore* store,
                                    const std::vector<std::string>& device);
  // Stores the player's choice ("" to follow the device again) and shows it from the next screens built.
  void ChooseLanguage(const std::string& tag);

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
