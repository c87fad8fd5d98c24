#pragma once
// SkinProgressPanel: the last screen after a won level. It fills the picture of the next skin from its
// progress before the level to its progress after it and, when the bar is full, offers the skin for a
// rewarded advertisement. It only shows and calls back: the post-match flow decides what a press means.
//
// Timeline from Show: 0.5 s wait; the fill runs 0.75 s (the tween library's default ease) while the
// percentage counts in ten 0.06 s steps; 1 s later the buttons: at >= 0.99 the offer
// ("<sprite=2> Get It Now!") and the decline 3 s after it, otherwise the next button. Without progress
// data only the next button is shown, at once. The buttons are expected hidden in content.
#include "core/ShopData.h"
#include "platform/runtime/Routine.h"
#include "ui/IOfferPanels.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {
class GameObject;
class Text;
class UiImage;
}  // namespace platform

namespace emberfrost {

class SkinProgressPanel : public ISkinProgressPanel {
 public:
  static constexpr const char* kPurchaseText = "skin_progress.get_it";  // key of the offer button's label
  static constexpr float kStartDelay = 0.5f;                            // [s] before the fill
  static constexpr float kFillDuration = 0.75f;                         // [s]
  static constexpr float kButtonsDelay = 1.0f;                          // [s] after the fill
  static constexpr float kDeclineDelay = 3.0f;                          // [s] after the offer
  static constexpr float kFullThreshold = 0.99f;                        // progress shown as full
  static constexpr int kTextSteps = 10;
  static constexpr float kTextStepTime = 0.06f;  // [s]

  // Fields (content)
  platform::Text* percentText = nullptr;
  platform::Text* purchaseButtonText = nullptr;
  platform::UiImage* fillImage = nullptr;  // the skin, filled by the progress (0 to 1)
  platform::UiImage* bgImage = nullptr;    // the same skin behind it, the empty silhouette
  // A ring round the picture, filled (clockwise from the top) as far as the picture is: the progress
  // reads at a glance even where the skin's lower part looks much like its upper part. Optional.
  platform::UiImage* progressRing = nullptr;
  platform::GameObject* nextButton = nullptr;
  platform::GameObject* purchaseButton = nullptr;
  platform::GameObject* noThanksButton = nullptr;
  std::function<void()> onClose;
  std::function<void(const SkinItemData&)> onPurchase;
  SkinItemData currentItem;

  void Show(const std::optional<LevelProgressData>& progressData, std::function<void(const SkinItemData&)> purchase,
            std::function<void()> close) override;
  void OnClickNext();
  void OnClickPurchase();

  // p x 100 rounded to the nearest whole number (a half to the even one), capped at 100; the label shows it
  // with the language's percent sign.
  static int PercentNumber(float p);

 private:
  void SetSkinProgress(const LevelProgressData& data);
  void SetPercentText(float p);
  void AnimateContent(float prev, float curr);
  platform::Routine AnimateText(float prev, float target);
};

}  // namespace emberfrost
