#include "ScreensFixture.h"

#include "platform/anim/Animator.h"
#include "ui/IOfferPanels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace emberfrost;
using emberfrost::testing::ScreensTest;

namespace {

// Offer screens and a shop that only record how they were shown.
struct FakeSkinProgress : ISkinProgressPanel {
  int shows = 0;
  bool hadProgress = false;
  void Show(const std::optional<LevelProgressData>& progress, std::function<void(const SkinItemData&)>,
            std::function<void()>) override {
    ++shows;
    // Only the presence of a value is kept, so a default-made LevelProgressData still counts as
    // progress.
    hadProgress = progress.has_value();
    Object().SetActive(true);
  }
};
struct FakeTrailOffer : ITrailOfferPanel {
  int shows = 0;
  void Show(const TrailItemData&, std::function<void(const TrailItemData&)>, std::function<void()>) override {
    ++shows;
    Object().SetActive(true);
  }
};
struct FakeShop : IShopPanel {
  std::function<void()> onClose;
  void Show(std::function<void()> close) override {
    onClose = std::move(close);
    Object().SetActive(true);
  }
  // Plays the player closing the shop. The object is hidden before the callback runs, and the
  // check is needed because calling an empty std::function throws. The callback is not cleared, so
  // it stays in force until the next Show replaces it.
  void Close() {
    Object().SetActive(false);
    if (onClose) onClose();
  }
};

// The component is added while its object is active, and the object is switched off afterwards.
// The panel therefore exists but is out of sight, and a later visible state must come from a Show
// call.
template <typename T>
T& Hidden(platform::Engine& engine, const char* name) {
  platform::GameObject& object = engine.CreateObject(name);
  T& t = object.AddComponent<T>();
  object.SetActive(false);
  return t;
}

std::vector<const platform::Component*> ShownPanels(UIController& ui) {
  std::vector<const platform::Component*> shown;
  for (const platform::Component* panel :
       std::initializer_list<const platform::Component*>{ui.youWinPanel, ui.failPanel, ui.gamePanel, ui.countdownPanel,
                                                         ui.menuPanel, ui.bonusGoldPanel, ui.tutorialPanel})
    if (panel->Object().ActiveInHierarchy()) shown.push_back(panel);
  return shown;
}

}  // namespace

TEST_F(ScreensTest, SetUpShowsTheMenuAndNothingElse) {
  SetUpLevel(5);
  Frame();
  // Comparing the whole list proves two things at once: the menu is up and the other six panels
  // are not.
  EXPECT_EQ(ShownPanels(*ui), std::vector<const platform::Component*>{ui->menuPanel});
  EXPECT_FALSE(Shown(ui->joystickTutorial));
  EXPECT_FALSE(Shown(ui->adSpinner));
  EXPECT_TRUE(Shown(ui->uiTimer));
  EXPECT_EQ(ui->uiTimer->text->GetText(), "0:30");  // gameTime before the timer runs
}

TEST_F(ScreensTest, GoldAndLevelLabels) {
  struct Case {
    int gold;
    const char* text;
  };
  // 1250 shows that no thousands separator is put in, and 7 after it that the longer text is fully
  // replaced.
  for (const Case& c : {Case{0, "0 <sprite=0>"}, Case{1250, "1250 <sprite=0>"}, Case{7, "7 <sprite=0>"}}) {
    ui->SetGold(c.gold);
    EXPECT_EQ(ui->goldText->GetText(), c.text);
  }
  ui->SetLevel(7);
  EXPECT_EQ(ui->levelText->GetText(), "Level 7");
}

TEST_F(ScreensTest, ChoosingASideIsHeardBeforeTheGamePanelIsPrepared) {
  SetUpLevel(5);
  // Both flags start as true, so the checks for false below also fail if the subscriber never
  // runs.
  bool panelShownWhenHeard = true;
  bool iceLookWhenHeard = true;
  int heard = 0;
  ui->onSelectGameMode.Subscribe([&](GameMode mode) {
    ++heard;
    EXPECT_EQ(mode, GameMode::ICE);
    panelShownWhenHeard = Shown(ui->gamePanel);
    iceLookWhenHeard = ui->gamePanel->candleCounter->candleSteps[0]->GetBool("IceMode");
  });
  ui->menuPanel->OnSelectIce();
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(panelShownWhenHeard);
  EXPECT_FALSE(iceLookWhenHeard);
  EXPECT_TRUE(Shown(ui->gamePanel));
  for (platform::Animator* step : ui->gamePanel->candleCounter->candleSteps) EXPECT_TRUE(step->GetBool("IceMode"));
}

