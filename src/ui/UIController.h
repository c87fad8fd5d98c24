#pragma once
// UIController: the one entry point through which the match controller, the post-match flows and the
// advertisement manager drive the screens of "Game". It turns each call into show and hide steps on the
// panels, forwards the main menu's events, formats the gold ("N <sprite=0>") and level ("Level N")
// labels and connects the level timer to its display. It decides nothing about the match.
//
// Every panel starts hidden except what Initialize shows (the menu). The offer screens and the shop are
// found in the scene when the assembly left their references empty (they come with the post-match
// screens); without them their calls are logged and skipped.
#include "core/ShopData.h"
#include "match/IScreens.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {
class Button;
class GameObject;
class Text;
}  // namespace platform

namespace emberfrost {

class BonusGoldPanel;
class CountdownPanel;
class FailPanel;
class GamePanel;
class IShopPanel;
class ISkinProgressPanel;
class ITrailOfferPanel;
class MenuPanel;
class TutorialPanel;
class UITimer;
class YouWinPanel;

class UIController : public platform::Component, public IScreens {
 public:
  // The developer panel's object, looked up by this name when the assembly left `adminPanel` empty.
  static constexpr const char* kAdminPanelName = "AdminPanel";

  using Callback = std::function<void()>;
  using SkinCallback = std::function<void(const SkinItemData&)>;
  using TrailCallback = std::function<void(const TrailItemData&)>;

  // References (set at assembly; the offer screens and the shop may be found later, see above)
  ISkinProgressPanel* skinProgressPanel = nullptr;
  YouWinPanel* youWinPanel = nullptr;
  FailPanel* failPanel = nullptr;
  platform::GameObject* adminPanel = nullptr;
  GamePanel* gamePanel = nullptr;
  ITrailOfferPanel* trailPanel = nullptr;
  CountdownPanel* countdownPanel = nullptr;
  MenuPanel* menuPanel = nullptr;
  BonusGoldPanel* bonusGoldPanel = nullptr;
  UITimer* uiTimer = nullptr;
  platform::GameObject* joystickTutorial = nullptr;
  platform::Text* goldText = nullptr;
  platform::Text* levelText = nullptr;
  TutorialPanel* tutorialPanel = nullptr;
  IShopPanel* shopPanel = nullptr;
  platform::GameObject* shopPreview = nullptr;
  platform::GameObject* adSpinner = nullptr;
  platform::Button* shopButton = nullptr;  // hidden when the scene has no shop
  const GameData* gameData = nullptr;

  // Set-up, once per scene, in this order: Initialize, SetForBonusLevel (bonus levels), SetForTutorial
  // (tutorial levels), SetLevel, SetTimer, SetGold.
  void Initialize(const GameData& data, bool isBonusLevel, bool isTutorial) override;
  void SetForBonusLevel() override;
  void SetForTutorial(const LevelRules& rules) override;
  void SetLevel(int level) override;
  void SetTimer(TimerHelper& timer) override;
  void SetGold(int gold) override;

  // Play
  void ShowGamePanel() override;
  void HideTutorial() override;
  void SetCandleText(int current, int max) override;
  void ShowCountdownPanel() override;
  void HideCountdownPanel() override;
  void ShowBoostEnabled() override;

  // After the level (post-match flows)
  void ShowYouWin(Callback onClose);
  void ShowBonusGold(int goldCount, Callback onRewarded, Callback onClose);
  void HideBonusGoldRewardedButton();
  void ShowTrailOffer(const TrailItemData& trailItemData, TrailCallback onRewarded, Callback onClose);
  void ShowSkinProgress(const std::optional<LevelProgressData>& progressData, SkinCallback onPurchase,
                        Callback onClose);
  void ShowFailPanel(Callback onRestart, Callback onSkip);
  void HideFailPanel();
  void SetFailReason(const std::string& line, int icon);

  // Shop
  void OpenShop(Callback onclose);
  void OnShopClick();

  // Advertisements
  void UpdateAdSpinner(bool show) override;
  void ShowToast(const std::string& text) override;

  // Button handlers
  void OnClickRestart();
  void OnClickAdmin();
  // The pause panel's: the level again at once on the side chosen (or from its menu when none was), and
  // the level again from its menu.
  void OnClickPauseRestart();
  void OnClickPauseMenu();

 protected:
  void Start() override;

 private:
  // The offer screens and the shop, looked up in the scene (inactive ones too) when not set.
  ISkinProgressPanel* SkinProgress();
  ITrailOfferPanel* TrailOffer();
  IShopPanel* Shop();
  static void Hide(platform::Component* panel);
  static void Show(platform::GameObject* object, bool show);
  platform::Routine ChooseSideNextFrame(GameMode side);

  std::optional<GameMode> chosenSide_;
};

}  // namespace emberfrost
