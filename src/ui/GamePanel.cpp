#include "ui/GamePanel.h"

#include "platform/anim/Animator.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include <string>

namespace emberfrost {

void CandleCounter::SetGameMode(GameMode mode) {
  if (mode != GameMode::ICE) return;
  for (platform::Animator* step : candleSteps)
    if (step) step->SetBool(kIceModeParameter, true);
}

void CandleCounter::SetCount(int current, int max) {
  if (current > max) return;
  // The count starts at 1 and the list at 0: with five steps, 5 fires the last one, while 0 is
  // logged and dropped.
  if (current < 1 || current > static_cast<int>(candleSteps.size())) {
    platform::LogWarn("CandleCounter '" + Object().Name() + "': no step for lit candle " + std::to_string(current) +
                      " (it has " + std::to_string(candleSteps.size()) + ")");
    return;
  }
  if (platform::Animator* step = candleSteps[static_cast<size_t>(current - 1)]) step->SetTrigger(kLitTrigger);
}

void CandleCounter::SetStepCount(int count) {
  if (count > static_cast<int>(candleSteps.size()))
    platform::LogWarn("CandleCounter '" + Object().Name() + "': the level has " + std::to_string(count) +
                      " candles but the counter only " + std::to_string(candleSteps.size()) + " steps");
  shownSteps_ = count;
  const int shown = std::min(count, static_cast<int>(candleSteps.size()));
  for (size_t i = 0; i < candleSteps.size(); ++i) {
    if (!candleSteps[i]) continue;
    platform::GameObject& step = candleSteps[i]->Object();
    step.SetActive(static_cast<int>(i) < count);
    // Centres the row on the steps that exist and keeps their height: three shown at a spacing of
    // 88 sit at x = -88, 0 and 88, four at -132, -44, 44 and 132.
    if (stepSpacing > 0.0f)
      if (auto* rect = step.GetComponent<platform::RectTransform>())
        rect->SetAnchoredPosition({(static_cast<float>(i) - (static_cast<float>(shown) - 1.0f) * 0.5f) * stepSpacing,
                                   rect->AnchoredPosition().y});
  }
}

bool CandleCounter::Covers(glm::vec2 min, glm::vec2 max) const {
  if (!Object().ActiveInHierarchy()) return false;
  for (platform::Animator* step : candleSteps) {
    if (!step || !step->Object().ActiveInHierarchy()) continue;
    const auto* rect = step->Object().GetComponent<platform::RectTransform>();
    if (!rect) continue;
    const platform::UiRect box = rect->CanvasRect();
    if (min.x <= box.max.x && box.min.x <= max.x && min.y <= box.max.y && box.min.y <= max.y) return true;
  }
  return false;
}

void GamePanel::SetGameMode(GameMode mode, bool tutorial) {
  isTutorial = tutorial;
  if (isTutorial) {
    if (candleCounter) candleCounter->Object().SetActive(false);
    if (candleCounterTutorial) candleCounterTutorial->Object().SetActive(true);
  }
  if (CandleCounter* counter = CounterInUse()) counter->SetGameMode(mode);
}

void GamePanel::SetCount(int current, int max) {
  if (CandleCounter* counter = CounterInUse()) counter->SetCount(current, max);
}

void GamePanel::HideCandleCounter() {
  if (candleCounter) candleCounter->Object().SetActive(false);
}

void GamePanel::SetCandleTotal(int total) {
  for (CandleCounter* counter : {candleCounter, candleCounterTutorial})
    if (counter) counter->SetStepCount(total);
}

}  // namespace emberfrost
