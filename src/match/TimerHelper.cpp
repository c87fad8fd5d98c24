#include "match/TimerHelper.h"

#include "core/GameData.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

namespace emberfrost {

void TimerHelper::SetData(const GameData& data, bool isBonusLevel) {
  gameData_ = &data;
  time_ = isBonusLevel ? data.bonusTime : data.gameTime;
}

void TimerHelper::StartTimer() {
  isRunning_ = true;
  timer_ = StartRoutine(Timer());
}

void TimerHelper::Stop() {
  isRunning_ = false;
  StopRoutine(timer_);
}

void TimerHelper::GiveBonus() {
  if (!gameData_) {
    platform::LogError("TimerHelper: GiveBonus before SetData; no bonus given");
    return;
  }
  time_ += gameData_->helpBonusTime;
  onBonus.Raise();
  onTick.Raise(time_);
}

// The seconds are counted against the moment the countdown started, so that the ticks stay one second
// apart on average whatever the frame length (each wait would otherwise add the part of a frame by
// which it overshot).
platform::Routine TimerHelper::Timer() {
  const platform::Time& clock = GetEngine().GetTime();
  double nextTick = clock.time;
  while (isRunning_ && time_ > 0) {
    nextTick += 1.0;
    co_await platform::WaitSeconds{static_cast<float>(nextTick - clock.time)};
    --time_;
    onTick.Raise(time_);
    // A subscriber may have stopped the countdown during the tick; nothing may follow then.
    if (!isRunning_) co_return;
  }
  if (isRunning_) onFinish.Raise();
}

}  // namespace emberfrost
