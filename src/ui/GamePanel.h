#pragma once
// The in-level panel and its candle counters.
//
// CandleCounter: one step per candle of the level, each an animation controller with a bool "IceMode"
// (the cold look of the ice side) and a trigger "Lit"; step k (from 0) stands for the (k+1)-th lit candle.
// GamePanel: holds the ordinary counter and the tutorial counter and forwards to the one the level uses.
#include "core/GameMode.h"
#include "platform/runtime/Component.h"

#include <glm/vec2.hpp>

#include <vector>

namespace platform {
class Animator;
}

namespace emberfrost {

class CandleCounter : public platform::Component {
 public:
  static constexpr const char* kIceModeParameter = "IceMode";
  static constexpr const char* kLitTrigger = "Lit";

  std::vector<platform::Animator*> candleSteps;  // set at assembly, in order
  float stepSpacing = 0.0f;                      // [canvas units] > 0: SetStepCount centres the shown steps in a row
  // [0, 1] how opaque its steps are drawn: a character standing under the counter shows through
  // (CounterSeeThrough sets it).
  float opacity = 1.0f;
  // Characters under it, in canvas units: whether any part of [min, max] boxes lies under the steps shown.
  bool Covers(glm::vec2 min, glm::vec2 max) const;

  // ICE: every step takes its ice look; FIRE: nothing changes.
  void SetGameMode(GameMode mode);
  // Fires "Lit" on step current-1. Ignored when current > max, and when there is no such step.
  void SetCount(int current, int max);
  // Shows the first `count` steps and hides the rest (the level's number of candles).
  void SetStepCount(int count);
  int ShownSteps() const { return shownSteps_; }

 private:
  int shownSteps_ = -1;  // -1: all
};

class GamePanel : public platform::Component {
 public:
  CandleCounter* candleCounter = nullptr;          // ordinary levels
  CandleCounter* candleCounterTutorial = nullptr;  // tutorial levels
  bool isTutorial = false;

  void SetGameMode(GameMode mode, bool isTutorial);
  void SetCount(int current, int max);
  void HideCandleCounter();
  // Both counters show one step per candle of the level.
  void SetCandleTotal(int total);

 private:
  CandleCounter* CounterInUse() const { return isTutorial ? candleCounterTutorial : candleCounter; }
};

}  // namespace emberfrost
