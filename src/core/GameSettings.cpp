#include "core/GameSettings.h"

#include "platform/audio/AudioManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "platform/text/LanguageChoice.h"
#include "platform/text/StringTable.h"
#include <cctype>

namespace emberfrost {

GameSettings::GameSettings() = default;
GameSettings::~GameSettings() = default;

void GameSettings::Awake() {
  GetEngine().AddServiceAs<GameSettings>(*this);
  store_ = GetEngine().GetService<platform::PrefsStore>();
  if (!store_) {
    platform::LogError("GameSettings: the engine has no profile store; the switches will not be saved");
    unsavedStore_ = platform::PrefsStore::InMemory();
    store_ = unsavedStore_.get();
  }
  isSoundOn_ = store_->GetInt(soundKey, 1) == 1;
  isHapticOn_ = store_->GetInt(hapticKey, 1) == 1;
}

void GameSettings::Start() {
  // The mixer follows the stored switch from the first frame, not only after the player flips it.
  ApplyMasterVolume();
  if (!audioMixer) platform::LogWarn("GameSettings: there is no audio mixer; the sound switch is only stored");
}

void GameSettings::OnDestroy() { GetEngine().RemoveService<GameSettings>(*this); }

void GameSettings::EnableSound(bool isOn) {
  platform::LogDebug(isOn ? "soundd True" : "soundd False");
  isSoundOn_ = isOn;
  store_->SetInt(soundKey, isOn ? 1 : 0);
  ApplyMasterVolume();
}

void GameSettings::EnableHaptic(bool isOn) {
  isHapticOn_ = isOn;
  store_->SetInt(hapticKey, isOn ? 1 : 0);
}

int GameSettings::PackLanguage(std::string_view tag) {
  int packed = 0, letters = 0;
  for (char c : tag) {
    if (c == '-') continue;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower < 'a' || lower > 'z' || ++letters > 6) return 0;
    packed = packed * 27 + (lower - 'a' + 1);
  }
  return packed;
}

std::string GameSettings::ChooseLanguage(const platform::StringTable& table, const platform::PrefsStore* store,
                                         const std::vector<std::string>& device) {
  std::vector<std::string> shipped;
  for (const auto& info : table.Languages()) shipped.push_back(info.tag);
  if (const int stored = store ? store->GetInt(kLanguageKey, 0) : 0; stored != 0) {
    for (const std::string& tag : shipped)
      if (PackLanguage(tag) == stored) return tag;
    if (stored == PackLanguage(platform::StringTable::kPseudo)) return std::string(platform::StringTable::kPseudo);
  }
  return platform::PickLanguage(device, shipped);
}

void GameSettings::ChooseLanguage(const std::string& tag) {
  store_->SetInt(kLanguageKey, tag.empty() ? 0 : PackLanguage(tag));
  platform::StringTable& table = platform::Texts(GetEngine());
  table.SetLanguage(ChooseLanguage(table, store_, platform::DeviceLanguagePreferences()));
}

void GameSettings::ApplyMasterVolume() {
  if (!audioMixer)
    if (auto* audio = GetEngine().GetService<platform::AudioManager>()) audioMixer = &audio->Mixer();
  if (!audioMixer) return;
  audioMixer->SetFloat(platform::AudioMixer::kMasterVolume, isSoundOn_ ? kSoundOnDecibels : kSoundOffDecibels);
}

}  // namespace emberfrost
