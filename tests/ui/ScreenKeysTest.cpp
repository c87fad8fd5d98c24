// The keys of the screens in the assembled game: the pause overlay in play, Escape backing out of the
// shop, and the menu's shortcuts kept out of the developer panel's text fields.
#include "cosmetics/CosmeticShopPanel.h"
#include "core/GameSettings.h"
#include "match/GameController.h"
#include "match/TimerHelper.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Controls.h"
#include "support/HeadlessGame.h"
#include "tools/AdminPanel.h"
#include "ui/MenuPanel.h"
#include "ui/PausePanel.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

using namespace emberfrost;
using emberfrost::testing::HeadlessGame;

namespace {

// A headless game that has already run three frames when a test gets it. The accessors search for
// their object on each call and dereference the result at once, so they may be used only while
// that object exists.
struct KeyedGame : HeadlessGame {
  explicit KeyedGame(int level) : HeadlessGame(level) { Frames(3); }
  // Press and release get a frame each, so the game sees one complete press and the key is up
  // again for the next call. Each call therefore moves the game on by two frames.
  void Key(platform::Key key) {
    platform::Input& input = engine.GetInput();
    input.BeginFrame();
    input.SetKey(key, true);
    engine.Frame(1.0 / 60.0);
    input.BeginFrame();
    input.SetKey(key, false);
    engine.Frame(1.0 / 60.0);
  }
  // A single digit is sent both as text and as its key, as a real keyboard would, so a text field
  // and a menu shortcut compete for it: "2" pushes the text and sets Num0 + 2. Longer text or
  // other characters arrive as text only. This relies on Num0 to Num9 having consecutive values.
  void Type(const std::string& text) {
    platform::Input& input = engine.GetInput();
    input.BeginFrame();
    input.PushText(text);
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9')
      input.SetKey(static_cast<platform::Key>(static_cast<int>(platform::Key::Num0) + (text[0] - '0')), true);
    engine.Frame(1.0 / 60.0);
    input.BeginFrame();
    // Releases all ten digit keys, so it need not know which one, if any, was pressed.
    for (int k = 0; k <= 9; ++k) input.SetKey(static_cast<platform::Key>(static_cast<int>(platform::Key::Num0) + k), false);
    engine.Frame(1.0 / 60.0);
  }
  void RunSeconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  GameController& Match() const { return *engine.FindObjectOfType<GameController>(); }
  UIController& Ui() const { return *engine.FindObjectOfType<UIController>(true); }
  PausePanel& Pause() const { return *engine.FindObjectOfType<PausePanel>(true); }
  TimerHelper& Timer() const { return *Match().Object().GetComponent<TimerHelper>(); }
};

bool Shown(const platform::Component* c) { return c && c->Object().ActiveInHierarchy(); }

}  // namespace

TEST(ScreenKeys, EscapeInPlayPausesTheClockUntilResumeAndStartDoesTheSame) {
  KeyedGame game(5);
  game.Ui().menuPanel->OnSelectFire();
  game.RunSeconds(2.0);
  // The pause checks below mean something only in a running match, so the test stops here if the
  // level did not start.
  ASSERT_EQ(game.Match().State(), GameController::MatchState::Running);
  const int before = game.Timer().time();
  for (platform::Key open : {platform::Key::Escape, platform::Key::PadStart}) {
    game.Key(open);
    ASSERT_TRUE(game.Pause().IsOpen());
    // Read once the overlay is open, because the key press itself runs frames. The comparison
    // after 180 more frames is exact, so even a slowly creeping clock would fail.
    const double clock = game.engine.GetTime().time;
    game.RunSeconds(3.0);
    EXPECT_EQ(game.engine.GetTime().time, clock) << "the game clock holds";
    EXPECT_EQ(game.Timer().time(), before);
    // The overlay's switches are the settings.
    EXPECT_EQ(game.Pause().soundToggle->IsOn(), GameSettings::instance->isSoundOn());
    // The key that opened the overlay also closes it, so the second round starts from play again.
    // Only a few frames of play pass between the rounds, too few to change the timer's whole
    // seconds.
    game.Key(open == platform::Key::Escape ? platform::Key::Escape : platform::Key::PadStart);
    EXPECT_FALSE(game.Pause().IsOpen());
  }
  // 126 frames of play take two whole seconds off the timer, with 0.1 s to spare. The six seconds
  // spent paused must not show in the result.
  game.RunSeconds(2.1);
  EXPECT_EQ(game.Timer().time(), before - 2);
  game.Key(platform::Key::Escape);
  game.Pause().resumeButton->Press();
  EXPECT_FALSE(game.Pause().IsOpen());
  // Checked with no frame run after the press, so resuming has to restore the time scale at once.
  EXPECT_EQ(game.engine.GetTime().timeScale, 1.0f);
}

