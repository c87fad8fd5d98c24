#include "cosmetics/CosmeticScreens.h"
#include "platform/text/StringTable.h"

#include "characters/ActorSkinHelper.h"
#include "characters/SkinData.h"
#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "cosmetics/CosmeticShopPanel.h"
#include "cosmetics/SkinProgressPanel.h"
#include "cosmetics/TrailOfferPanel.h"
#include "platform/camera/CameraSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiTweens.h"
#include "ui/ScreenKit.h"
#include "core/Looks.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace emberfrost {

namespace {

using platform::Tr;
using platform::GameObject;
using platform::Transform;
using glm::vec2;
using glm::vec4;
using namespace platform::build;
using namespace screens;

constexpr vec4 kTile{0.16f, 0.19f, 0.32f, 1.0f};
constexpr vec4 kRewardedTile{0.36f, 0.20f, 0.55f, 1.0f};
constexpr vec4 kBlue{0.22f, 0.50f, 0.92f, 1.0f};
constexpr vec4 kPurple{0.58f, 0.32f, 0.88f, 1.0f};
constexpr vec4 kTabOff{0.20f, 0.23f, 0.36f, 1.0f};
// Fully transparent. It serves as the shop's backdrop, as the plate of the decline buttons and as
// the tint that hides the selected look.
constexpr vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
// The cosmetics screens' buttons keep a narrower margin round their labels than the HUD's.
constexpr vec2 kButtonInset{30.0f, 14.0f};

// ---------------------------------------------------------------------------------------------
// Shop

// Lays the active children of its object out in rows of `columns`, left to right and top to bottom,
// centred in its rectangle's width and starting at its top edge.
class TileGrid : public platform::Component {
 public:
  // Must be at least 1, since the tile index is divided by it.
  int columns = 3;
  vec2 cell{300.0f, 290.0f};  // [canvas units]
  vec2 spacing{24.0f, 16.0f};

 protected:
  void LateUpdate() override {
    auto* rect = Object().GetComponent<platform::RectTransform>();
    if (!rect) return;
    const vec2 size = rect->Size();
    const float rowWidth = static_cast<float>(columns) * cell.x + static_cast<float>(columns - 1) * spacing.x;
    int index = 0;
    for (Transform* child : GetTransform().Children()) {
      GameObject& object = child->Object();
      if (!object.ActiveSelf()) continue;
      auto* tile = object.GetComponent<platform::RectTransform>();
      if (!tile) continue;
      const int column = index % columns;
      const int row = index / columns;
      tile->SetAnchors(vec2(0.5f), vec2(0.5f));
      tile->sizeDelta = cell;
      tile->SetAnchoredPosition(
          vec2(-rowWidth * 0.5f + cell.x * 0.5f + static_cast<float>(column) * (cell.x + spacing.x),
               size.y * 0.5f - cell.y * 0.5f - static_cast<float>(row) * (cell.y + spacing.y)));
      ++index;
    }
  }
};

// Colours the two tab buttons after the tab that is shown.
class ShopTabs : public platform::Component {
 public:
  platform::Button* skinsTab = nullptr;
  platform::Button* trailsTab = nullptr;
  GameObject* skinsParent = nullptr;

