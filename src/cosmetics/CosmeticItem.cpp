#include "cosmetics/CosmeticItem.h"
#include "platform/text/StringTable.h"

#include "cosmetics/CosmeticContent.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Controls.h"

#include <algorithm>

namespace emberfrost {

namespace {

constexpr glm::vec4 kDefaultLookColour{0.96f, 0.45f, 0.16f, 1.0f};  // the fire character's body

// Both overloads accept null, so a tile may be built without some of its widgets.
void SetActive(platform::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}
void SetActive(platform::Component* widget, bool active) {
  if (widget) widget->Object().SetActive(active);
}

}  // namespace

platform::Sprite SkinPicture(const SkinItemData& data, CosmeticContent* looks) {
  platform::Sprite sprite;
  sprite.name = data.sprite;
  sprite.shape = platform::SpriteShape::Circle;
  if (data.ID == -1) {
    sprite.swatch = kDefaultLookColour;
  } else if (looks) {
    // An ID without a look, or a look without parts, leaves the swatch as the sprite was
    // constructed.
    if (const SkinLook* look = looks->wardrobe.Find(data.ID); look && !look->parts.empty())
      sprite.swatch = look->parts.front().colour;
  }
  // The disc is either opaque or absent: a part colour with alpha 0.4 becomes 1, while alpha 0
  // stays 0.
  sprite.swatch.w = sprite.swatch.w > 0.0f ? 1.0f : 0.0f;
  if (looks) sprite.model = looks->pictures.Skin(looks->wardrobe, data.ID);
  return sprite;
}

platform::Sprite TrailPicture(const TrailItemData& data, CosmeticContent* looks) {
  platform::Sprite sprite;
  sprite.name = data.sprite;
  sprite.shape = platform::SpriteShape::Ring;
  if (looks) {
    for (const TrailLook& look : looks->trails) {
      if (look.id != data.ID || look.ribbons.empty()) continue;
      // Among equal widths the first ribbon wins: 0.2, 0.5, 0.5 picks the second. The loop does
      // not stop at a match, so with a repeated ID the last trail with ribbons sets the colour.
      const auto widest = std::max_element(look.ribbons.begin(), look.ribbons.end(),
                                           [](const RibbonLook& a, const RibbonLook& b) { return a.width < b.width; });
      sprite.swatch = glm::vec4(glm::vec3(widest->colour), 1.0f);
    }
    sprite.model = looks->pictures.Trail(looks->trails, data.ID);
  }
  return sprite;
}

// ---------------------------------------------------------------------------------------------
// Data

void CosmeticItem::SetData(const SkinItemData& data) {
  isSkin = true;
  if (image) image->sprite = SkinPicture(data, GetEngine().GetService<CosmeticContent>());
  price = data.price;
  skinItemData = data;
  trailItemData.reset();
  id = data.ID;
  if (priceText) priceText->SetText(platform::Tr(GetEngine(), "shop.buy", {{"price", price}}));
  // A skin unlocks once the current level exceeds its level, so the first level it shows for sale is one
  // more.
  if (levelText) levelText->SetText(platform::Tr(GetEngine(), "shop.unlock_at_level", {{"level", data.level + 1}}));
}

void CosmeticItem::SetData(const TrailItemData& data) {
  if (image) image->sprite = TrailPicture(data, GetEngine().GetService<CosmeticContent>());
  trailItemData = data;
  skinItemData.reset();
  id = data.ID;
  if (levelText) levelText->SetText(platform::Tr(GetEngine(), "shop.find_in_game"));
}

// ---------------------------------------------------------------------------------------------
// State

void CosmeticItem::UpdateVisual(CosmeticShopHelper& cosmeticShopHelper) {
  if (isSkin)
    UpdateSkinVisual(cosmeticShopHelper);
  else
    UpdateTrailVisual(cosmeticShopHelper);
}

void CosmeticItem::UpdateSkinVisual(CosmeticShopHelper& helper) {
  if (!skinItemData) return;
  const SkinItemData& data = *skinItemData;
  const bool unlocked = helper.IsSkinUnlocked(data);
  const bool purchased = helper.IsSkinPurchased(data.ID);
  const bool rewardedOnly = data.isOnlyForShopRewarded;
  isUnlocked = unlocked;
  isPurchased = purchased;
  // A skin owned before its level (a rewarded-only skin got through a video) is the player's: no lock,
  // level label or silhouette on it.
  const bool shownLocked = !unlocked && !purchased;
  SetActive(lockImage, shownLocked);
  SetActive(levelTextParent, shownLocked);
  // At most one of the three buttons is on: buy and video differ in `rewardedOnly`, and select
  // needs the skin to be owned. A locked skin that is not rewarded-only shows none, while a locked
  // rewarded-only one shows its video button together with the lock.
  SetActive(purchaseButton, unlocked && !purchased && !rewardedOnly);
  SetActive(videoButton, !purchased && rewardedOnly);
  SetActive(selectButton, purchased);
  SetActive(rewardedBg, rewardedOnly);
  if (image) image->colour = shownLocked ? kSilhouetteColour : kUnlockedColour;
  // A tile that is not selected keeps its look: only Deselect sets it back to "SELECT".
  if (data.ID == helper.GetSelectedSkin()) SetSelectedDesign();
}

void CosmeticItem::UpdateTrailVisual(CosmeticShopHelper& helper) {
  if (!trailItemData) return;
  const bool owned = helper.IsTrailPurchased(trailItemData->ID);
  isUnlocked = owned;
  SetActive(lockImage, !owned);
  SetActive(purchaseButton, false);
  SetActive(videoButton, false);
  // A trail not owned says where it is found, not a select button that cannot be pressed.
  SetActive(selectButton, owned);
  SetActive(levelTextParent, !owned);
  if (selectButton) selectButton->interactable = owned;
  if (!owned && levelText)
    if (const int level = helper.TrailFoundOnLevel(trailItemData->ID); level > 0)
      levelText->SetText(platform::Tr(GetEngine(), "shop.trail_found_on_level", {{"level", level}}));
  if (trailItemData->ID == helper.GetSelectedTrail()) SetSelectedDesign();
}

// The helper must have recorded the purchase before this call, because the refresh asks it whether
// to replace the buy button with the select button. The tile is then marked selected whatever
// choice the helper has stored.
void CosmeticItem::SetPurchased(CosmeticShopHelper& cosmeticShopHelper) {
  UpdateVisual(cosmeticShopHelper);
  SetSelectedDesign();
}

void CosmeticItem::SetSelectedDesign() {
  if (selectButtonImage) selectButtonImage->material = selectButtonMaterialActive;
  if (selectText) selectText->SetText(platform::Tr(GetEngine(), "shop.selected"));
}

void CosmeticItem::Deselect() {
  if (selectButtonImage) selectButtonImage->material = selectButtonMaterialPassive;
  if (selectText) selectText->SetText(platform::Tr(GetEngine(), "shop.select"));
}

// ---------------------------------------------------------------------------------------------
// Buttons

void CosmeticItem::OnClickBuy() {
  if (skinItemData) onClickBuy.Raise(*skinItemData, *this);
}

void CosmeticItem::OnClickRewarded() {
  if (skinItemData) onClickRewarded.Raise(*skinItemData, *this);
}

// A tile without data sends `id`, which is -1 until SetData has run.
void CosmeticItem::OnClickSelect() {
  // The panel deselects every tile of this kind and stores the choice first; then this tile marks itself.
  const int shown = isSkin ? (skinItemData ? skinItemData->ID : id) : (trailItemData ? trailItemData->ID : id);
  onClickSelect.Raise(shown, isSkin);
  SetSelectedDesign();
}

}  // namespace emberfrost