TEST_F(ScreensTest, TutorialLevelsUseTheTutorialCounter) {
  // The second argument asks for a bonus level, the third for a tutorial level.
  SetUpLevel(2, false, true);
  ui->onSelectGameMode.Subscribe([](GameMode) {});
  ui->menuPanel->OnSelectFire();
  EXPECT_TRUE(ui->gamePanel->isTutorial);
  EXPECT_FALSE(Shown(ui->gamePanel->candleCounter));
  EXPECT_TRUE(Shown(ui->gamePanel->candleCounterTutorial));
  EXPECT_FALSE(Shown(ui->uiTimer));  // no timer on tutorial levels
  EXPECT_TRUE(Shown(ui->tutorialPanel));

  // One candle of three is lit, so step 0 gets the trigger. The regular counter is checked too,
  // since the call must reach the tutorial counter alone.
  ui->SetCandleText(1, 3);
  EXPECT_TRUE(ui->gamePanel->candleCounterTutorial->candleSteps[0]->IsTriggerSet("Lit"));
  EXPECT_FALSE(ui->gamePanel->candleCounter->candleSteps[0]->IsTriggerSet("Lit"));
}

TEST_F(ScreensTest, BonusLevelsOfferTheBonusButtonAndNoCandleCounter) {
  SetUpLevel(6, true);
  ui->menuPanel->OnSelectFire();
  EXPECT_FALSE(Shown(ui->menuPanel->modeButtons));
  EXPECT_TRUE(Shown(ui->menuPanel->bonusButton));
  EXPECT_TRUE(Shown(ui->gamePanel));
  EXPECT_FALSE(Shown(ui->gamePanel->candleCounter));
  EXPECT_EQ(ui->uiTimer->text->GetText(), "0:20");  // bonusTime
}

TEST_F(ScreensTest, PlayBeginsWithTheSteeringHintUntilTheFirstTap) {
  SetUpLevel(1, false, true);
  ui->ShowGamePanel();
  EXPECT_FALSE(Shown(ui->menuPanel));
  EXPECT_FALSE(Shown(ui->tutorialPanel));
  EXPECT_TRUE(Shown(ui->joystickTutorial));
  ui->HideTutorial();
  EXPECT_FALSE(Shown(ui->joystickTutorial));
}

TEST_F(ScreensTest, TheTimerDisplayFollowsTheLevelTimer) {
  SetUpLevel(5);
  timer().SetData(data, false);
  timer().StartTimer();
  // Slightly over a second, so that rounding in the frame times cannot leave the clock just short
  // of its change from 0:30 to 0:29.
  RunSeconds(1.05);
  EXPECT_EQ(ui->uiTimer->text->GetText(), "0:29");
  timer().GiveBonus();
  EXPECT_TRUE(ui->uiTimer->animator->IsTriggerSet("Increase"));
  // No frame runs after GiveBonus, so the display has to take over the new time at once, added to
  // the 29 seconds it was showing.
  EXPECT_EQ(ui->uiTimer->text->GetText(), FormatTimerText(29 + data.helpBonusTime));
}

TEST_F(ScreensTest, ResultScreensHideTheCountdownAndTheGamePanel) {
  for (bool win : {true, false}) {
    SetUpLevel(5);
    ui->menuPanel->OnSelectFire();
    ui->ShowGamePanel();  // the steering hint is up until the first tap, which never came
    ui->ShowCountdownPanel();
    // The countdown and the hint must really be up first; otherwise finding them hidden below
    // would prove nothing.
    ASSERT_TRUE(Shown(ui->countdownPanel));
    ASSERT_TRUE(Shown(ui->joystickTutorial));
    if (win)
      ui->ShowYouWin({});
    else
      ui->ShowFailPanel({}, {});
    EXPECT_FALSE(Shown(ui->countdownPanel)) << (win ? "win" : "fail");
    EXPECT_FALSE(Shown(ui->gamePanel)) << (win ? "win" : "fail");
    EXPECT_FALSE(Shown(ui->uiTimer)) << "the running clock stays out of sight behind the result";
    EXPECT_FALSE(Shown(ui->joystickTutorial)) << "no steering hint behind the result";
    // The cast gives both branches a common pointer type, which the conditional operator needs for
    // two different panel classes.
    EXPECT_TRUE(Shown(win ? static_cast<platform::Component*>(ui->youWinPanel) : ui->failPanel));
    ui->failPanel->Object().SetActive(false);
  }
  ui->ShowFailPanel({}, {});
  ui->HideFailPanel();
  EXPECT_FALSE(Shown(ui->failPanel));
}

