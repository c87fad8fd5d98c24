#include "ScreensFixture.h"

#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

using namespace emberfrost;
using emberfrost::testing::ScreensTest;

namespace {

// Keeps the reported modes in order and counts boost presses. The handlers capture this, so after
// Watch the object must stay where it is, and no event may fire once it is gone; the tests hold it
// as a local and press only within their own body.
struct Choices {
  std::vector<GameMode> modes;
  int boosts = 0;
  void Watch(MenuPanel& menu) {
    menu.onSelectGameMode.Subscribe([this](GameMode m) { modes.push_back(m); });
    menu.onClickStartWithBoost.Subscribe([this] { ++boosts; });
  }
};

}  // namespace

TEST_F(ScreensTest, ATapOnASideWithinTheFirstTenthOfASecondDoesNothing) {
  MenuPanel& menu = *ui->menuPanel;
  Choices choices;
  choices.Watch(menu);
  menu.Show();
  Tap(*menu.fireButton);  // two frames: 0.033 s
  EXPECT_TRUE(choices.modes.empty());
  // The first tap took 2 frames and this adds 6, so 8 frames (0.133 s) have passed before the next
  // tap begins.
  RunSeconds(0.1);
  Tap(*menu.fireButton);
  EXPECT_EQ(choices.modes, std::vector<GameMode>{GameMode::FIRE});
  Tap(*menu.iceButton);
  EXPECT_EQ(choices.modes, (std::vector<GameMode>{GameMode::FIRE, GameMode::ICE}));
}

// The shop opened in the menu's first tenth of a second hides the menu: once it is back, the sides
// take taps again a tenth of a second after it is seen.
TEST_F(ScreensTest, AMenuHiddenInItsFirstTenthOfASecondTakesTapsOnceBack) {
  MenuPanel& menu = *ui->menuPanel;
  Choices choices;
  choices.Watch(menu);
  menu.Show();
  Frames(3);  // 0.05 s
  menu.Object().SetActive(false);
  // Sixty frames go by while the menu is inactive. If they counted as time on screen, the tap
  // right after the return would be accepted.
  RunSeconds(1.0);
  menu.Object().SetActive(true);
  Tap(*menu.fireButton);
  EXPECT_TRUE(choices.modes.empty()) << "a tap in the first tenth of a second after coming back";
  RunSeconds(0.1);
  Tap(*menu.fireButton);
  EXPECT_EQ(choices.modes, std::vector<GameMode>{GameMode::FIRE});
  // Hidden and shown again later changes nothing.
  menu.Object().SetActive(false);
  menu.Object().SetActive(true);
  // This tap has no wait before it and still counts: once the delay has run out in full, hiding
  // the menu does not start it again. The first time it was cut short at 0.05 s.
  Tap(*menu.iceButton);
  EXPECT_EQ(choices.modes, (std::vector<GameMode>{GameMode::FIRE, GameMode::ICE}));
}

TEST_F(ScreensTest, TheKeyboardPressesTheSideButtonsUnderTheSameRules) {
  MenuPanel& menu = *ui->menuPanel;
  Choices choices;
  choices.Watch(menu);
  menu.Show();
  PressKey(platform::Key::Num2);  // still inside the first 0.1 s
  EXPECT_TRUE(choices.modes.empty());
  RunSeconds(0.1);
  // Num1 is the ice side and Num2 the fire side, hence ICE before FIRE. The early Num2 must be
  // dropped, not queued, or a FIRE would stand in front.
  PressKey(platform::Key::Num1);
  PressKey(platform::Key::Num2);
  EXPECT_EQ(choices.modes, (std::vector<GameMode>{GameMode::ICE, GameMode::FIRE}));
}

TEST_F(ScreensTest, TheBoostButtonTakesOnePressPerLevel) {
  MenuPanel& menu = *ui->menuPanel;
  Choices choices;
  choices.Watch(menu);
  menu.Show();
  RunSeconds(0.2);
  Tap(*menu.startWithBoostButton);
  // Both taps come well after the opening delay, so the second is refused because the boost is
  // already taken, not because it is early.
  Tap(*menu.startWithBoostButton);
  EXPECT_EQ(choices.boosts, 1);
  EXPECT_TRUE(menu.isInitialBoostEnabled);
}

