#pragma once
// CosmeticShopHelper: the cosmetic economy's rules on top of the catalogue. Which skins and trails the
// player owns, which one of each is selected, the progress towards the next skin and the trail to offer.
//
// Everything lasting is in the profile store (the engine's PrefsStore service): the selection is read when
// the component is created and written through on every change; ownership is read from the store on every
// query and never held here. The component lives on the match controller's object and is created anew with
// every load of the gameplay scene.
//
// Stored values (32-bit integers):
//   "SelectedSkin_"          selected skin ID, -1 (default look) when absent
//   "SelectedTrail_"         selected trail ID, -1 (no trail) when absent
//   "PurchasedSkin_" + ID    1 = owned; "PurchasedSkin_-1" is written 1 at every creation
//   "PurchasedTrail_" + ID   1 = owned
// An item is owned when its stored value is anything but -1 (absent reads -1); nothing is ever cleared.
#include "match/ICosmeticCatalogue.h"
#include "platform/runtime/Component.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class PrefsStore;
}

namespace emberfrost {

class ActorSkinHelper;

// What the cosmetics need of the player's profile: the current level (counted from 1) and paying in gold.
// PurchaseGold succeeds when the balance covers the price, takes it and stores the new balance; otherwise
// it returns false and changes nothing. Without one set, the cosmetics use the engine's ApplicationManager.
class ICosmeticProfile {
 public:
  virtual ~ICosmeticProfile() = default;
  virtual int CurrentLevel() const = 0;
  virtual bool PurchaseGold(int itemPrice) = 0;
};

// Found by the match controller on its own object as its ICosmeticCatalogue, which holds onMakePurchase.
class CosmeticShopHelper : public platform::Component, public ICosmeticCatalogue {
 public:
  static constexpr std::string_view selectedSkinKey = "SelectedSkin_";
  static constexpr std::string_view selectedTrailKey = "SelectedTrail_";
  static constexpr std::string_view purchasedSkinKey = "PurchasedSkin_";
  static constexpr std::string_view purchasedTrailKey = "PurchasedTrail_";

  CosmeticShopHelper();
  ~CosmeticShopHelper() override;

  // Fields (content). onMakePurchase (ICosmeticCatalogue) is raised after every successful skin purchase.
  const ShopData* shopData = nullptr;       // the catalogue; none = the engine's CosmeticContent
  ActorSkinHelper* previewActor = nullptr;  // the model behind the shop screen; none = nothing to dress
  ICosmeticProfile* profile = nullptr;      // the player's profile; none = the engine's ApplicationManager
  int selectedSkinId = -1;                  // -1 = default look
  int selectedTrailId = -1;                 // -1 = no trail

  // Catalogue (the lists themselves; empty when there is no catalogue at all)
  const std::vector<SkinItemData>& GetSkinItems() const;
  const std::vector<TrailItemData>& GetTrailItems() const;

  // Selection
  int GetSelectedSkin() const override { return selectedSkinId; }
  int GetSelectedTrail() const override { return selectedTrailId; }
  void SetSelectedSkin(int id);   // stored, and the preview character dressed in it
  void SetSelectedTrail(int id);  // stored; the preview character is not touched

  // Ownership
  bool IsSkinUnlocked(const SkinItemData& data) const;  // data.level < current level (strictly)
  bool IsSkinPurchased(int id) const;
  bool IsTrailPurchased(int id) const;
  // The trail the pickup of `level` offers when the trails in `alsoOwned` are owned too.
  const TrailItemData* TrailOfferAt(int level, const std::vector<int>& alsoOwned) const;
  // Where a trail not owned is found: the level whose trail pickup will offer it, from the current level
  // on, if the player takes every trail offered before it; -1 when none will (it is owned).
  int TrailFoundOnLevel(int trailId) const;

  // Buying. PurchaseSkin pays the price in gold unless `rewardedAd` (the advertisement was watched), then
  // owns and selects the skin and raises onMakePurchase. False, with nothing changed, when the gold does
  // not cover the price. Unlocking is not tested: the screens decide what they offer.
  bool PurchaseSkin(const SkinItemData& item, bool rewardedAd) override;
  void PurchaseTrail(const TrailItemData& item) override;  // owned and selected; no gold, no event

  // The shop screen became visible: the preview character wears the selected skin.
  void OnShopOpen();

  // Progress towards the next skin that is not rewarded-only, after the level has been advanced past the
  // level just completed (L - 1 for current level L). It is measured from the level of the previous such
  // skin (0 for the first); both fractions lie in [0, 1]. None when no skin is left to work towards.
  std::optional<LevelProgressData> GetCurrentProgress() const override;

  // The trail to offer on the current level L: the trails are scanned from position (L div 4) mod n,
  // wrapping around, and the first one not owned is offered. None when every trail is owned.
  const TrailItemData* GetTrailOffer() const override;

 protected:
  void Awake() override;

 private:
  platform::PrefsStore& Store() const;
  const ShopData* Catalogue() const;
  int CurrentLevel() const;
  bool PayGold(int price);
  void ReportNoProfile() const;

  mutable platform::PrefsStore* store_ = nullptr;
  mutable std::unique_ptr<platform::PrefsStore> unsavedStore_;  // when the engine has no profile store
  mutable bool warnedNoProfile_ = false;
};

// The store key of an owned skin or trail: the prefix followed by the ID in plain decimal.
std::string PurchasedSkinKey(int id);
std::string PurchasedTrailKey(int id);

}  // namespace emberfrost
