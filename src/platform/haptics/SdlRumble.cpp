// The SDL game-controller motor behind the haptics facility.
#include "platform/haptics/Haptics.h"
#include "platform/runtime/Log.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <fmt/format.h>

namespace platform {

namespace {

#ifdef __EMSCRIPTEN__
// The browser's Vibration API: phones that have it buzz for the pulse's length (it has no strength);
// where it is missing (iOS, desktop browsers) nothing happens.
// The bodies below are JavaScript: clang-format would split its operators (!== into ! ==).
// clang-format off
EM_JS(int, PageCanVibrate, (), { return (typeof navigator !== "undefined" && typeof navigator.vibrate === "function") ? 1 : 0; });
EM_JS(int, PageVibrate, (int ms), {
  try { return navigator.vibrate(ms) ? 1 : 0; } catch (e) { return 0; }
});
// clang-format on
#endif

// Maps 0..1 to SDL's 16-bit range, rounding to nearest: 0.5 gives 32768 and 1 gives 65535. Without
// the clamp a larger value would not fit Uint16.
Uint16 Strength(float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f); }

class SdlRumble : public RumbleDevice {
 public:
  SdlRumble() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      LogWarn(fmt::format("haptics: no game-controller support ({}); vibration is recorded only", SDL_GetError()));
      return;
    }
    ready_ = true;
  }
  // The controller is closed before its subsystem goes. SDL counts subsystem inits, so the quit is
  // paired with an init that succeeded.
  ~SdlRumble() override {
    if (controller_) SDL_GameControllerClose(controller_);
    if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  bool IsConnected() override {
#ifdef __EMSCRIPTEN__
    // A page that can vibrate counts as connected even without a controller; Rumble then falls
    // back to the page.
    if (PageCanVibrate()) return true;
#endif
    return Controller() != nullptr;
  }

  bool Rumble(float low, float high, float durationSeconds) override {
    // Rounded to whole milliseconds: 0.25 s gives 250.
    const Uint32 ms = static_cast<Uint32>(std::clamp(durationSeconds, 0.0f, 10.0f) * 1000.0f + 0.5f);
    SDL_GameController* c = Controller();
#ifdef __EMSCRIPTEN__
    // The page's vibration has no strength, so a pulse with both motors at 0 must be held back
    // here or it would still buzz.
    if (!c) return PageCanVibrate() && std::max(low, high) > 0.0f && PageVibrate(static_cast<int>(ms)) != 0;
#endif
    if (!c) return false;
    return SDL_GameControllerRumble(c, Strength(low), Strength(high), ms) == 0;
  }

  void StopRumble() override {
#ifdef __EMSCRIPTEN__
    if (PageCanVibrate()) PageVibrate(0);
#endif
    if (SDL_GameController* c = Controller()) SDL_GameControllerRumble(c, 0, 0, 0);
  }

 private:
  SDL_GameController* Controller() {
    if (!ready_) return nullptr;
    if (controller_ && SDL_GameControllerGetAttached(controller_)) return controller_;
    if (controller_) {
      SDL_GameControllerClose(controller_);
      controller_ = nullptr;
    }
    SDL_GameControllerUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i)) continue;
      if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
        if (SDL_GameControllerHasRumble(c)) {
          controller_ = c;
          LogInfo(fmt::format("haptics: rumble on '{}'",
                              SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "controller"));
          return controller_;
        }
        SDL_GameControllerClose(c);
      }
    }
    return nullptr;
  }

  bool ready_ = false;
  SDL_GameController* controller_ = nullptr;
};

}  // namespace

std::unique_ptr<RumbleDevice> MakeSdlRumble() { return std::make_unique<SdlRumble>(); }

}  // namespace platform
