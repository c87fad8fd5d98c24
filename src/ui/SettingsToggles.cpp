/*
 * Forwards each switch's changes to the settings component, which is looked up at the moment of
 * the change, so a change made while there is none is dropped.
 */
#include "ui/SettingsToggles.h"

#include "core/GameSettings.h"
#include "platform/ui/Controls.h"

namespace emberfrost {

void ListenToSettingsToggles(platform::Toggle* sound, platform::Toggle* haptic, const std::weak_ptr<const void>& life) {
  if (sound)
    sound->onValueChanged.Subscribe(
        [](bool on) {
          if (GameSettings::instance) GameSettings::instance->EnableSound(on);
        },
        life);
  if (haptic)
    haptic->onValueChanged.Subscribe(
        [](bool on) {
          if (GameSettings::instance) GameSettings::instance->EnableHaptic(on);
        },
        life);
}

}  // namespace emberfrost