 protected:
  // The colours follow the skins list's own active flag, so they stay right whichever code
  // switches the lists. Without a skins list the trails tab is lit.
  void LateUpdate() override {
    const bool skins = skinsParent && skinsParent->ActiveSelf();
    if (skinsTab) skinsTab->colour = skins ? kBlue : kTabOff;
    if (trailsTab) trailsTab->colour = skins ? kTabOff : kBlue;
  }
};

platform::MaterialRef SelectMaterial(const std::string& name, vec4 tint) {
  auto material = std::make_shared<platform::UiMaterial>();
  material->name = name;
  material->tint = tint;
  return material;
}

// One tile: plate, rewarded background, picture, lock, level label and the three buttons.
platform::ObjectTemplate TileTemplate(platform::MaterialRef active, platform::MaterialRef passive) {
  return [active, passive](GameObject& root) {
    platform::Engine& engine = root.GetEngine();
    auto& rect = root.AddComponent<platform::RectTransform>();
    rect.sizeDelta = vec2(300.0f, 290.0f);
    AddPanel(root, kTile, 36.0f).raycastTarget = false;
    Transform& t = root.GetTransform();
    auto& item = root.AddComponent<CosmeticItem>();

    GameObject& rewardedBg = Fill(engine, "RewardedBg", t);
    auto& rewardedPlate = AddPanel(rewardedBg, kRewardedTile, 36.0f);
    rewardedPlate.raycastTarget = false;
    rewardedPlate.outlineColour = vec4(0.85f, 0.65f, 1.0f, 0.9f);
    rewardedPlate.outlineWidth = 5.0f;
    rewardedBg.SetActive(false);
    item.rewardedBg = &rewardedBg;

    GameObject& halo = At(engine, "Halo", t, vec2(0.5f), vec2(0.0f, 48.0f), vec2(170.0f));
    AddImage(halo, vec4(1.0f, 1.0f, 1.0f, 0.08f)).sprite.shape = platform::SpriteShape::Circle;
    GameObject& picture = At(engine, "Image", t, vec2(0.5f), vec2(0.0f, 50.0f), vec2(164.0f));
    item.image = &AddImage(picture, kWhite);
    item.image->sprite.shape = platform::SpriteShape::Circle;

    GameObject& lock = At(engine, "Lock", t, vec2(0.5f), vec2(0.0f, 48.0f), vec2(80.0f));
    AddImage(lock, kWhite).sprite.icon = 1;
    item.lockImage = &lock;

    GameObject& levelParent = At(engine, "LevelTextParent", t, vec2(0.5f), vec2(0.0f, -55.0f), vec2(280.0f, 50.0f));
    item.levelText = &AddText(levelParent, "", 32.0f, kSoftWhite, false);
    item.levelTextParent = &levelParent;

    const vec2 buttonAt(0.0f, -106.0f);
    const vec2 buttonSize(260.0f, 62.0f);
    MadeButton buy =
        MakeButton(engine, "PurchaseButton", t, vec2(0.5f), buttonAt, buttonSize, "", 36.0f, kGreen, kButtonInset);
    item.purchaseButton = buy.button;
    item.priceText = buy.label;
    MadeButton video = MakeButton(engine, "VideoButton", t, vec2(0.5f), buttonAt, buttonSize, Tr(engine, "shop.get"),
                                  36.0f, kPurple, kButtonInset);
    item.videoButton = video.button;

    // The select button: its plate, the selected look over it (the passive material leaves the plate as it
    // is), then the label on top.
    GameObject& selectObject = At(engine, "SelectButton", t, vec2(0.5f), buttonAt, buttonSize);
    auto& selectButton = selectObject.AddComponent<platform::Button>();
    selectButton.colour = kBlue;
    selectButton.cornerRadius = buttonSize.y * 0.5f;
    GameObject& selectLook = Fill(engine, "SelectButtonImage", selectObject.GetTransform());
    auto& lookImage = AddImage(selectLook, kGold);
    lookImage.preserveAspect = false;
    lookImage.cornerRadius = buttonSize.y * 0.5f;
    lookImage.material = passive;
    platform::Text& selectLabel = AddText(Fill(engine, "Label", selectObject.GetTransform(), vec2(30.0f, 14.0f)),
                                          Tr(engine, "shop.select"), 34.0f, kWhite);
    MadeButton select{&selectButton, &selectLabel};
    item.selectButton = select.button;
    item.selectText = select.label;
    item.selectButtonImage = &lookImage;
    item.selectButtonMaterialActive = active;
    item.selectButtonMaterialPassive = passive;

    buy.button->Object().SetActive(false);
    video.button->Object().SetActive(false);
    select.button->Object().SetActive(false);
    buy.button->onClick.Subscribe([&item] { item.OnClickBuy(); }, item.LifeToken());
    video.button->onClick.Subscribe([&item] { item.OnClickRewarded(); }, item.LifeToken());
    select.button->onClick.Subscribe([&item] { item.OnClickSelect(); }, item.LifeToken());
  };
}

CosmeticShopPanel& BuildShop(platform::Engine& engine, Transform& layer, CosmeticShopHelper& helper) {
  GameObject& object = Fill(engine, "CosmeticShopPanel", layer);
  // Made for the portrait canvas: on a wider screen a centred portrait column, as low as 1600 units (the
  // card's top then stays under the top bar's timer on a 16:9 screen), its card above the banner strip.
  object.GetComponent<platform::RectTransform>()->SetRule(
      std::make_shared<platform::PortraitColumn>(1600.0f, kHudBottomBand));
  // Clear, but it keeps the taps from the screens behind; the preview character shows through the top.
  AddPanel(object, kClear, 0.0f);
  Transform& t = object.GetTransform();
  auto& shop = object.AddComponent<CosmeticShopPanel>();
  shop.cosmeticShopHelper = &helper;

  // Above the advertisement banner at the bottom of the screen.
  GameObject& card = Node(engine, "Card", t, vec2(0.0f), vec2(1.0f, 0.0f), vec2(0.0f, 730.0f), vec2(-40.0f, 1200.0f));
  auto& plate = AddPanel(card, kCard, 56.0f);
  plate.outlineColour = vec4(1.0f, 1.0f, 1.0f, 0.18f);
  plate.outlineWidth = 6.0f;
  Transform& c = card.GetTransform();

  Label(engine, "Title", c, vec2(0.5f, 1.0f), vec2(0.0f, -62.0f), vec2(600.0f, 100.0f), Tr(engine, "shop.title"), 84.0f,
        kGold);
  MadeButton close = MakeButton(engine, "CloseButton", c, vec2(1.0f, 1.0f), vec2(-80.0f, -62.0f), vec2(100.0f),
                                Tr(engine, "shop.close"), 56.0f, vec4(0.80f, 0.28f, 0.25f, 1.0f), kButtonInset);
  close.button->cornerRadius = 50.0f;
  close.button->backsOut = true;
  close.button->onClick.Subscribe([&shop] { shop.OnClickClose(); }, shop.LifeToken());

  MadeButton skinsTab = MakeButton(engine, "SkinsTab", c, vec2(0.5f, 1.0f), vec2(-190.0f, -170.0f), vec2(360.0f, 96.0f),
                                   Tr(engine, "shop.skins"), 48.0f, kBlue, kButtonInset);
  MadeButton trailsTab = MakeButton(engine, "TrailsTab", c, vec2(0.5f, 1.0f), vec2(190.0f, -170.0f),
                                    vec2(360.0f, 96.0f), Tr(engine, "shop.trails"), 48.0f, kTabOff, kButtonInset);
  skinsTab.button->onClick.Subscribe([&shop] { shop.OnClickSkinTab(); }, shop.LifeToken());
  trailsTab.button->onClick.Subscribe([&shop] { shop.OnClickTrailTab(); }, shop.LifeToken());

  auto makeGrid = [&](const std::string& name) -> GameObject& {
    GameObject& grid = Node(engine, name, c, vec2(0.0f), vec2(1.0f), vec2(0.0f, -125.0f), vec2(-40.0f, -250.0f));
    grid.AddComponent<TileGrid>();
    return grid;
  };
  GameObject& skins = makeGrid("SkinsParent");
  GameObject& trails = makeGrid("TrailsParent");
  trails.SetActive(false);  // the skins tab first
  shop.skinsParent = &skins;
  shop.trailsParent = &trails;

  auto& tabs = object.AddComponent<ShopTabs>();
  tabs.skinsTab = skinsTab.button;
  tabs.trailsTab = trailsTab.button;
  tabs.skinsParent = &skins;

  shop.itemPrefab = TileTemplate(SelectMaterial("SelectActive", vec4(1.0f)), SelectMaterial("SelectPassive", kClear));
  object.SetActive(false);
  return shop;
}

// ---------------------------------------------------------------------------------------------
// Offer screens

SkinProgressPanel& BuildSkinProgress(platform::Engine& engine, Transform& layer) {
  GameObject* panelObject = nullptr;
  GameObject& card = Card(engine, "SkinProgressPanel", layer, vec2(880.0f, 1180.0f), &panelObject);
  Transform& c = card.GetTransform();
  auto& panel = panelObject->AddComponent<SkinProgressPanel>();

  Label(engine, "Title", c, vec2(0.5f, 1.0f), vec2(0.0f, -110.0f), vec2(800.0f, 110.0f),
        Tr(engine, "skin_progress.title"), 96.0f, kGold);
  Label(engine, "Subtitle", c, vec2(0.5f, 1.0f), vec2(0.0f, -200.0f), vec2(800.0f, 60.0f),
        Tr(engine, "skin_progress.subtitle"), 44.0f, kSoftWhite, false);
  GameObject& bg = At(engine, "BgImage", c, vec2(0.5f), vec2(0.0f, 130.0f), vec2(420.0f));
  // The part still to win shows the same picture in shadow, not a hole in the card.
  panel.bgImage = &AddImage(bg, vec4(0.26f, 0.29f, 0.42f, 1.0f));
  panel.bgImage->sprite.shape = platform::SpriteShape::Circle;
  GameObject& fill = At(engine, "FillImage", c, vec2(0.5f), vec2(0.0f, 130.0f), vec2(420.0f));
  panel.fillImage = &AddImage(fill, kWhite);
  panel.fillImage->sprite.shape = platform::SpriteShape::Circle;
  panel.fillImage->type = platform::ImageType::Filled;
  panel.fillImage->fillMethod = platform::FillMethod::Vertical;
  panel.fillImage->SetFillAmount(0.0f);
  // The ring fills with the progress over a faint track of the same colour (the renderer draws both).
  GameObject& rim = At(engine, "ProgressRing", c, vec2(0.5f), vec2(0.0f, 130.0f), vec2(460.0f));
  panel.progressRing = &AddImage(rim, kGold);
  panel.progressRing->sprite.shape = platform::SpriteShape::Ring;
  panel.progressRing->type = platform::ImageType::Filled;
  panel.progressRing->SetFillAmount(0.0f);
  panel.percentText = &Label(engine, "PercentText", c, vec2(0.5f), vec2(0.0f, -160.0f), vec2(400.0f, 130.0f),
                             Tr(engine, "skin_progress.percent", {{"percent", 0}}), 110.0f, kWhite);

  MadeButton next = MakeButton(engine, "NextButton", c, vec2(0.5f, 0.0f), vec2(0.0f, 250.0f), vec2(560.0f, 140.0f),
                               Tr(engine, "skin_progress.next"), 60.0f, kBlue, kButtonInset);
  MadeButton purchase = MakeButton(engine, "PurchaseButton", c, vec2(0.5f, 0.0f), vec2(0.0f, 250.0f),
                                   vec2(640.0f, 150.0f), "", 58.0f, kGreen, kButtonInset);
  MadeButton decline = MakeButton(engine, "NoThanksButton", c, vec2(0.5f, 0.0f), vec2(0.0f, 95.0f),
                                  vec2(420.0f, 100.0f), Tr(engine, "offer.no_thanks"), 44.0f, kClear, kButtonInset);
  decline.label->colour = vec4(1.0f, 1.0f, 1.0f, 0.7f);
  next.button->backsOut = true;
  decline.button->backsOut = true;
  next.button->onClick.Subscribe([&panel] { panel.OnClickNext(); }, panel.LifeToken());
  decline.button->backsOut = true;
  decline.button->onClick.Subscribe([&panel] { panel.OnClickNext(); }, panel.LifeToken());
  purchase.button->onClick.Subscribe([&panel] { panel.OnClickPurchase(); }, panel.LifeToken());
  panel.purchaseButtonText = purchase.label;
  panel.nextButton = &next.button->Object();
  panel.purchaseButton = &purchase.button->Object();
  panel.noThanksButton = &decline.button->Object();
  for (GameObject* button : {panel.nextButton, panel.purchaseButton, panel.noThanksButton}) button->SetActive(false);
  panelObject->SetActive(false);
  return panel;
}

TrailOfferPanel& BuildTrailOffer(platform::Engine& engine, Transform& layer) {
  GameObject* panelObject = nullptr;
  GameObject& card = Card(engine, "TrailOfferPanel", layer, vec2(880.0f, 1080.0f), &panelObject);
  Transform& c = card.GetTransform();
  auto& panel = panelObject->AddComponent<TrailOfferPanel>();

  Label(engine, "Title", c, vec2(0.5f, 1.0f), vec2(0.0f, -110.0f), vec2(800.0f, 110.0f),
        Tr(engine, "trail_offer.title"), 96.0f, kGold);
  Label(engine, "Subtitle", c, vec2(0.5f, 1.0f), vec2(0.0f, -200.0f), vec2(800.0f, 60.0f),
        Tr(engine, "trail_offer.subtitle"), 44.0f, kSoftWhite, false);
  GameObject& glow = At(engine, "Glow", c, vec2(0.5f), vec2(0.0f, 70.0f), vec2(400.0f));
  AddImage(glow, vec4(1.0f, 1.0f, 1.0f, 0.08f)).sprite.shape = platform::SpriteShape::Circle;
  GameObject& image = At(engine, "TrailImage", c, vec2(0.5f), vec2(0.0f, 70.0f), vec2(340.0f));
  panel.trailImage = &AddImage(image, kWhite);
  panel.trailImage->sprite.shape = platform::SpriteShape::Ring;
  platform::TweenScale(engine.Tweens(), *panel.trailImage, glm::vec3(1.08f), 0.7f)
      ->SetEase(platform::Ease::InOutSine)
      ->SetLoops(-1, platform::LoopType::Yoyo);

  MadeButton offer = MakeButton(engine, "PurchaseButton", c, vec2(0.5f, 0.0f), vec2(0.0f, 250.0f), vec2(640.0f, 150.0f),
                                Tr(engine, "trail_offer.keep"), 60.0f, kGreen, kButtonInset);
  MadeButton decline = MakeButton(engine, "NoThanksButton", c, vec2(0.5f, 0.0f), vec2(0.0f, 95.0f),
                                  vec2(420.0f, 100.0f), Tr(engine, "offer.no_thanks"), 44.0f, kClear, kButtonInset);
  decline.label->colour = vec4(1.0f, 1.0f, 1.0f, 0.7f);
  offer.button->onClick.Subscribe([&panel] { panel.OnClickPurchase(); }, panel.LifeToken());
  decline.button->onClick.Subscribe([&panel] { panel.OnClickNext(); }, panel.LifeToken());
  panel.noThanksButton = &decline.button->Object();
  panel.noThanksButton->SetActive(false);
  panelObject->SetActive(false);
  return panel;
}

}  // namespace

