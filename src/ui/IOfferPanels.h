#pragma once
// The post-level offer screens and the shop as the screen controller drives them. Their panels live in
// cosmetics/ (SkinProgressPanel, TrailOfferPanel, CosmeticShopPanel) and derive from these; the screen
// controller finds them in the scene when the assembly left its references empty. Showing and hiding is
// the activation of the panel's object.
#include "core/ShopData.h"
#include "platform/runtime/Component.h"

#include <functional>
#include <optional>

namespace emberfrost {

class ISkinProgressPanel : public platform::Component {
 public:
  // `progressData` is none when there is no skin left to work towards.
  virtual void Show(const std::optional<LevelProgressData>& progressData,
                    std::function<void(const SkinItemData&)> onPurchase, std::function<void()> onClose) = 0;
};

class ITrailOfferPanel : public platform::Component {
 public:
  virtual void Show(const TrailItemData& trailItemData, std::function<void(const TrailItemData&)> onRewarded,
                    std::function<void()> onClose) = 0;
};

class IShopPanel : public platform::Component {
 public:
  // Calls `onClose` when the player closes the shop.
  virtual void Show(std::function<void()> onClose) = 0;
};

}  // namespace emberfrost
