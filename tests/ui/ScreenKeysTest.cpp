// The keys of the screens in the assembled game: the pause overlay in play (its button, its keys, the
// player leaving the window, and its three ways on), Escape backing out of the shop, the desktop's Quit,
// and the menu's shortcuts kept out of the developer panel's text fields.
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

#include <stdexcept>

using namespace emberfrost;
using emberfrost::testing::HeadlessGame;

namespace {

struct KeyedGame : HeadlessGame {
  explicit KeyedGame(int level) : HeadlessGame(level) { Frames(3); }
  void Key(platform::Key key) {
    platform::Input& input = engine.GetInput();
    input.BeginFrame();
    input.SetKey(key, true);
    engine.Frame(1.0 / 60.0);
    input.BeginFrame();
    input.SetKey(key, false);
    engine.Frame(1.0 / 60.0);
  }
  void Type(const std::string& text) {
    platform::Input& input = engine.GetInput();
    input.BeginFrame();
    input.PushText(text);
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9')
      input.SetKey(static_cast<platform::Key>(static_cast<int>(platform::Key::Num0) + (text[0] - '0')), true);
    engine.Frame(1.0 / 60.0);
    input.BeginFrame();
    for (int k = 0; k <= 9; ++k)
      input.SetKey(static_cast<platform::Key>(static_cast<int>(platform::Key::Num0) + k), false);
    engine.Frame(1.0 / 60.0);
  }
  void RunSeconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  GameController& Match() const { return *engine.FindObjectOfType<GameController>(); }
  UIController& Ui() const { return *engine.FindObjectOfType<UIController>(true); }
  PausePanel& Pause() const { return *engine.FindObjectOfType<PausePanel>(true); }
  TimerHelper& Timer() const { return *Match().Object().GetComponent<TimerHelper>(); }
  platform::Button& PauseButton() const {
    for (platform::Button* b : engine.FindObjectsOfType<platform::Button>(true))
      if (b->Object().Name() == "PauseButton") return *b;
    throw std::runtime_error("the HUD has no pause button");
  }
  // Chooses `side` in the menu and plays until the level runs.
  void PlayOn(GameMode side) {
    RunSeconds(0.2);  // the menu's buttons are live
    Tap(side == GameMode::ICE ? *Ui().menuPanel->iceButton : *Ui().menuPanel->fireButton);
    RunSeconds(1.0);
  }
};

bool Shown(const platform::Component* c) { return c && c->Object().ActiveInHierarchy(); }

}  // namespace

TEST(ScreenKeys, EscapeInPlayPausesTheClockUntilResumeAndStartDoesTheSame) {
  KeyedGame game(5);
  game.Ui().menuPanel->OnSelectFire();
  game.RunSeconds(2.0);
  ASSERT_EQ(game.Match().State(), GameController::MatchState::Running);
  const int before = game.Timer().time();
  for (platform::Key open : {platform::Key::Escape, platform::Key::PadStart}) {
    game.Key(open);
    ASSERT_TRUE(game.Pause().IsOpen());
    const double clock = game.engine.GetTime().time;
    game.RunSeconds(3.0);
    EXPECT_EQ(game.engine.GetTime().time, clock) << "the game clock holds";
    EXPECT_EQ(game.Timer().time(), before);
    // The overlay's switches are the settings.
    EXPECT_EQ(game.Pause().soundToggle->IsOn(), game.engine.GetService<GameSettings>()->isSoundOn());
    game.Key(open == platform::Key::Escape ? platform::Key::Escape : platform::Key::PadStart);
    EXPECT_FALSE(game.Pause().IsOpen());
  }
  game.RunSeconds(2.1);
  EXPECT_EQ(game.Timer().time(), before - 2);
  game.Key(platform::Key::Escape);
  game.Pause().resumeButton->Press();
  EXPECT_FALSE(game.Pause().IsOpen());
  EXPECT_EQ(game.engine.GetTime().timeScale, 1.0f);
}

TEST(ScreenKeys, ThePauseButtonShowsOnlyInPlayAndATapOnItHoldsTheClock) {
  KeyedGame game(5);
  EXPECT_FALSE(game.PauseButton().Object().ActiveInHierarchy()) << "nothing to pause in the menu";
  game.PlayOn(GameMode::FIRE);
  ASSERT_EQ(game.Match().State(), GameController::MatchState::Running);
  ASSERT_TRUE(game.PauseButton().Object().ActiveInHierarchy());
  game.Tap(game.PauseButton());  // through the pointer routing, as a finger on a phone
  ASSERT_TRUE(game.Pause().IsOpen());
  const int before = game.Timer().time();
  game.RunSeconds(3.0);
  EXPECT_EQ(game.Timer().time(), before);
  EXPECT_EQ(game.Match().State(), GameController::MatchState::Running);
  game.Tap(*game.Pause().resumeButton);
  EXPECT_FALSE(game.Pause().IsOpen());
  game.RunSeconds(2.1);
  EXPECT_EQ(game.Timer().time(), before - 2);
}

