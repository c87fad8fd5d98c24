#include "ui/ResultPanels.h"
#include "platform/text/StringTable.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Graphics.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace emberfrost {

void YouWinPanel::Show(std::function<void()> onClose) {
  Object().SetActive(true);
  platform::GameObject* self = &Object();
  GetEngine()
      .Tweens()
      .DelayedCall(kShowTime,
                   [self, onClose = std::move(onClose)] {
                     // Hiding comes before the callback, so a callback that shows this panel again
                     // is not undone.
                     self->SetActive(false);
                     if (onClose) onClose();
                   })
      ->SetLink(LifeToken());
}

void FailPanel::Show(std::function<void()> restart, std::function<void()> skip) {
  Object().SetActive(true);
  onRestart = std::move(restart);
  onSkip = std::move(skip);
}

void FailPanel::OnClickRestart() {
  if (onRestart) onRestart();
}

void FailPanel::OnClickSkip() {
  if (onSkip) onSkip();
}

void BonusGoldPanel::Show(int goldCount, std::function<void()> rewarded, std::function<void()> close) {
  if (goldText) goldText->SetText(platform::Tr(GetEngine(), "bonus.amount", {{"gold", goldCount}}));
  onClose = std::move(close);
  onRewarded = std::move(rewarded);
  Object().SetActive(true);
  platform::GameObject* decline = noThanksButton;
  GetEngine()
      .Tweens()
      .DelayedCall(kDeclineDelay,
                   [decline] {
                     if (decline) decline->SetActive(true);
                   })
      ->SetLink(LifeToken());
}

void BonusGoldPanel::OnClickPurchase() {
  if (onRewarded) onRewarded();
}

void BonusGoldPanel::OnClickNext() {
  if (onClose) onClose();
}

void BonusGoldPanel::HideRewarded() {
  if (rewardedButton) rewardedButton->SetActive(false);
}

void Spinner::Update() {
  platform::Transform& transform = GetTransform();
  // fmod keeps the sign, so -30 becomes 330 and the step starts from 0 up to 360. A 0.1 s frame
  // takes 10 to -8, which the next frame wraps to 352. The clamp matters only for frames longer
  // than 2 s.
  float angle = std::fmod(transform.EulerAngles().z, 360.0f);
  if (angle < 0.0f) angle += 360.0f;
  angle -= kDegreesPerSecond * GetEngine().GetTime().unscaledDeltaTime;
  angle = std::clamp(angle, -360.0f, 360.0f);
  transform.SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, angle));
}

}  // namespace emberfrost
