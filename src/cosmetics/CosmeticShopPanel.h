#pragma once
// CosmeticShopPanel: the shop screen, with every skin and every trail of the catalogue as tiles on two
// tabs. Skins are bought with gold, rewarded-only skins obtained through a rewarded advertisement
// ("ShopSkinUnlock"), and any owned skin or trail selected. All ownership, selection and storage is the
// catalogue's (CosmeticShopHelper); the preview character behind the shop wears the selected skin.
//
// The tiles are built once, on the panel's first frame. Each time the panel is shown the skin tiles are
// refreshed (a skin unlocked by the level just won shows for sale) and the preview dressed; the trail
// tiles keep the state they were built with. Closing hides the panel before its close callback runs.
#include "core/ShopData.h"
#include "platform/runtime/Engine.h"
#include "ui/IOfferPanels.h"

#include <functional>
#include <vector>

namespace platform {
class GameObject;
}

namespace emberfrost {

class CosmeticItem;
class CosmeticShopHelper;
class IAds;

class CosmeticShopPanel : public IShopPanel {
 public:
  static constexpr const char* kShopSkinUnlockPlacement = "ShopSkinUnlock";
  static constexpr const char* kNotEnoughGoldText = "shop.not_enough_gold";  // key of the toast

  // Fields (content)
  CosmeticShopHelper* cosmeticShopHelper = nullptr;
  platform::GameObject* skinsParent = nullptr;   // the skins tab
  platform::GameObject* trailsParent = nullptr;  // the trails tab
  platform::ObjectTemplate itemPrefab;           // one tile: an object carrying a CosmeticItem
  std::function<void()> onClose;
  std::vector<CosmeticItem*> skinItems;
  std::vector<CosmeticItem*> trailItems;
  IAds* ads = nullptr;  // the advertisement manager; the engine's AdsManager when empty
  // Screens hidden while the shop is open (they would show through its clear top, where the preview
  // character stands); those that were shown come back when it closes.
  std::vector<platform::GameObject*> hiddenWhileOpen;

  void Show(std::function<void()> onClose) override;
  void OnClickClose();
  void OnClickSkinTab();
  void OnClickTrailTab();

  bool TilesBuilt() const { return built_; }

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  void BuildTiles();
  void OnClickBuy(const SkinItemData& data, CosmeticItem& item);
  void OnClickRewarded(const SkinItemData& data, CosmeticItem& item);
  void OnClickSelect(int id, bool isSkin);
  void DeselectAllSkins();
  void DeselectAllTrails();
  IAds* Ads();

  bool built_ = false;
  std::vector<platform::GameObject*> hidden_;
};

}  // namespace emberfrost
