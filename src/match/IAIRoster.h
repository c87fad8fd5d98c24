#pragma once
// What the match controller needs of the AI roster (AIHelper, on the match controller's object).
#include "core/GameMode.h"
#include "platform/runtime/Event.h"

namespace emberfrost {

struct LevelRules;
class IPlayerControl;

class IAIRoster {
 public:
  virtual ~IAIRoster() = default;

  // Raised when every fire character in play (the player's included on the fire side) is frozen at once.
  // The event lives here; implementations do not declare their own.
  platform::Event<> onAllFrozen;

  virtual void SetPlayer(IPlayerControl& player, GameMode mode) = 0;
  // Configures every computer character for the level's rules (with their tuning record, never null);
  // they stay idle until RunAll.
  virtual void InitializeAgents(const LevelRules& rules) = 0;
  virtual void RunAll() = 0;   // 0.5 s after the game panel is shown
  virtual void StopAll() = 0;  // at the outcome
};

}  // namespace emberfrost
