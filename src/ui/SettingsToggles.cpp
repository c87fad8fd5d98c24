#include "ui/SettingsToggles.h"

#include "core/GameSettings.h"
#include "platform/ui/Controls.h"

namespace emberfrost {

void ListenToSettingsToggles(platform::Toggle* sound, platform::Toggle* haptic, const std::weak_ptr<const void>& life) {
  if (sound)
    sound->onValueChanged.Subscribe(
        [engine = &sound->GetEngine()](bool on) {
          if (auto* settings = engine->GetService<GameSettings>()) settings->EnableSound(on);
        },
        life);
  if (haptic)
    haptic->onValueChanged.Subscribe(
        [engine = &haptic->GetEngine()](bool on) {
          if (auto* settings = engine->GetService<GameSettings>()) settings->EnableHaptic(on);
        },
        life);
}

}  // namespace emberfrost
