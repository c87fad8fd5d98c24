#include "app/PostMatchAssembly.h"

#include "cosmetics/CosmeticContent.h"
#include "cosmetics/CosmeticScreens.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "cosmetics/CosmeticShopPanel.h"
#include "cosmetics/SkinProgressPanel.h"
#include "cosmetics/TrailOfferPanel.h"
#include "characters/ActorSkinHelper.h"
#include "match/IPostMatchScreens.h"
#include "match/PostMatchFlows.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "ui/GamePanel.h"
#include "ui/GameScreens.h"
#include "ui/HudWidgets.h"
#include "ui/MenuPanel.h"
#include "ui/ResultPanels.h"
#include "ui/UIController.h"
#include "world/MapController.h"

#include <initializer_list>

namespace emberfrost::app {

namespace {

// The post-match flows' view of the screen controller.
class PostMatchScreens : public platform::Component, public IPostMatchScreens {
 public:
  // Not owned, and used without a null check by every method below, so it must be set before the
  // flows make their first call.
  UIController* ui = nullptr;

  void ShowYouWin(Callback onClose) override { ui->ShowYouWin(std::move(onClose)); }
  void ShowBonusGold(int goldCount, Callback onRewarded, Callback onClose) override {
    ui->ShowBonusGold(goldCount, std::move(onRewarded), std::move(onClose));
  }
  void HideBonusGoldRewardedButton() override { ui->HideBonusGoldRewardedButton(); }
  void SetGold(int gold) override { ui->SetGold(gold); }
  void ShowTrailOffer(const TrailItemData& trailItemData, TrailCallback onRewarded, Callback onClose) override {
    ui->ShowTrailOffer(trailItemData, std::move(onRewarded), std::move(onClose));
  }
  void ShowSkinProgress(const std::optional<LevelProgressData>& progressData, SkinCallback onPurchase,
                        Callback onClose) override {
    ui->ShowSkinProgress(progressData, std::move(onPurchase), std::move(onClose));
  }
  void OpenShop(Callback onClose) override { ui->OpenShop(std::move(onClose)); }
  void ShowFailPanel(Callback onRestart, Callback onSkip) override {
    ui->ShowFailPanel(std::move(onRestart), std::move(onSkip));
  }
  void HideFailPanel() override { ui->HideFailPanel(); }
  void SetFailReason(const std::string& line, int icon) override { ui->SetFailReason(line, icon); }
};

}  // namespace

void AddPostMatchFlows(platform::Engine& engine, platform::GameObject& match, CosmeticShopHelper& catalogue,
                       const GameScreens& screens, const LevelCatalogue& levels, const CosmeticContent& cosmetics) {
  // Both screens.ui and screens.overlayLayer are dereferenced unchecked; the game screens must be
  // built before this runs.
  UIController& ui = *screens.ui;
  const CosmeticScreens panels = BuildCosmeticScreens(engine, *screens.overlayLayer, catalogue);
  ActorSkinHelper& preview = BuildShopPreview(engine, levels.fireChar.model, cosmetics.wardrobe);
  catalogue.previewActor = &preview;
  // The catalogue gets the character itself, the UI the object above it, so BuildShopPreview must
  // return an actor that has a parent.
  ui.shopPreview = &preview.Object().GetTransform().Parent()->Object();
  // These assignments must come before the loop below. It reads skinProgressPanel and trailPanel
  // back from ui and skips null entries, so in the other order the two would silently stay visible
  // behind the shop.
  ui.shopPanel = panels.shop;
  ui.skinProgressPanel = panels.skinProgress;
  ui.trailPanel = panels.trailOffer;
  // The screens that would show through the shop's clear top, where the preview character stands.
  for (platform::Component* behind : std::initializer_list<platform::Component*>{
           ui.menuPanel, ui.tutorialPanel, ui.gamePanel, ui.skinProgressPanel, ui.trailPanel, ui.bonusGoldPanel})
    if (behind) panels.shop->hiddenWhileOpen.push_back(&behind->Object());
  // Added apart from the loop because it is already a game object, not a component whose object
  // has to be fetched.
  if (ui.joystickTutorial) panels.shop->hiddenWhileOpen.push_back(ui.joystickTutorial);

  // The adapter lives on the UI controller's object, so it shares the lifetime of the controller
  // it points to.
  auto& adapter = ui.Object().AddComponent<PostMatchScreens>();
  adapter.ui = &ui;
  auto& flows = match.AddComponent<PostMatchFlows>();
  // Holds plain pointers and owns nothing: the adapter and the catalogue have to stay alive while
  // the flows use them.
  PostMatchFlows::Collaborators c;
  c.screens = &adapter;
  c.catalogue = &catalogue;
  // The advertisements, the feedback controller (haptics and the gold-income coins), analytics and the
  // profile are found when a chain starts.
  flows.SetCollaborators(c);
}

}  // namespace emberfrost::app
