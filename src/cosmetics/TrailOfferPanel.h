#pragma once
// TrailOfferPanel: shown after a won level in which a trail was picked up. It shows the trail and offers
// it for a rewarded advertisement; the offer button is there at once, the decline button 3 s later
// (expected hidden in content). It only shows and calls back.
#include "core/ShopData.h"
#include "ui/IOfferPanels.h"

#include <functional>

namespace platform {
class GameObject;
class UiImage;
}  // namespace platform

namespace emberfrost {

class TrailOfferPanel : public ITrailOfferPanel {
 public:
  static constexpr float kDeclineDelay = 3.0f;  // [s]

  // Fields (content)
  platform::UiImage* trailImage = nullptr;
  platform::GameObject* noThanksButton = nullptr;
  std::function<void()> onClose;
  std::function<void(const TrailItemData&)> onRewarded;
  TrailItemData currentItem;

  void Show(const TrailItemData& trailItemData, std::function<void(const TrailItemData&)> rewarded,
            std::function<void()> close) override;
  void OnClickPurchase();
  void OnClickNext();
};

}  // namespace emberfrost
