// The SDL game-controller motor behind the haptics facility.
#include "platform/haptics/Haptics.h"
#include "platform/runtime/Log.h"

#include <SDL.h>

#include <algorithm>
#include <fmt/format.h>

namespace platform {

namespace {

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
  ~SdlRumble() override {
    if (controller_) SDL_GameControllerClose(controller_);
    if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  bool IsConnected() override { return Controller() != nullptr; }

  bool Rumble(float low, float high, float durationSeconds) override {
    SDL_GameController* c = Controller();
    if (!c) return false;
    const Uint32 ms = static_cast<Uint32>(std::clamp(durationSeconds, 0.0f, 10.0f) * 1000.0f + 0.5f);
    return SDL_GameControllerRumble(c, Strength(low), Strength(high), ms) == 0;
  }

  void StopRumble() override {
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
          LogInfo(fmt::format("haptics: rumble on '{}'", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "controller"));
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
