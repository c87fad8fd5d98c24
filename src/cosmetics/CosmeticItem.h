#pragma once
// CosmeticItem: one tile of the shop, showing a skin or a trail.
//
// Skin tile states: locked (black silhouette, lock and "Unlock At Level N"; the video button when the skin
// is rewarded-only), for sale (buy button "BUY <sprite=0>" + price), owned (select button; also a skin
// got through a video before its level, which shows no lock), owned and selected ("SELECTED <sprite=6>").
// Trail tile states: not owned (lock and "Found on Level N", the level whose trail pickup offers it if
// the ones before it are taken), owned (select button), owned and selected; there is no buying here.
// The tile only shows and raises its events; CosmeticShopPanel decides what a press means.
#include "core/ShopData.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Event.h"
#include "platform/ui/Graphics.h"

#include <glm/vec4.hpp>

#include <optional>
#include <string>

namespace platform {
class Button;
class GameObject;
class Text;
class UiImage;
}  // namespace platform

namespace emberfrost {

class CosmeticShopHelper;

class CosmeticItem : public platform::Component {
 public:
  static constexpr glm::vec4 kUnlockedColour{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr glm::vec4 kSilhouetteColour{0.0f, 0.0f, 0.0f, 1.0f};

  // Events
  platform::Event<int, bool> onClickSelect;  // (id, isSkin)
  platform::Event<const SkinItemData&, CosmeticItem&> onClickBuy;
  platform::Event<const SkinItemData&, CosmeticItem&> onClickRewarded;

  // Widgets (set by the tile template)
  platform::UiImage* image = nullptr;
  platform::Button* selectButton = nullptr;
  platform::Button* purchaseButton = nullptr;
  platform::Button* videoButton = nullptr;
  platform::Text* priceText = nullptr;
  platform::Text* levelText = nullptr;
  platform::Text* selectText = nullptr;
  platform::GameObject* levelTextParent = nullptr;
  platform::GameObject* lockImage = nullptr;
  platform::GameObject* rewardedBg = nullptr;
  platform::UiImage* selectButtonImage = nullptr;
  platform::MaterialRef selectButtonMaterialActive;
  platform::MaterialRef selectButtonMaterialPassive;

  // What it shows
  int price = 0;
  int id = -1;
  bool isSkin = false;
  std::optional<SkinItemData> skinItemData;
  std::optional<TrailItemData> trailItemData;
  bool isUnlocked = false;
  bool isPurchased = false;

  void SetData(const SkinItemData& data);
  void SetData(const TrailItemData& data);
  void UpdateVisual(CosmeticShopHelper& cosmeticShopHelper);
  void SetPurchased(CosmeticShopHelper& cosmeticShopHelper);
  void SetSelectedDesign();
  void Deselect();

  // Button handlers
  void OnClickBuy();
  void OnClickRewarded();
  void OnClickSelect();

 private:
  void UpdateSkinVisual(CosmeticShopHelper& cosmeticShopHelper);
  void UpdateTrailVisual(CosmeticShopHelper& cosmeticShopHelper);
};

struct CosmeticContent;

// The pictures of catalogue entries, drawn from the models (CosmeticPictures): the character dressed in the
// skin, the trail's ribbons. The sprite keeps the entry's picture name, and for where no model picture can be
// drawn a shape in the look's main colour: a disc in the colour of the skin's first part (the default look in
// the fire character's colour), a ring in the colour of the trail's widest ribbon. Without the looks the
// colour comes from the name.
platform::Sprite SkinPicture(const SkinItemData& data, CosmeticContent* looks);
platform::Sprite TrailPicture(const TrailItemData& data, CosmeticContent* looks);

}  // namespace emberfrost
