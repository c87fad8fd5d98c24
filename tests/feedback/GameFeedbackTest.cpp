// The feedback of the game as the executable assembles it: the controller in "Game", the content hooks on
// its candles, coins, grass and characters, and what they play while the autopilot plays a level.
#include "app/App.h"
#include "app/Autopilot.h"
#include "app/EngineSetup.h"
#include "feedback/AnimationEventTriggers.h"
#include "feedback/FxController.h"
#include "feedback/GrassRandomHeight.h"
#include "feedback/SoundTriggers.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioManager.h"
#include "platform/audio/RecordingBackend.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Controls.h"
#include "tools/AdminPanel.h"
#include "ui/UIController.h"
#include "world/Candle.h"
#include "world/Pickups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace emberfrost::testing {
namespace {

// Boots the game headless through the app's own service and scene set-up, then inspects what the
// "Game" scene carries and plays. The constructor installs the services, registers the scenes and
// loads the startup scene, in that order, and steps twice so that tests begin inside the level.
// From there Frames moves the game on in steps of 1/60 s, with the autopilot steering if asked,
// and Played counts the groups the audio backend recorded.
struct GameRun {
  platform::Engine engine;
  platform::testing::TempDir data;
  app::Autopilot pilot{app::Autopilot::Side::Fire};
  explicit GameRun(int level) {
    app::Options options;
    options.headless = true;
    options.dataDir = data.Path().string();
    options.contentDir = (std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content").string();
    options.level = level;
    app::InstallEngineServices(engine, options, app::HostKind::Headless);
    app::RegisterScenes(engine, options);
    engine.LoadSceneNow(app::StartupSceneName(options));
    Frames(2);  // "Game" loads at the end of the first frame
  }
  void Frames(int n, bool autopilot = false) {
    for (int i = 0; i < n; ++i) {
      // Input opens its frame before the pilot acts, so what the pilot presses belongs to the
      // frame that the engine runs next.
      engine.GetInput().BeginFrame();
      if (autopilot) pilot.BeforeFrame(engine);
      engine.Frame(1.0 / 60.0);
    }
  }
  int Played(const std::string& group) const {
    // The unchecked cast relies on the headless host installing a RecordingBackend; with another
    // backend type it would be undefined behaviour.
    auto& backend = static_cast<platform::RecordingBackend&>(engine.GetService<platform::AudioManager>()->Backend());
    const std::vector<std::string> groups = backend.PlayedGroups();
    return static_cast<int>(std::count(groups.begin(), groups.end(), group));
  }
};

TEST(GameFeedback, TheGameSceneCarriesTheControllerAndHooksOnItsObjects) {
  GameRun run(1);  // the first tutorial: candles, grass and characters
  ASSERT_EQ(run.engine.ActiveScene(), "Game");
  ASSERT_EQ(run.engine.FindObjectsOfType<FxController>().size(), 1u);
  const std::vector<Candle*> candles = run.engine.FindObjectsOfType<Candle>();
  ASSERT_FALSE(candles.empty());
  for (Candle* candle : candles) {
    auto* hook = candle->Object().GetComponent<AnimationEventTriggerGeneral>();
    ASSERT_NE(hook, nullptr);
    EXPECT_NE(hook->_particle1, nullptr);
    EXPECT_NE(hook->_particle2, nullptr);
    EXPECT_EQ(candle->Object().GetComponent<platform::Animator>()->CurrentState(), "Dark");
  }
  EXPECT_FALSE(run.engine.FindObjectsOfType<GrassRandomHeight>().empty());
  const auto fireModels = run.engine.FindObjectsOfType<AnimationEventTriggerGeneral>();
  // Each candle has one such trigger, so a count above the number of candles needs triggers on
  // other objects.
  EXPECT_GT(fireModels.size(), candles.size());  // the characters' models too
  EXPECT_FALSE(run.engine.FindObjectsOfType<AnimationEventTriggerFeedbackPlayer>().empty());
}

TEST(GameFeedback, ThePilotedLevelSoundsItsFootstepsCandlesAndCoinsWithoutComplaint) {
  // Created before GameRun so that warnings logged while the game boots count as well.
  platform::LogCapture log;
  GameRun run(4);  // a regular level with coins
  // Checked before the pilot moves, while the level's coins have not yet been collected.
  for (Coin* coin : run.engine.FindObjectsOfType<Coin>())
    EXPECT_NE(coin->Object().GetComponent<PlaySoundOnTriggerEnter>(), nullptr);
  // 1500 frames of 1/60 s, which is 25 s of game time.
  run.Frames(60 * 25, /*autopilot=*/true);
  EXPECT_GT(run.Played("footstep"), 10);
  EXPECT_GT(run.Played("candlecrackle"), 0);
  EXPECT_GE(run.Played("win"), 1);  // the win screen's jingle (the pilot wins this level)
  EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Warn), 0);
  // The count above says only how many lines were logged; this puts the text of each into the test
  // output.
  for (const auto& line : log.Lines())
    if (line.level >= platform::LogLevel::Warn) ADD_FAILURE() << line.text;
}

TEST(GameFeedback, TheAdminButtonOpensThePanelFilledWithTheTuningValues) {
  GameRun run(4);
  UIController* ui = run.engine.FindObjectOfType<UIController>(true);
  ASSERT_NE(ui, nullptr);
  ui->OnClickAdmin();
  // The panel is looked up after one more frame, giving the click time to take effect.
  run.Frames(1);
  AdminPanel* panel = run.engine.FindObjectOfType<AdminPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->levelDropdown->Options().front(), "level 1");
  EXPECT_FALSE(panel->firePlayerSpeed->GetText().empty());
}

}  // namespace
}  // namespace emberfrost::testing