// The window host holds the engine while the player is away (focus lost, hidden, minimised) and lets go
// when they are back; the pause panel is what keeps the level from going on by itself.
TEST(ScreenKeys, LeavingTheWindowInPlayOpensThePausePanelWhichStaysAfterComingBack) {
  for (bool starting : {true, false}) {
    SCOPED_TRACE(starting ? "in the half second before play" : "in play");
    KeyedGame game(5);
    game.RunSeconds(0.2);
    game.Tap(*game.Ui().menuPanel->fireButton);
    if (!starting) game.RunSeconds(1.0);
    ASSERT_EQ(game.Match().State(),
              starting ? GameController::MatchState::Starting : GameController::MatchState::Running);
    game.engine.SetPaused(true);
    game.Frames(30);
    game.engine.SetPaused(false);
    ASSERT_TRUE(game.Pause().IsOpen());
    const double clock = game.engine.GetTime().time;
    game.RunSeconds(4.0);
    EXPECT_EQ(game.engine.GetTime().time, clock) << "the level does not go on by itself";
    EXPECT_TRUE(game.Pause().IsOpen());
    game.Tap(*game.Pause().resumeButton);
    EXPECT_FALSE(game.Pause().IsOpen());
    game.RunSeconds(1.0);
    EXPECT_EQ(game.Match().State(), GameController::MatchState::Running);
    EXPECT_GT(game.engine.GetTime().time, clock + 0.9);
  }
}

TEST(ScreenKeys, LeavingTheWindowOutsidePlayOrAnAdvertisementsHoldOpensNoPausePanel) {
  KeyedGame game(5);
  game.engine.SetPaused(true);  // in the menu
  game.engine.SetPaused(false);
  EXPECT_FALSE(game.Pause().IsOpen());
  game.PlayOn(GameMode::FIRE);
  game.engine.SetPauseHold(platform::PauseHold::FullScreenAd, true);  // pauses the game by itself
  game.engine.SetPauseHold(platform::PauseHold::FullScreenAd, false);
  EXPECT_FALSE(game.Pause().IsOpen());
  EXPECT_EQ(game.engine.GetTime().timeScale, 1.0f);
}

TEST(ScreenKeys, RestartFromThePausePanelPlaysTheLevelAgainOnItsSideAndMenuGoesBackToTheMenu) {
  for (GameMode side : {GameMode::ICE, GameMode::FIRE}) {
    SCOPED_TRACE(GameModeName(side));
    KeyedGame game(5);
    game.PlayOn(side);
    game.RunSeconds(2.0);
    const uint64_t loads = game.engine.SceneLoadCount();
    game.Tap(game.PauseButton());
    game.Tap(*game.Pause().restartButton);
    game.Frames(3);
    ASSERT_EQ(game.engine.SceneLoadCount(), loads + 1);
    EXPECT_NE(game.Match().State(), GameController::MatchState::Menu) << "no side to choose again";
    EXPECT_EQ(game.Match().gameMode(), side);
    EXPECT_EQ(game.Match().level(), 5);
    EXPECT_FALSE(game.Pause().IsOpen());
    EXPECT_EQ(game.engine.GetTime().timeScale, 1.0f);
    game.RunSeconds(1.0);
    EXPECT_EQ(game.Match().State(), GameController::MatchState::Running);

    game.Tap(game.PauseButton());
    game.Tap(*game.Pause().menuButton);
    game.Frames(3);
    ASSERT_EQ(game.engine.SceneLoadCount(), loads + 2);
    EXPECT_EQ(game.Match().State(), GameController::MatchState::Menu);
    EXPECT_EQ(game.engine.GetTime().timeScale, 1.0f);
    // A level lost afterwards starts in its menu again: the restart's side was for one load only.
    game.RunSeconds(1.0);
    EXPECT_EQ(game.Match().State(), GameController::MatchState::Menu);
  }
}

TEST(ScreenKeys, TheDesktopMenuHasAQuitButtonThatEndsTheProgram) {
  KeyedGame game(5);
  platform::Button* quit = game.Ui().menuPanel->quitButton;
  ASSERT_NE(quit, nullptr);
  ASSERT_TRUE(quit->Object().ActiveInHierarchy());
  EXPECT_FALSE(game.engine.QuitRequested());
  game.RunSeconds(0.2);
  game.Tap(*quit);
  EXPECT_TRUE(game.engine.QuitRequested());
}

TEST(ScreenKeys, TheSwitchesOfThePauseOverlayStoreTheSettings) {
  KeyedGame game(5);
  game.Ui().menuPanel->OnSelectFire();
  game.RunSeconds(1.0);
  game.Key(platform::Key::Escape);
  ASSERT_TRUE(game.Pause().IsOpen());
  const bool sound = game.engine.GetService<GameSettings>()->isSoundOn();
  game.Tap(*game.Pause().soundToggle);
  EXPECT_EQ(game.engine.GetService<GameSettings>()->isSoundOn(), !sound);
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
