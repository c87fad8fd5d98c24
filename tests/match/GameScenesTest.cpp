// The two scenes as the executable assembles them from content.
#include "app/App.h"
#include "app/EngineSetup.h"
#include "core/ApplicationManager.h"
#include "core/GameData.h"
#include "core/GameSettings.h"
#include "match/CameraController.h"
#include "platform/camera/CameraSystem.h"
#include "match/GameController.h"
#include "match/TimerHelper.h"
#include "platform/content/Content.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace emberfrost;
using emberfrost::testing::RunProgram;
using emberfrost::testing::ShellRun;
using platform::testing::TempDir;

namespace {

// The folder comes from a build macro, which must expand to a string literal. EditedContent copies
// from this same folder.
const std::filesystem::path kContent = std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content";

struct GameRun {
  platform::Engine engine;
  TempDir data;
  // The order matters: services are installed first, then the scenes are registered, and only then
  // is the start-up scene loaded. A bad tuning record throws out of this constructor, while bad
  // "Game" scene content shows up later, in Frames.
  explicit GameRun(const std::filesystem::path& content = kContent, std::optional<int> level = {}) {
    app::Options options;
    options.headless = true;
    options.dataDir = data.Path().string();
    options.contentDir = content.string();
    options.level = level;
    app::InstallEngineServices(engine, options, app::HostKind::Headless);
    app::RegisterScenes(engine, options);
    engine.LoadSceneNow(app::StartupSceneName(options));
  }
  // Steps game time by a fixed 1/60 s per frame, so results do not depend on how fast the machine
  // runs the loop.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  // Searches the engine on each call instead of caching, because a retry replaces the controller.
  // A pointer taken before a reload must not be used after it.
  GameController* Match() const { return engine.FindObjectOfType<GameController>(); }
};

// Copies the shipped content, with one file replaced (game_data.json unless named).
struct EditedContent {
  TempDir dir;
  // The text replaces the whole file and is not merged into it, so {"fireBoostDuration": 0}
  // becomes the complete record. The unnamed stream is destroyed at the end of its statement,
  // which writes the text out before a GameRun can read it.
  explicit EditedContent(const std::string& text, const std::string& file = "game_data.json") {
    std::filesystem::copy(kContent, dir.Path(), std::filesystem::copy_options::recursive);
    std::ofstream(dir / file, std::ios::trunc) << text;
  }
};

}  // namespace

TEST(GameScenes, StartupLoadsGameWhichWaitsInTheMenu) {
  GameRun run;
  run.Frames(3);
  EXPECT_EQ(run.engine.ActiveScene(), "Game");
  GameController* gc = run.Match();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->State(), GameController::MatchState::Menu);
  EXPECT_EQ(gc->level(), 1);
  const auto* profile = run.engine.GetService<ApplicationManager>();
  const auto* settings = run.engine.GetService<GameSettings>();
  ASSERT_NE(profile, nullptr);
  EXPECT_TRUE(profile->Object().IsKept());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(&settings->Object(), &profile->Object()) << "the settings live on the profile's kept object";
  EXPECT_EQ(gc->Object().GetComponent<TimerHelper>(), gc->GetCollaborators().timerHelper);
  EXPECT_NE(gc->GetCollaborators().cameraController, nullptr);
  EXPECT_EQ(gc->GetCollaborators().gameData, run.engine.GetService<GameData>());
  EXPECT_EQ(gc->SfxFreeze, "freeze");
  EXPECT_EQ(run.engine.GetTime().targetFrameRate, 60);
}

TEST(GameScenes, EveryRetryIsAFreshGameWithTheSameSharedTuningRecord) {
  GameRun run;
  run.Frames(3);
  const uint64_t firstId = run.Match()->Object().Id();
  GameData* data = run.engine.GetService<GameData>();
  data->gameTime = 45;  // as the developer panel would
  run.engine.GetService<ApplicationManager>()->LevelFailed();
  run.Frames(2);
  GameController* second = run.Match();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->Object().Id(), firstId) << "a new object, not the old one kept";
  EXPECT_EQ(run.engine.FindObjectsOfType<GameController>().size(), 1u);
  EXPECT_EQ(run.engine.FindObjectsOfType<ApplicationManager>().size(), 1u);
  EXPECT_EQ(second->Object().GetComponent<TimerHelper>()->time(), 45);
  EXPECT_EQ(second->State(), GameController::MatchState::Menu);
}

TEST(GameScenes, LevelOptionPlaysThatLevelWithoutStoringIt) {
  GameRun run(kContent, 7);
  run.Frames(3);
  EXPECT_EQ(run.Match()->level(), 7);
  // Checks that the key is absent rather than reading its value, because a read with a default
  // could not tell "never stored" from "stored". The data folder is new for this run, so no
  // earlier run can have left the key there.
  EXPECT_FALSE(run.engine.GetService<platform::PrefsStore>()->HasKey("Level"));
}