CosmeticScreens BuildCosmeticScreens(platform::Engine& engine, Transform& layer, CosmeticShopHelper& helper) {
  CosmeticScreens out;
  // Bottom to top: the offer screens, then the shop (opened from the skin progress screen).
  out.trailOffer = &BuildTrailOffer(engine, layer);
  out.skinProgress = &BuildSkinProgress(engine, layer);
  out.shop = &BuildShop(engine, layer, helper);
  // The result holds plain pointers to components that belong to their objects, so it must not be
  // used once those objects are gone.
  return out;
}

// ---------------------------------------------------------------------------------------------
// Preview

void ShopPreviewStage::LateUpdate() {
  // Placement is repeated every frame, so the model keeps its spot on the screen as the camera
  // moves. Without a camera service the last placement stays.
  const auto* cameras = GetEngine().GetService<platform::CameraSystem>();
  if (!cameras) return;
  // The distance at which the model fills its share of the view's height.
  const float halfView = std::tan(glm::radians(cameras->MainPose().fieldOfView) * 0.5f);
  // At distance d the view is 2 * d * halfView high, and the model should fill `screenHeight` of
  // that. A model 2 units high that fills 0.5 of a 60 degree view stands at 2 / (0.5 * 2 * 0.577),
  // about 3.46. The lower bound avoids a division by zero when the share or the view angle is
  // zero.
  const float distance = modelHeight / std::max(1e-3f, screenHeight * 2.0f * halfView);
  const platform::Ray ray = cameras->ViewportPointToRay(vec2(viewportX, viewportY));
  const glm::vec3 middle = ray.GetPoint(distance);
  Transform& t = GetTransform();
  // The model's origin is taken to be at its feet, so half its height is subtracted to bring its
  // middle onto the ray.
  t.SetPosition(middle - glm::vec3(0.0f, modelHeight * 0.5f, 0.0f));
  // Face the camera about the vertical axis, then sway.
  glm::vec3 toCamera = cameras->MainPose().position - middle;
  // Without the height difference the turn is about the vertical axis only, and the model stays
  // upright when the camera looks down on it.
  toCamera.y = 0.0f;
  float yaw = 0.0f;
  // With the camera straight above or below there is no direction left to face, and yaw stays 0.
  // Otherwise a camera towards +z gives 0 degrees and one towards +x gives 90, so the model's
  // front is its +z side.
  if (glm::dot(toCamera, toCamera) > 1e-6f) yaw = glm::degrees(std::atan2(toCamera.x, toCamera.z));
  // One full sine wave per `swayPeriod`, which must not be zero. With a period of 4, the model is
  // at full `swayDegrees` after 1 second, back at the middle after 2 and at the opposite end after
  // 3.
  const float phase = static_cast<float>(GetEngine().GetTime().realTime) * 6.2831853f / swayPeriod;
  yaw += swayDegrees * std::sin(phase);
  t.SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)));
}

ActorSkinHelper& BuildShopPreview(platform::Engine& engine, const std::vector<PartSpec>& body,
                                  const SkinWardrobe& wardrobe) {
  GameObject& root = engine.CreateObject("ShopPreview");
  // The stage overwrites the root's position and rotation each frame, so the body and skins go on
  // a child object and simply move along with it.
  root.AddComponent<ShopPreviewStage>();
  GameObject& model = engine.CreateObject("Model", &root.GetTransform());
  AddParts(model, "Body", body);
  ActorSkinHelper& skins = DressModel(model, wardrobe, wardrobe.fire);
  // Hidden until the preview is wanted. The root must be switched on, since activating the model
  // alone would not show it under an inactive parent.
  root.SetActive(false);
  return skins;
}

}  // namespace emberfrost
