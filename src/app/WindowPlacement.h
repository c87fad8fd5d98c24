#pragma once
// The window's place kept in the profile between runs: where it was, how big, and whether it was
// fullscreen, stored when a person leaves it somewhere (and at the end of the run) and given back to
// the next window (one that would open off every screen opens centred).
#include "platform/render/Window.h"

namespace platform {
class PrefsStore;
}

namespace emberfrost::app {

// Extra game-controller mappings a player can put in the data folder (SDL's text format, one per line).
inline constexpr const char* kControllerMappingFile = "gamecontrollerdb.txt";

inline constexpr const char* kWindowXKey = "WindowX";
inline constexpr const char* kWindowYKey = "WindowY";
inline constexpr const char* kWindowWidthKey = "WindowWidth";
inline constexpr const char* kWindowHeightKey = "WindowHeight";
inline constexpr const char* kWindowFullscreenKey = "WindowFullscreen";

// The stored place, if one was stored (a stored fullscreen value other than 1 reads as windowed).
std::optional<platform::WindowPlacement> StoredWindowPlacement(const platform::PrefsStore& store);
// Writes the values of `placement` that differ from the stored ones.
void StoreWindowPlacement(const platform::WindowPlacement& placement, platform::PrefsStore& store);

// Follows the window's place during a run: a place held for a second is stored, and so is the last one.
class WindowPlacementKeeper {
 public:
  // Puts `window` where the profile says (when it says), then follows it.
  WindowPlacementKeeper(platform::Window& window, platform::PrefsStore& store);
  ~WindowPlacementKeeper();  // stores the last place
  WindowPlacementKeeper(const WindowPlacementKeeper&) = delete;
  WindowPlacementKeeper& operator=(const WindowPlacementKeeper&) = delete;

  void AfterFrame(double realSeconds);

 private:
  static constexpr double kSettleSeconds = 1.0;
  platform::Window& window_;
  platform::PrefsStore& store_;
  platform::WindowPlacement stored_;
  platform::WindowPlacement seen_;
  double unchangedFor_ = 0.0;
};

}  // namespace emberfrost::app
