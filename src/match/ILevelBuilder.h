#pragma once
// What the match controller needs of the level builder (MapController, on the match controller's object).
#include <glm/vec2.hpp>
#include "core/GameMode.h"
#include "platform/runtime/Event.h"

namespace platform {
class DynamicJoystick;
}

namespace emberfrost {

struct GameData;
struct LevelRules;
class IPlayerControl;

class ILevelBuilder {
 public:
  virtual ~ILevelBuilder() = default;

  // Raised each time one of the level's candles becomes lit: (candles lit so far, candles in the level).
  // Never raised on a bonus level. The event lives here; implementations do not declare their own.
  platform::Event<int, int> onCandleLit;

  // Keeps the shared tuning record; called before CreateLevel.
  virtual void Initialize(const GameData& data) = 0;
  // Places the level's layout, its candles, characters and pickups, as the level's rules say.
  virtual void CreateLevel(const LevelRules& rules) = 0;
  // Read right after CreateLevel.
  virtual int GetTotalCandleCount() const = 0;
  virtual bool IsBonusLevel() const = 0;
  // Width and depth (x, z) of the built level's floor, centred on the origin; zero when unknown.
  virtual glm::vec2 ArenaSize() const { return glm::vec2(0.0f); }
  // Turns the prepared character of `mode` into the player's and returns its new controller.
  // `dynamicJoystick` is the on-screen joystick of the scene (none in a scene without one).
  virtual IPlayerControl* CreatePlayer(GameMode mode, platform::DynamicJoystick* dynamicJoystick,
                                       bool startWithBoost) = 0;
};

}  // namespace emberfrost