TEST(ScreenKeys, TheSwitchesOfThePauseOverlayStoreTheSettings) {
  KeyedGame game(5);
  game.Ui().menuPanel->OnSelectFire();
  game.RunSeconds(1.0);
  game.Key(platform::Key::Escape);
  ASSERT_TRUE(game.Pause().IsOpen());
  const bool sound = GameSettings::instance->isSoundOn();
  // The tap is made while the game clock is held, so the overlay must take pointer input without
  // it. The earlier state is read first, so the check does not depend on the default.
  game.Tap(*game.Pause().soundToggle);
  EXPECT_EQ(GameSettings::instance->isSoundOn(), !sound);
}

TEST(ScreenKeys, EscapeInTheMenuPausesNothingAndBacksOutOfTheShop) {
  KeyedGame game(5);
  game.Key(platform::Key::Escape);
  EXPECT_FALSE(game.Pause().IsOpen()) << "nothing is in play in the menu";
  game.Ui().shopButton->Press();
  game.Frames(2);
  auto* shop = game.engine.FindObjectOfType<CosmeticShopPanel>(true);
  ASSERT_TRUE(Shown(shop));
  game.Key(platform::Key::Escape);
  EXPECT_FALSE(Shown(shop));
  EXPECT_TRUE(Shown(game.Ui().menuPanel));
  EXPECT_FALSE(game.Ui().shopPreview->ActiveInHierarchy()) << "backed out as its close button does";
  // One Escape must do one thing: the press that closed the shop may not open the pause overlay as
  // well.
  EXPECT_FALSE(game.Pause().IsOpen());
}

TEST(ScreenKeys, ADigitTypedIntoTheDeveloperPanelStartsNoLevelBehindIt) {
  KeyedGame game(5);
  game.RunSeconds(0.3);  // the menu's buttons are live
  game.Ui().OnClickAdmin();
  game.Frames(2);
  auto* admin = game.engine.FindObjectOfType<AdminPanel>(true);
  ASSERT_TRUE(Shown(admin));
  admin->firePlayerSpeed->Focus();
  // Emptied first, so that the field's text afterwards is exactly the typed digit.
  admin->firePlayerSpeed->SetText("");
  game.Type("2");
  EXPECT_EQ(admin->firePlayerSpeed->GetText(), "2");
  EXPECT_EQ(game.Match().State(), GameController::MatchState::Menu) << "no side was chosen";
  // With editing over, the field no longer takes the digit. Now only the panel lying over the menu
  // can keep the shortcut from starting a level.
  admin->firePlayerSpeed->EndEdit();
  game.Type("2");
  EXPECT_EQ(game.Match().State(), GameController::MatchState::Menu) << "the menu is under the developer panel";
  game.Key(platform::Key::Escape);  // the panel's close button
  EXPECT_FALSE(Shown(admin));
  // The same digit now has to start a level. Without this step, the checks above would also pass
  // if the shortcut never worked.
  game.Type("2");
  EXPECT_NE(game.Match().State(), GameController::MatchState::Menu) << "the shortcut works on the menu itself";
}