TEST_F(ScreensTest, TheBoostButtonPulsesUntilTheBoostIsActive) {
  MenuPanel& menu = *ui->menuPanel;
  platform::Transform& button = menu.startWithBoostButton->GetTransform();
  const std::string firstLabel = menu.boostButtonText->GetText();
  menu.Show();
  RunSeconds(1.0);  // top of the pulse
  EXPECT_NEAR(button.LocalScale().x, MenuPanel::kBoostPulseScale, 0.01f);
  RunSeconds(1.0);  // back down: it plays forward, then backward
  EXPECT_NEAR(button.LocalScale().x, 1.0f, 0.01f);
  // At 2.5 s the button is half a second into its second rise. A pulse that played once and
  // stopped would still be at 1 here.
  RunSeconds(0.5);
  EXPECT_GT(button.LocalScale().x, 1.01f);

  menu.ShowBoostEnabled();
  EXPECT_EQ(button.LocalScale(), glm::vec3(1.0f));
  EXPECT_EQ(menu.boostButtonText->GetText(), "<sprite=6> Boost Active!");
  EXPECT_NE(firstLabel, menu.boostButtonText->GetText());
  // A pulse that was only reset, not stopped, would have moved the scale again by the second
  // check.
  RunSeconds(0.5);
  EXPECT_EQ(button.LocalScale(), glm::vec3(1.0f));
}

TEST_F(ScreensTest, TutorialLevelsTeachOneSideAndHideTheBoost) {
  struct Case {
    int level;
    bool ice;
    bool fire;
  };
  for (const Case& c : {Case{1, false, true}, Case{2, false, true}, Case{3, true, false}}) {
    MenuPanel& menu = *ui->menuPanel;
    menu.iceButton->interactable = menu.fireButton->interactable = true;
    menu.startWithBoostButton->Object().SetActive(true);
    menu.SetForTutorial(LevelRules::Make(c.level, data, 10));
    EXPECT_EQ(menu.iceButton->interactable, c.ice) << "level " << c.level;
    EXPECT_EQ(menu.fireButton->interactable, c.fire) << "level " << c.level;
    EXPECT_FALSE(menu.startWithBoostButton->Object().ActiveSelf()) << "level " << c.level;
  }
}

TEST_F(ScreensTest, ALockedSideTakesNoTapOnATutorialLevel) {
  MenuPanel& menu = *ui->menuPanel;
  Choices choices;
  choices.Watch(menu);
  menu.Show();
  menu.SetForTutorial(LevelRules::Make(3, data, 10));
  RunSeconds(0.2);
  Tap(*menu.fireButton);
  Tap(*menu.iceButton);
  EXPECT_EQ(choices.modes, std::vector<GameMode>{GameMode::ICE});
}

TEST_F(ScreensTest, TheBonusButtonStartsTheLevel) {
  MenuPanel& menu = *ui->menuPanel;
  Choices choices;
  choices.Watch(menu);
  menu.Show();
  menu.ShowBonus();
  RunSeconds(0.2);
  Tap(*menu.bonusButton);
  // Only the count is checked; which side the bonus button reports is left open.
  EXPECT_EQ(choices.modes.size(), 1u);
}

// Fills the store through the hook that SetUp calls before it adds the settings component, so the
// values are there when they are first read. One is off and one is on, so two switches showing the
// same default would fail.
class StoredSettingsTest : public ScreensTest {
 protected:
  void BeforeSettings(platform::PrefsStore& s) override {
    s.SetInt("Sound", 0);
    s.SetInt("Haptic", 1);
  }
};

TEST_F(StoredSettingsTest, TheSwitchesShowTheStoredSettingsWithoutWritingThemBack) {
  MenuPanel& menu = *ui->menuPanel;
  int soundWrites = 0;
  // The store's values stay as they were; a write of the same value would not show, so watch the log line.
  platform::LogCapture log;
  menu.Show();
  Frame();  // the menu's first frame loads the switches
  EXPECT_FALSE(menu.soundToggle->IsOn());
  EXPECT_TRUE(menu.hapticToggle->IsOn());
  // The text leaves out the value, so a write of either state is counted. Zero would also result
  // if the log wording changed; the later count of one "soundd True" rules that out.
  soundWrites = log.Count("soundd ");
  EXPECT_EQ(soundWrites, 0);

  RunSeconds(0.2);
  Tap(*menu.soundToggle);
  EXPECT_TRUE(settings->isSoundOn());
  EXPECT_EQ(store->GetInt("Sound", -1), 1);
  EXPECT_EQ(log.Count("soundd True"), 1);
  Tap(*menu.hapticToggle);
  EXPECT_FALSE(settings->isHapticOn());
  EXPECT_EQ(store->GetInt("Haptic", -1), 0);
}
