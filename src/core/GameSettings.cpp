#include "core/GameSettings.h"

#include "platform/audio/AudioManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

namespace emberfrost {

GameSettings* GameSettings::instance = nullptr;

GameSettings::GameSettings() = default;
// The engine does not call OnDestroy when it is torn down: the instance is cleared here as well.
GameSettings::~GameSettings() {
  if (instance == this) instance = nullptr;
}

void GameSettings::Awake() {
  instance = this;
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

void GameSettings::OnDestroy() {
  if (instance == this) instance = nullptr;
}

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

void GameSettings::ApplyMasterVolume() {
  if (!audioMixer)
    if (auto* audio = GetEngine().GetService<platform::AudioManager>()) audioMixer = &audio->Mixer();
  if (!audioMixer) return;
  audioMixer->SetFloat(platform::AudioMixer::kMasterVolume, isSoundOn_ ? kSoundOnDecibels : kSoundOffDecibels);
}

}  // namespace emberfrost
