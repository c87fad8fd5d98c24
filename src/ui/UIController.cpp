#include "ui/UIController.h"
#include "platform/text/StringTable.h"

#include "core/ApplicationManager.h"
#include "core/LevelRules.h"
#include "match/ILevelBuilder.h"
#include "match/TimerHelper.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "ui/GamePanel.h"
#include "ui/HudWidgets.h"
#include "ui/IOfferPanels.h"
#include "ui/MenuPanel.h"
#include "ui/ResultPanels.h"
#include "ui/Toast.h"

#include <string>

namespace emberfrost {

void UIController::Hide(platform::Component* panel) {
  // Deactivates the whole object that carries the panel. A null panel is accepted, so callers can
  // pass optional references or a failed look-up straight in.
  if (panel) panel->Object().SetActive(false);
}

void UIController::Show(platform::GameObject* object, bool show) {
  if (object) object->SetActive(show);
}

void UIController::Start() {
  // The look-up also fills shopPanel, so a later OpenShop finds it ready. Without a button the
  // search is put off until the shop is first opened.
  if (shopButton && !Shop()) shopButton->Object().SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// Set-up

void UIController::Initialize(const GameData& data, bool isBonusLevel, bool isTutorial) {
  gameData = &data;
  if (uiTimer) uiTimer->Initialize(data, isBonusLevel);
  // One counter step per candle: the level is built before the screens are set up.
  if (gamePanel)
    if (const ILevelBuilder* builder = GetEngine().FindObjectOfType<ILevelBuilder>(true))
      gamePanel->SetCandleTotal(builder->GetTotalCandleCount());
  if (menuPanel) {
    menuPanel->Show();
    const auto guard = LifeToken();
    menuPanel->onClickStartWithBoost.Subscribe([this] { onClickStartWithBoost.Raise(); }, guard);
    menuPanel->onSelectGameMode.Subscribe(
        [this, isTutorial](GameMode mode) {
          chosenSide_ = mode;
          // The match controller hears the choice before the game panel is prepared for it.
          onSelectGameMode.Raise(mode);
          if (gamePanel) {
            gamePanel->SetGameMode(mode, isTutorial);
            gamePanel->Object().SetActive(true);
          }
        },
        guard);
    // A restart from the pause panel plays on at once: the side is chosen as soon as the match
    // controller, which subscribes after this set-up, listens.
    if (auto* profile = GetEngine().GetService<ApplicationManager>())
      if (const std::optional<GameMode> side = profile->TakeReplaySide()) StartRoutine(ChooseSideNextFrame(*side));
  }
}

platform::Routine UIController::ChooseSideNextFrame(GameMode side) {
  co_await platform::NextFrame{};
  if (!menuPanel || !menuPanel->Object().ActiveInHierarchy() || chosenSide_) co_return;
  if (side == GameMode::ICE)
    menuPanel->OnSelectIce();
  else
    menuPanel->OnSelectFire();
}

void UIController::SetForBonusLevel() {
  if (menuPanel) menuPanel->ShowBonus();
  if (gamePanel) gamePanel->HideCandleCounter();
}

void UIController::SetForTutorial(const LevelRules& rules) {
  Hide(uiTimer);
  if (menuPanel) menuPanel->SetForTutorial(rules);
  if (tutorialPanel) tutorialPanel->Show(rules.taughtSide);
}

void UIController::SetLevel(int level) {
  if (levelText) levelText->SetText(platform::Tr(GetEngine(), "hud.level", {{"level", level}}));
}

void UIController::SetTimer(TimerHelper& timer) {
  const auto guard = LifeToken();
  // Nothing here removes an earlier subscription, so this belongs once per timer: a second call
  // would add a second pair of handlers. uiTimer is tested on each event, not at subscription, so
  // the handlers follow the pointer's current value.
  timer.onTick.Subscribe(
      [this](int time) {
        if (uiTimer) uiTimer->SetRemainingTime(time);
      },
      guard);
  timer.onBonus.Subscribe(
      [this] {
        if (uiTimer) uiTimer->Bonus();
      },
      guard);
}

void UIController::SetGold(int gold) {
  if (goldText) goldText->SetText(platform::Tr(GetEngine(), "hud.gold", {{"gold", gold}}));
}

// ---------------------------------------------------------------------------------------------
// Play

void UIController::ShowGamePanel() {
  // The game panel itself is not touched here: the menu's mode selection has activated it. This
  // call only clears what covers it and puts up the joystick hint.
  Hide(tutorialPanel);
  Hide(menuPanel);
  Show(joystickTutorial, true);
}

// Takes down the joystick hint, not tutorialPanel, which ShowGamePanel hides.
void UIController::HideTutorial() { Show(joystickTutorial, false); }

void UIController::SetCandleText(int current, int max) {
  if (gamePanel) gamePanel->SetCount(current, max);
}

void UIController::ShowCountdownPanel() {
  // Showing it again restarts its count (the panel counts from OnEnable).
  if (countdownPanel) countdownPanel->Object().SetActive(true);
}

void UIController::HideCountdownPanel() { Hide(countdownPanel); }

void UIController::ShowBoostEnabled() {
  if (menuPanel) menuPanel->ShowBoostEnabled();
}

// ---------------------------------------------------------------------------------------------
// After the level

void UIController::ShowYouWin(Callback onClose) {
  if (youWinPanel) youWinPanel->Show(std::move(onClose));
  HideCountdownPanel();
  Hide(gamePanel);
  Hide(uiTimer);  // the clock has nothing more to say behind a result
  // A player who never touched the stick (or a demo that never steered) still had the hint up.
  Show(joystickTutorial, false);
}

void UIController::ShowBonusGold(int goldCount, Callback onRewarded, Callback onClose) {
  if (bonusGoldPanel) bonusGoldPanel->Show(goldCount, std::move(onRewarded), std::move(onClose));
}

void UIController::HideBonusGoldRewardedButton() {
  if (bonusGoldPanel) bonusGoldPanel->HideRewarded();
}

void UIController::ShowTrailOffer(const TrailItemData& trailItemData, TrailCallback onRewarded, Callback onClose) {
  Hide(bonusGoldPanel);
  // The callbacks are handed over only when a panel exists. In the other branch neither of them
  // runs, so the flow does not move on from here by itself.
  if (ITrailOfferPanel* panel = TrailOffer())
    panel->Show(trailItemData, std::move(onRewarded), std::move(onClose));
  else
    platform::LogError("UIController: the scene has no trail offer screen; the offer is not shown");
}

void UIController::ShowSkinProgress(const std::optional<LevelProgressData>& progressData, SkinCallback onPurchase,
                                    Callback onClose) {
  Hide(bonusGoldPanel);
  // The trail offer is one possible step between the bonus gold and this screen, so both are
  // hidden, whichever came last. TrailOffer() may search the scene just for this and may return
  // null, which Hide accepts.
  Hide(TrailOffer());
  if (ISkinProgressPanel* panel = SkinProgress())
    panel->Show(progressData, std::move(onPurchase), std::move(onClose));
  else
    platform::LogError("UIController: the scene has no skin progress screen; it is not shown");
}

void UIController::SetFailReason(const std::string& line, int icon) {
  if (failPanel && failPanel->reasonText) failPanel->reasonText->SetText(line);
  if (failPanel && failPanel->iconText) failPanel->iconText->SetText("<sprite=" + std::to_string(icon) + ">");
}

void UIController::ShowFailPanel(Callback onRestart, Callback onSkip) {
  Hide(gamePanel);
  Hide(uiTimer);  // the clock has nothing more to say behind a result
  if (failPanel) failPanel->Show(std::move(onRestart), std::move(onSkip));
  HideCountdownPanel();
  Show(joystickTutorial, false);
}

void UIController::HideFailPanel() { Hide(failPanel); }

// ---------------------------------------------------------------------------------------------
// Shop

void UIController::OpenShop(Callback onclose) {
  IShopPanel* shop = Shop();
  if (!shop) {
    platform::LogError("UIController: the scene has no shop screen; it is not opened");
    return;
  }
  // Comes after the null check, so the preview is not left showing when there is no shop. OpenShop
  // never hides it again: that is up to the caller's onclose, as in OnShopClick.
  Show(shopPreview, true);
  shop->Show(std::move(onclose));
}

void UIController::OnShopClick() {
  // The closure holds the preview pointer rather than this, so running it on close does not go
  // through the controller.
  platform::GameObject* preview = shopPreview;
  OpenShop([preview] {
    if (preview) preview->SetActive(false);
  });
}

// ---------------------------------------------------------------------------------------------
// Advertisements and buttons

void UIController::ShowToast(const std::string& text) { Toast::Show(GetEngine(), text); }

// Requests are not counted: after two calls with true, a single false hides the spinner.
void UIController::UpdateAdSpinner(bool show) { Show(adSpinner, show); }

void UIController::OnClickRestart() {
  if (auto* profile = GetEngine().GetService<ApplicationManager>())
    profile->LevelFailed();
  else
    platform::LogError("UIController: there is no profile to restart the level with");
}

void UIController::OnClickPauseRestart() {
  ApplicationManager* profile = GetEngine().GetService<ApplicationManager>();
  if (!profile) {
    platform::LogError("UIController: there is no profile to restart the level with");
    return;
  }
  if (chosenSide_)
    profile->ReplayLevel(*chosenSide_);
  else
    profile->LevelFailed();
}

void UIController::OnClickPauseMenu() { OnClickRestart(); }

void UIController::OnClickAdmin() {
  // The found object is kept for later clicks. When there is none, the call still goes on: Show
  // ignores the null and onAdminAccess is raised all the same.
  if (!adminPanel) adminPanel = GetEngine().FindByName(kAdminPanelName);
  if (!adminPanel) platform::LogWarn("UIController: the scene has no developer panel to show");
  Show(adminPanel, true);
  onAdminAccess.Raise();
}

// ---------------------------------------------------------------------------------------------
// Look-ups

ISkinProgressPanel* UIController::SkinProgress() {
  // Only a successful search is remembered; after a miss the next call searches again. Passing
  // true includes inactive objects, which matters because these screens start hidden. TrailOffer
  // and Shop work the same way.
  if (!skinProgressPanel) skinProgressPanel = GetEngine().FindObjectOfType<ISkinProgressPanel>(true);
  return skinProgressPanel;
}

ITrailOfferPanel* UIController::TrailOffer() {
  if (!trailPanel) trailPanel = GetEngine().FindObjectOfType<ITrailOfferPanel>(true);
  return trailPanel;
}

IShopPanel* UIController::Shop() {
  if (!shopPanel) shopPanel = GetEngine().FindObjectOfType<IShopPanel>(true);
  return shopPanel;
}

}  // namespace emberfrost