TEST_F(ScreensTest, SkinProgressHidesWhicheverOfferWasShowing) {
  auto& progress = Hidden<FakeSkinProgress>(engine, "SkinProgress");
  auto& trail = Hidden<FakeTrailOffer>(engine, "TrailOffer");
  // After the bonus gold.
  ui->ShowBonusGold(21, {}, {});
  ASSERT_TRUE(Shown(ui->bonusGoldPanel));
  ui->ShowSkinProgress(std::nullopt, {}, {});
  EXPECT_FALSE(Shown(ui->bonusGoldPanel));
  EXPECT_EQ(progress.shows, 1);
  EXPECT_FALSE(progress.hadProgress);
  // After the trail offer, which itself hides the bonus gold.
  progress.Object().SetActive(false);
  ui->ShowBonusGold(21, {}, {});
  ui->ShowTrailOffer(TrailItemData{"trail", 0}, {}, {});
  EXPECT_FALSE(Shown(ui->bonusGoldPanel));
  EXPECT_TRUE(Shown(&trail));
  // An empty progress value is still a value, so this call must arrive as progress, unlike the
  // nullopt above.
  ui->ShowSkinProgress(LevelProgressData{}, {}, {});
  EXPECT_FALSE(Shown(&trail));
  EXPECT_TRUE(Shown(&progress));
  EXPECT_TRUE(progress.hadProgress);
}

TEST_F(ScreensTest, TheAdminPanelIsShownBeforeItsEvent) {
  platform::GameObject& admin = engine.CreateObject("AdminPanel");
  admin.SetActive(false);
  ui->adminPanel = &admin;
  bool shownWhenHeard = false;
  // The panel's state is read while the event is being delivered; read after OnClickAdmin it would
  // be true in either order.
  ui->onAdminAccess.Subscribe([&] { shownWhenHeard = admin.ActiveSelf(); });
  ui->OnClickAdmin();
  EXPECT_TRUE(shownWhenHeard);
}

TEST_F(ScreensTest, TheAdminPanelIsFoundByItsNameWhenNotSet) {
  platform::GameObject& admin = engine.CreateObject(UIController::kAdminPanelName);
  // The panel is inactive when it is looked up, so the search by name must find inactive objects
  // too.
  admin.SetActive(false);
  int heard = 0;
  ui->onAdminAccess.Subscribe([&] { ++heard; });
  ui->OnClickAdmin();
  EXPECT_TRUE(admin.ActiveSelf());
  EXPECT_EQ(heard, 1);
}

TEST_F(ScreensTest, TheShopButtonHidesThePreviewOnCloseButOpenShopLeavesItToTheCaller) {
  auto& shop = Hidden<FakeShop>(engine, "Shop");
  platform::GameObject& preview = engine.CreateObject("ShopPreview");
  preview.SetActive(false);
  ui->shopPreview = &preview;

  ui->OnShopClick();
  EXPECT_TRUE(preview.ActiveSelf());
  EXPECT_TRUE(Shown(&shop));
  // Runs the callback that OnShopClick gave to the shop, and that callback is what hides the
  // preview.
  shop.Close();
  EXPECT_FALSE(preview.ActiveSelf());

  int closed = 0;
  // The preview was hidden by the first close, so its being active at the end shows that OpenShop
  // brings it up and that closing runs only the caller's callback.
  ui->OpenShop([&] { ++closed; });
  shop.Close();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(preview.ActiveSelf());
}

TEST_F(ScreensTest, WithoutAShopTheShopButtonIsHiddenAndOpeningIsLogged) {
  Frame();  // the screen controller's first frame
  EXPECT_FALSE(Shown(ui->shopButton));
  // The test passes here if the call returns without throwing, even with an empty callback.
  ui->OpenShop({});  // logged, nothing else
}

TEST_F(ScreensTest, TheAdSpinnerComesAndGoesOnRequest) {
  ui->UpdateAdSpinner(true);
  EXPECT_TRUE(Shown(ui->adSpinner));
  ui->UpdateAdSpinner(false);
  EXPECT_FALSE(Shown(ui->adSpinner));
}
