#include "cosmetics/SkinProgressPanel.h"
#include "platform/text/StringTable.h"

#include "cosmetics/CosmeticContent.h"
#include "cosmetics/CosmeticItem.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiTweens.h"

#include <algorithm>
#include <cmath>

namespace emberfrost {

int SkinProgressPanel::PercentNumber(float p) {
  // nearbyint rounds in the current mode, which is to nearest with halves to even. Values below 0 are
  // shown as they are.
  const float rounded = std::min(std::nearbyint(p * 100.0f), 100.0f);
  return static_cast<int>(rounded);
}

void SkinProgressPanel::Show(const std::optional<LevelProgressData>& progressData,
                             std::function<void(const SkinItemData&)> purchase, std::function<void()> close) {
  onPurchase = std::move(purchase);
  onClose = std::move(close);
  Object().SetActive(true);
  if (purchaseButtonText) purchaseButtonText->SetText(platform::Tr(GetEngine(), kPurchaseText));
  if (!progressData) {
    // No skin left to work towards: the label and pictures keep what they had.
    if (nextButton) nextButton->SetActive(true);
    return;
  }
  SetSkinProgress(*progressData);
  AnimateContent(progressData->prevPercentage, progressData->currPercentage);
}

void SkinProgressPanel::SetSkinProgress(const LevelProgressData& data) {
  const platform::Sprite picture = SkinPicture(data.item, GetEngine().GetService<CosmeticContent>());
  if (fillImage) {
    fillImage->sprite = picture;
    fillImage->SetFillAmount(data.prevPercentage);
  }
  if (bgImage) bgImage->sprite = picture;
  if (progressRing) progressRing->SetFillAmount(data.prevPercentage);
  currentItem = data.item;
  SetPercentText(data.prevPercentage);
}

void SkinProgressPanel::SetPercentText(float p) {
  if (percentText)
    percentText->SetText(platform::Tr(GetEngine(), "skin_progress.percent", {{"percent", PercentNumber(p)}}));
}

void SkinProgressPanel::AnimateContent(float /*prev*/, float curr) {
  platform::Engine& engine = GetEngine();
  platform::TweenManager& tweens = engine.Tweens();
  const std::weak_ptr<const void> alive = LifeToken();
  auto sequence = tweens.CreateSequence();
  sequence->AppendInterval(kStartDelay);
  // The count runs alongside the fill; it starts from the value shown.
  const float prev = fillImage ? fillImage->FillAmount() : 0.0f;
  sequence->AppendCallback([this, alive, prev, curr] {
    if (!alive.expired()) StartRoutine(AnimateText(prev, curr));
  });
  if (fillImage) {
    platform::UiImage* image = fillImage;
    platform::UiImage* ring = progressRing;
    // From the current fill (prev) to curr, with the library's default ease; the ring goes with it.
    sequence->Append(tweens.To([image] { return image->FillAmount(); },
                               [image, ring](float v) {
                                 image->SetFillAmount(v);
                                 if (ring) ring->SetFillAmount(image->FillAmount());
                               },
                               curr, kFillDuration));
  } else {
    sequence->AppendInterval(kFillDuration);
  }
  sequence->AppendInterval(kButtonsDelay);
  platform::GameObject* next = nextButton;
  platform::GameObject* offer = purchaseButton;
  platform::GameObject* decline = noThanksButton;
  if (curr >= kFullThreshold) {
    sequence->AppendCallback([offer] {
      if (offer) offer->SetActive(true);
    });
    sequence->AppendInterval(kDeclineDelay);
    sequence->AppendCallback([decline] {
      if (decline) decline->SetActive(true);
    });
  } else {
    sequence->AppendCallback([next] {
      if (next) next->SetActive(true);
    });
  }
  sequence->SetLink(alive);
}

platform::Routine SkinProgressPanel::AnimateText(float prev, float target) {
  float current = prev;
  // The factor 0.1 is one over kTextSteps, so the two must change together. From 0.2 to 0.7 each
  // step adds 0.05: the text shows 25% after the first step and 70% after the tenth, about 0.6 s
  // in and so ahead of the fill's 0.75 s.
  const float increase = (target - prev) * 0.1f;
  int counter = kTextSteps;
  while (counter > 0) {
    co_await platform::WaitSeconds{kTextStepTime};
    current += increase;
    SetPercentText(current);
    --counter;
  }
}

void SkinProgressPanel::OnClickNext() {
  if (onClose) onClose();
}

void SkinProgressPanel::OnClickPurchase() {
  if (onPurchase) onPurchase(currentItem);
}

}  // namespace emberfrost