TEST(GameScenes, BadTuningRecordStopsTheStartWithAContentError) {
  EditedContent content(R"({"fireBoostDuration": 0})");
  try {
    // The throw is expected while the run is being constructed, so no frame is needed. Reaching
    // the next line means that the zero was accepted.
    GameRun run(content.dir.Path());
    ADD_FAILURE() << "accepted";
  } catch (const platform::ContentError& e) {
    EXPECT_EQ(e.Path(), "/fireBoostDuration");
  }
}

TEST(GameScenes, HeadlessRunReachesTheMenuAndExitsCleanly) {
  TempDir data;
  // The single quotes keep a folder name with spaces together as one shell argument. A data folder
  // of its own keeps the run away from a real profile.
  const ShellRun run = RunProgram("--headless --frames 30 --log-level info --data-dir '" + data.Path().string() + "'");
  ASSERT_TRUE(run.started);
  // The raw wait status is zero only after a normal exit with code 0, so this also rules out death
  // by a signal.
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("level 1 ready, waiting in the menu"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::exists(data / "profile.sqlite"));
}

TEST(GameScenes, HeadlessRunWithABadTuningRecordNamesFileAndField) {
  EditedContent content(R"({"candleLitTime": -2})");
  TempDir data;
  const ShellRun run = RunProgram("--headless --frames 5 --content '" + content.dir.Path().string() + "' --data-dir '" +
                                  data.Path().string() + "'");
  ASSERT_TRUE(run.started);
  // An exit code sits inside the wait status and has to be extracted before it is compared with 2.
  EXPECT_EQ(WEXITSTATUS(run.status), 2) << run.output;
  EXPECT_NE(run.output.find("game_data.json: /candleLitTime"), std::string::npos) << run.output;
}

TEST(GameScenes, CameraRigShowsTheOverviewOverTheMenu) {
  GameRun run;
  run.Frames(3);
  CameraController* rig = run.Match()->GetCollaborators().cameraController;
  ASSERT_NE(rig, nullptr);
  ASSERT_NE(rig->upperCam, nullptr);
  ASSERT_NE(rig->followCam, nullptr);
  // The camera with the higher priority is the live one, so the upper camera must outrank the
  // follow camera here. The last check confirms that the camera system made that choice.
  EXPECT_GT(rig->upperCam->priority, rig->followCam->priority);
  EXPECT_GT(rig->followCam->priority, 0);
  EXPECT_EQ(run.engine.GetService<platform::CameraSystem>()->LiveCamera(), rig->upperCam);
}

TEST(GameScenes, BadGameSceneContentIsAContentErrorAtItsField) {
  const std::string sfx = R"("GameController": {"SfxHelpOthers": "helpothers", "SfxHelpOthers2": "bonustime",
      "SfxFreeze": "freeze", "SfxUnfreeze": "unfreeze", "SfxLitCandle": "candlelit", "SfxCollectCoin": "collectcoin",
      "SfxGetBoost": "boost", "SfxAttack": "attack"})";
  const std::string follow = R"("followCam": {"priority": 10, "followOffset": [0, 12, -9], "fieldOfView": 60})";
  const std::string upper =
      R"("upperCam": {"priority": 20, "position": [0, 30, -20], "lookAt": [0, 0, 0], "fieldOfView": 50})";
  struct Case {
    std::string json;
    const char* path;
  };
  const Case cases[] = {
      {"{" + sfx + R"(, "CameraRig": {"upperCam": {"priority": 5, "position": [0, 30, -20], "lookAt": [0, 0, 0],
        "fieldOfView": 50}, )" +
           follow + "}}",
       "/CameraRig/upperCam/priority"},
      {"{" + sfx + R"(, "CameraRig": {)" + upper + R"(, "followCam": {"priority": 0, "followOffset": [0, 1, 0],
        "fieldOfView": 60}}})",
       "/CameraRig/followCam/priority"},
      {R"({"GameController": {"SfxHelpOthers": "nosuchsound", "SfxHelpOthers2": "bonustime", "SfxFreeze": "freeze",
        "SfxUnfreeze": "unfreeze", "SfxLitCandle": "candlelit", "SfxCollectCoin": "collectcoin", "SfxGetBoost": "boost",
        "SfxAttack": "attack"}, "CameraRig": {)" +
           upper + ", " + follow + "}}",
       "/GameController/SfxHelpOthers"},
      {"{" + sfx + "}", ""},  // no camera rig
  };
  for (const Case& c : cases) {
    EditedContent content(c.json, "scenes/game.json");
    GameRun run(content.dir.Path());
    try {
      run.Frames(3);
      ADD_FAILURE() << c.path << ": accepted";
    } catch (const platform::ContentError& e) {
      EXPECT_NE(e.File().find("scenes/game.json"), std::string::npos) << e.what();
      if (*c.path) {
        EXPECT_EQ(e.Path(), c.path) << e.what();
      }
    }
  }
}
