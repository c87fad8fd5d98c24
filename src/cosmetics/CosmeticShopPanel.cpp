#include "cosmetics/CosmeticShopPanel.h"
#include "platform/text/StringTable.h"

#include "ui/Toast.h"
#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "match/IAds.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "services/AdsManager.h"

#include <memory>

namespace emberfrost {

void CosmeticShopPanel::Show(std::function<void()> close) {
  onClose = std::move(close);
  for (platform::GameObject* behind : hiddenWhileOpen) {
    // Screens already inactive are not recorded, so closing the shop does not reveal something
    // that was hidden before it opened.
    if (!behind || !behind->ActiveSelf()) continue;
    behind->SetActive(false);
    hidden_.push_back(behind);
  }
  Object().SetActive(true);
}

void CosmeticShopPanel::OnEnable() {
  // Before the first frame the tiles do not exist yet; building them gives them their state.
  if (cosmeticShopHelper) {
    // The selection may have moved while the shop was closed (a skin granted on the progress screen):
    // the tile that was selected shows "SELECT" again, or two tiles would read "SELECTED".
    const int selected = cosmeticShopHelper->GetSelectedSkin();
    // Empty on the first showing, because the tiles are built later, in Start.
    for (CosmeticItem* item : skinItems) {
      if (item->id != selected) item->Deselect();
      item->UpdateVisual(*cosmeticShopHelper);
    }
    cosmeticShopHelper->OnShopOpen();
  }
}

void CosmeticShopPanel::Start() { BuildTiles(); }

void CosmeticShopPanel::BuildTiles() {
  if (built_) return;
  built_ = true;
  if (!cosmeticShopHelper) {
    platform::LogError("CosmeticShopPanel: there is no cosmetic catalogue; the shop stays empty");
    return;
  }
  if (!itemPrefab) {
    platform::LogError("CosmeticShopPanel: there is no tile template; the shop stays empty");
    return;
  }
  platform::Engine& engine = GetEngine();
  const std::weak_ptr<const void> guard = LifeToken();
  auto makeTile = [&](platform::GameObject* parent) -> CosmeticItem* {
    platform::GameObject& tile = engine.Instantiate(itemPrefab, parent ? &parent->GetTransform() : &GetTransform());
    CosmeticItem* item = tile.GetComponent<CosmeticItem>();
    if (!item) platform::LogError("CosmeticShopPanel: the tile template has no CosmeticItem");
    return item;
  };
  for (const SkinItemData& skin : cosmeticShopHelper->GetSkinItems()) {
    CosmeticItem* item = makeTile(skinsParent);
    if (!item) return;
    item->SetData(skin);
    item->UpdateVisual(*cosmeticShopHelper);
    item->onClickBuy.Subscribe([this](const SkinItemData& data, CosmeticItem& tile) { OnClickBuy(data, tile); }, guard);
    item->onClickSelect.Subscribe([this](int id, bool isSkin) { OnClickSelect(id, isSkin); }, guard);
    item->onClickRewarded.Subscribe(
        [this](const SkinItemData& data, CosmeticItem& tile) { OnClickRewarded(data, tile); }, guard);
    skinItems.push_back(item);
  }
  for (const TrailItemData& trail : cosmeticShopHelper->GetTrailItems()) {
    CosmeticItem* item = makeTile(trailsParent);
    if (!item) return;
    item->SetData(trail);
    item->UpdateVisual(*cosmeticShopHelper);
    item->onClickSelect.Subscribe([this](int id, bool isSkin) { OnClickSelect(id, isSkin); }, guard);
    trailItems.push_back(item);
  }
}

void CosmeticShopPanel::OnClickClose() {
  Object().SetActive(false);
  // The screens behind come back before the callback runs, so onClose finds them as they were
  // before the shop opened. Clearing the list lets the next Show start afresh.
  for (platform::GameObject* behind : hidden_) behind->SetActive(true);
  hidden_.clear();
  if (onClose) onClose();
}

void CosmeticShopPanel::OnClickSkinTab() {
  if (skinsParent) skinsParent->SetActive(true);
  if (trailsParent) trailsParent->SetActive(false);
}

void CosmeticShopPanel::OnClickTrailTab() {
  if (trailsParent) trailsParent->SetActive(true);
  if (skinsParent) skinsParent->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// Tiles

void CosmeticShopPanel::OnClickBuy(const SkinItemData& data, CosmeticItem& item) {
  if (!cosmeticShopHelper) return;
  // Not enough gold: nothing changes and the tile stays for sale; the player is told why.
  if (!cosmeticShopHelper->PurchaseSkin(data, false)) {
    Toast::Show(GetEngine(), platform::Tr(GetEngine(), kNotEnoughGoldText));
    return;
  }
  DeselectAllSkins();
  item.UpdateVisual(*cosmeticShopHelper);
  item.SetSelectedDesign();
}

void CosmeticShopPanel::OnClickRewarded(const SkinItemData& data, CosmeticItem& item) {
  IAds* manager = Ads();
  if (!manager) {
    platform::LogWarn("CosmeticShopPanel: there is no advertisement manager; the skin stays locked");
    return;
  }
  // The result may arrive after the panel or the tile has been destroyed, so the callback carries
  // a life token for each.
  const std::weak_ptr<const void> alive = LifeToken();
  const std::weak_ptr<const void> tileAlive = item.LifeToken();
  CosmeticItem* tile = &item;
  // Copied, because the reference may no longer be valid when the advertisement ends.
  const SkinItemData skin = data;
  manager->ShowRewarded(kShopSkinUnlockPlacement, [this, alive, tileAlive, tile, skin](AdResults result) {
    // The panel's token is tested first, since reading cosmeticShopHelper goes through this. Any
    // result but Success leaves the skin and the tiles unchanged.
    if (alive.expired() || tileAlive.expired() || result != AdResults::Success || !cosmeticShopHelper) return;
    DeselectAllSkins();
    // The true flag skips the payment, so this call cannot fail and its result needs no check.
    cosmeticShopHelper->PurchaseSkin(skin, true);
    tile->SetPurchased(*cosmeticShopHelper);
  });
}

// Skins and trails are selected independently, so only the tiles of the clicked kind lose their
// mark.
void CosmeticShopPanel::OnClickSelect(int id, bool isSkin) {
  if (!cosmeticShopHelper) return;
  if (isSkin) {
    DeselectAllSkins();
    cosmeticShopHelper->SetSelectedSkin(id);
  } else {
    DeselectAllTrails();
    cosmeticShopHelper->SetSelectedTrail(id);
  }
}

void CosmeticShopPanel::DeselectAllSkins() {
  for (CosmeticItem* item : skinItems) item->Deselect();
}

void CosmeticShopPanel::DeselectAllTrails() {
  for (CosmeticItem* item : trailItems) item->Deselect();
}

IAds* CosmeticShopPanel::Ads() {
  if (ads) return ads;
  return GetEngine().GetService<AdsManager>();
}

}  // namespace emberfrost
