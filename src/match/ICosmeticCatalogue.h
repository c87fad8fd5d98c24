#pragma once
// What the rest of the game needs of the cosmetic catalogue (CosmeticShopHelper, on the match controller's
// object): the match controller's purchase event, the post-match offers, and the player's dressing.
#include "core/ShopData.h"
#include "platform/runtime/Event.h"

#include <optional>

namespace emberfrost {

class ICosmeticCatalogue {
 public:
  virtual ~ICosmeticCatalogue() = default;
  // Raised after every successful skin purchase. The event lives here; implementations do not declare
  // their own.
  platform::Event<> onMakePurchase;

  virtual int GetSelectedSkin() const = 0;   // -1 = default look
  virtual int GetSelectedTrail() const = 0;  // -1 = no trail
  // The trail to offer on the current level; none when every trail is owned.
  virtual const TrailItemData* GetTrailOffer() const = 0;
  // Progress towards the next skin that is not rewarded-only; none when no skin is left to work towards.
  virtual std::optional<LevelProgressData> GetCurrentProgress() const = 0;
  // Pays in gold unless `rewardedAd`, then owns and selects the skin; false, nothing changed, when the
  // gold does not cover the price.
  virtual bool PurchaseSkin(const SkinItemData& item, bool rewardedAd) = 0;
  virtual void PurchaseTrail(const TrailItemData& item) = 0;  // owned and selected
};

}  // namespace emberfrost
