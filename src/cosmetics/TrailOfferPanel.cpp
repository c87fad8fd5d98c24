/*
 * Presents one trail as an offer: Show stores the item and both callbacks, sets the picture,
 * activates the panel and starts a timer that reveals the decline button. The click handlers
 * report a press through the callbacks of the latest Show and leave closing the panel to them.
 */
#include "cosmetics/TrailOfferPanel.h"

#include "cosmetics/CosmeticContent.h"
#include "cosmetics/CosmeticItem.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Graphics.h"

namespace emberfrost {

void TrailOfferPanel::Show(const TrailItemData& trailItemData, std::function<void(const TrailItemData&)> rewarded,
                           std::function<void()> close) {
  currentItem = trailItemData;
  if (trailImage) trailImage->sprite = TrailPicture(trailItemData, GetEngine().GetService<CosmeticContent>());
  onRewarded = std::move(rewarded);
  onClose = std::move(close);
  Object().SetActive(true);
  // A local copy lets the timer's lambda capture the button pointer alone instead of the whole
  // panel.
  platform::GameObject* decline = noThanksButton;
  GetEngine()
      .Tweens()
      .CreateSequence()
      ->AppendInterval(kDeclineDelay)
      ->AppendCallback([decline] {
        if (decline) decline->SetActive(true);
      })
      ->SetLink(LifeToken());
}

void TrailOfferPanel::OnClickPurchase() {
  if (onRewarded) onRewarded(currentItem);
}

void TrailOfferPanel::OnClickNext() {
  if (onClose) onClose();
}

}  // namespace emberfrost
