// A level from the menu to its result panel, on each side: the side is chosen by a tap on its button.
//  - In-process: the two scenes as the executable assembles them, fed pointer events at the button.
//  - The emberfrost binary, headless, driven by an input script with the same tap.
#include "app/App.h"
#include "app/EngineSetup.h"
#include "match/GameController.h"
#include "match/IPostMatchFlows.h"
#include "platform/anim/Animator.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RectTransform.h"
#include "ui/GamePanel.h"
#include "ui/HudWidgets.h"
#include "ui/MenuPanel.h"
#include "ui/ResultPanels.h"
#include "ui/UIController.h"
#include "support/HeadlessGame.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace emberfrost;
using emberfrost::testing::RunProgram;
using emberfrost::testing::ShellRun;
using platform::testing::TempDir;

namespace {

const std::filesystem::path kContent = std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content";

// Until the scene carries its own post-match chains: the two result screens, as the chains open them.
class ResultScreensOnly : public platform::Component, public IPostMatchFlows {
 public:
  UIController* ui = nullptr;
  void ShowSuccessFlow(GameController&) override { ui->ShowYouWin({}); }
  void ShowFailFlow(GameController&) override { ui->ShowFailPanel({}, {}); }
};

struct Level : emberfrost::testing::HeadlessGame {
  Level() : HeadlessGame(5) {  // a regular level
    GameController* match = Match();
    if (match && !match->Object().GetComponent<IPostMatchFlows>())
      match->Object().AddComponent<ResultScreensOnly>().ui = engine.FindObjectOfType<UIController>(true);
  }
  GameController* Match() const { return engine.FindObjectOfType<GameController>(); }
  UIController& Ui() const { return *engine.FindObjectOfType<UIController>(true); }
};

bool Shown(const platform::Component* c) { return c && c->Object().ActiveInHierarchy(); }
bool Shown(const platform::GameObject* o) { return o && o->ActiveInHierarchy(); }

}  // namespace

TEST(EndToEnd, EachSideGoesFromTheMenuThroughPlayToItsResultPanel) {
  for (GameMode side : {GameMode::FIRE, GameMode::ICE}) {
    SCOPED_TRACE(GameModeName(side));
    Level level;
    level.Frames(30);
    GameController* match = level.Match();
    ASSERT_NE(match, nullptr);
    ASSERT_EQ(match->State(), GameController::MatchState::Menu);
    UIController& ui = level.Ui();
    ASSERT_TRUE(Shown(ui.menuPanel));
    EXPECT_FALSE(Shown(ui.gamePanel));

    MenuPanel& menu = *ui.menuPanel;
    level.Tap(side == GameMode::FIRE ? *menu.fireButton : *menu.iceButton);
    EXPECT_EQ(match->gameMode(), side);
    level.Frames(60);
    EXPECT_EQ(match->State(), GameController::MatchState::Running);
    EXPECT_FALSE(Shown(ui.menuPanel));
    EXPECT_TRUE(Shown(ui.gamePanel));
    EXPECT_TRUE(Shown(ui.joystickTutorial));
    EXPECT_EQ(ui.gamePanel->candleCounter->ShownSteps(), match->targetCandleCount());
    EXPECT_EQ(ui.gamePanel->candleCounter->candleSteps[0]->GetBool("IceMode"), side == GameMode::ICE);

    // Play until the outcome (the level's timer is well under a minute).
    const std::string firstTime = ui.uiTimer->text->GetText();
    for (int i = 0; i < 60 * 60 && (match->State() == GameController::MatchState::Running); ++i) level.Frame();
    EXPECT_NE(ui.uiTimer->text->GetText(), firstTime);
    const bool won = match->State() == GameController::MatchState::Won;
    ASSERT_TRUE(won || match->State() == GameController::MatchState::Lost);
    level.Frames(30);  // the interstitial stand-in answers, the chain opens its first screen
    EXPECT_FALSE(Shown(ui.gamePanel));
    EXPECT_FALSE(Shown(ui.countdownPanel));
    EXPECT_EQ(Shown(ui.youWinPanel), won);
    EXPECT_EQ(Shown(ui.failPanel), !won);
  }
}

TEST(EndToEnd, TheProgramPlaysASideChosenByATapOnItsButton) {
  struct Case {
    const char* side;
    int x;  // [px] centre of the side's button in a 540 x 960 window
  };
  for (const Case& c : {Case{"FIRE", 395}, Case{"ICE", 145}}) {
    SCOPED_TRACE(c.side);
    TempDir dir;
    const std::filesystem::path script = dir / "tap.json";
    std::ofstream(script) << R"({"screen": [540, 960], "events": [)"
                          << R"({"frame": 30, "pointer": "press", "x": )" << c.x << R"(, "y": 600},)"
                          << R"({"frame": 31, "pointer": "release", "x": )" << c.x << R"(, "y": 600}]})";
    const ShellRun run =
        RunProgram("--headless --seconds 45 --level 5 --log-level info --data-dir '" + dir.Path().string() +
                   "' --content '" + kContent.string() + "' --input '" + script.string() + "'");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(std::string(" on the ") + c.side + " side"), std::string::npos) << run.output;
  }
}
