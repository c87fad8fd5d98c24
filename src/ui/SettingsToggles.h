#pragma once
// The sound and haptics switches that the menu and the pause overlay both show.
#include <memory>

namespace platform {
class Toggle;
}

namespace emberfrost {

// Stores every change of `sound` / `haptic` (either may be absent) in the game's settings, for as long
// as `life` lasts.
void ListenToSettingsToggles(platform::Toggle* sound, platform::Toggle* haptic, const std::weak_ptr<const void>& life);

}  // namespace emberfrost
