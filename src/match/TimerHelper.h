#pragma once
// TimerHelper: the countdown of one level, in whole seconds, on the game clock.
//
// StartTimer counts down one second at a time: each second `time` drops by one and onTick(time) is
// raised; right after the tick that carried 0, onFinish is raised once. No tick is raised at the start.
// GiveBonus adds GameData::helpBonusTime at once (onBonus, then onTick with the new value) without
// restarting the running second. Stop ends the countdown for good: no tick and no finish follow. The
// timer knows nothing of winning or losing.
#include "platform/runtime/Component.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Routine.h"

namespace emberfrost {

struct GameData;

class TimerHelper : public platform::Component {
 public:
  platform::Event<int> onTick;  // remaining seconds after a change
  platform::Event<> onBonus;    // bonus time was added
  platform::Event<> onFinish;   // the countdown ended (once)

  // time := bonusTime on a bonus level, else gameTime. Raises nothing.
  void SetData(const GameData& data, bool isBonusLevel);
  void StartTimer();
  void Stop();
  void GiveBonus();

  int time() const { return time_; }
  bool isRunning() const { return isRunning_; }

 private:
  platform::Routine Timer();

  int time_ = 0;
  bool isRunning_ = false;
  const GameData* gameData_ = nullptr;
  platform::RoutineHandle timer_;
};

}  // namespace emberfrost
