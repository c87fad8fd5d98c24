// What a played level leaves in the events file: the boosted-start offer's rewarded click, the level's
// start with its side, and its outcome with side (and reason, when lost), for both SDKs; and the events
// subcommand printing them after a run of the program.
#include "app/App.h"
#include "app/EngineSetup.h"
#include "app/EventsCommand.h"
#include "match/GameController.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/EventSink.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RectTransform.h"
#include "support/ProgramRun.h"
#include "cosmetics/SkinProgressPanel.h"
#include "ui/MenuPanel.h"
#include "ui/ResultPanels.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace emberfrost;
using nlohmann::json;
using platform::testing::TempDir;

namespace {

// Plays level 5 to its outcome twice, once in the test's own process and once through the program,
// and checks the rows left in the data folder. Both read the rows back through the events command,
// one JSON object per line in file order. Fields narrows them to one SDK and kind, and
// ExpectOutcome holds the two SDKs' reports against each other. Winning or losing both pass, as
// long as the reports agree.
const std::filesystem::path kContent = std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content";

std::vector<json> Events(const std::filesystem::path& dataDir) {
  app::Options options;
  options.dataDir = dataDir.string();
  options.json = true;
  std::ostringstream out, err;
  // EXPECT does not stop the function, so a failed command is recorded and whatever it printed is
  // still parsed.
  EXPECT_EQ(app::RunEvents(options, out, err), 0) << err.str();
  std::vector<json> events;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) events.push_back(json::parse(line));
  return events;
}

// The events of one SDK and kind, as their fields.
std::vector<json> Fields(const std::vector<json>& events, const std::string& sdk, const std::string& kind) {
  std::vector<json> out;
  // File order is kept, which lets callers index the result. Every row needs both keys, since
  // operator[] on a const json object must not be given a missing one.
  for (const json& e : events)
    if (e["sdk"] == sdk && e["kind"] == kind) out.push_back(e["fields"]);
  return out;
}

// The outcome's reports: complete with the side, or fail with the side and a lose reason.
void ExpectOutcome(const std::vector<json>& events, const std::string& level, const std::string& side) {
  const auto progressions = Fields(events, "analytics", "progression");
  ASSERT_EQ(progressions.size(), 2u);
  EXPECT_EQ(progressions[0], (json{{"status", "start"},
                                   {"statusCode", 1},
                                   {"progression01", level},
                                   {"progression02", side},
                                   {"progression03", ""}}));
  const json& outcome = progressions[1];
  EXPECT_EQ(outcome["progression01"], level);
  EXPECT_EQ(outcome["progression02"], side);
  const auto ua = Fields(events, "user-acquisition", "event");
  json uaOutcome;
  for (const json& e : ua)
    if (e["name"] == level && e["dimension1"] != "start") uaOutcome = e;
  if (outcome["status"] == "complete") {
    EXPECT_EQ(outcome["progression03"], "");
    EXPECT_EQ(uaOutcome, (json{{"name", level}, {"dimension1", "complete"}, {"dimension2", side}, {"dimension3", ""}}));
  } else {
    ASSERT_EQ(outcome["status"], "fail");
    const std::string reason = outcome["progression03"];
    EXPECT_TRUE(reason == "Frozen" || reason == "Timeout" || reason == "AllLit") << reason;
    EXPECT_EQ(uaOutcome, (json{{"name", level}, {"dimension1", "fail"}, {"dimension2", side}, {"dimension3", reason}}));
  }
}

}  // namespace

TEST(ReportedEvents, APlayedLevelLeavesItsOfferItsStartAndItsOutcome) {
  TempDir data;
  bool boosted = false;
  {
    platform::Engine engine;
    app::Options options;
    options.headless = true;
    options.dataDir = data.Path().string();
    options.contentDir = kContent.string();
    options.level = 5;
    app::InstallEngineServices(engine, options, app::HostKind::Headless);
    app::RegisterScenes(engine, options);
    engine.LoadSceneNow(app::StartupSceneName(options));
    auto frame = [&engine](const std::vector<platform::PointerEvent>& events = {}) {
      engine.GetInput().BeginFrame();
      for (const auto& e : events) engine.GetInput().PushPointer(e);
      engine.Frame(1.0 / 60.0);
    };
    auto tap = [&](platform::Component& widget) {
      platform::Canvas& canvas = *widget.Object().GetComponent<platform::RectTransform>()->RootCanvas();
      canvas.Layout();
      const glm::vec2 at =
          canvas.CanvasToWindow(widget.Object().GetComponent<platform::RectTransform>()->CanvasRect().Centre());
      frame({{platform::PointerEvent::Kind::Press, at, 0}});
      frame({{platform::PointerEvent::Kind::Release, at, 0}});
    };
    for (int i = 0; i < 60; ++i) frame();
    GameController* match = engine.FindObjectOfType<GameController>();
    UIController* ui = engine.FindObjectOfType<UIController>(true);
    ASSERT_TRUE(match && ui && ui->menuPanel && ui->menuPanel->startWithBoostButton);
    ASSERT_EQ(match->State(), GameController::MatchState::Menu);

    tap(*ui->menuPanel->startWithBoostButton);  // the offer: a rewarded video, watched to its end headless
    for (int i = 0; i < 7 * 60; ++i) frame();
    boosted = match->isInitialBoostEnabled();
    tap(*ui->menuPanel->fireButton);
    // Play to the outcome; the player goes on from the screens that follow (restart after a loss, next
    // after the skin progress), and the level ends in a fresh load of "Game".
    const uint64_t loads = engine.SceneLoadCount();
    for (int i = 0; i < 120 * 60 && engine.SceneLoadCount() == loads; ++i) {
      if (ui->failPanel && ui->failPanel->Object().ActiveInHierarchy()) ui->failPanel->OnClickRestart();
      auto* progress = dynamic_cast<SkinProgressPanel*>(ui->skinProgressPanel);
      if (progress && progress->nextButton && progress->nextButton->ActiveInHierarchy()) progress->OnClickNext();
      frame();
    }
    ASSERT_GT(engine.SceneLoadCount(), loads) << "the level came to its end";
  }
  EXPECT_TRUE(boosted) << "a watched video pays";
  const std::vector<json> events = Events(data.Path());
  EXPECT_EQ(Fields(events, "analytics", "design"),
            (std::vector<json>{json{{"eventId", "RewardedClick:StartWithBoost"}}}));
  const auto ua = Fields(events, "user-acquisition", "event");
  ASSERT_FALSE(ua.empty());
  EXPECT_EQ(ua[0], (json{{"name", "StartWithBoost"}, {"dimension1", ""}, {"dimension2", ""}, {"dimension3", ""}}));
  ExpectOutcome(events, "Level_5", "FIRE");
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[1]["kind"], "session_start");
  for (size_t i = 1; i < events.size(); ++i)
    EXPECT_EQ(events[i]["session"], events[1]["session"]) << "one session, from its start on";
}

TEST(ReportedEvents, TheEventsSubcommandShowsWhatAHeadlessRunReported) {
  TempDir dir;
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the program starts.
  const std::filesystem::path script = dir / "tap.json";
  // The ice side's button of the menu in a 540 x 960 window.
  std::ofstream(script) << R"({"screen": [540, 960], "events": [)"
                        << R"({"frame": 30, "pointer": "press", "x": 145, "y": 650},)"
                        << R"({"frame": 31, "pointer": "release", "x": 145, "y": 650}]})";
  // -1 when the shell cannot be started at all.
  auto run = [](const std::string& arguments, std::string& out) {
    const emberfrost::testing::ShellRun shell = emberfrost::testing::RunProgram(arguments);
    // Appends, so each command below gets its own string; earlier output would otherwise mix into
    // the JSON.
    out += shell.output;
    return shell.started ? shell.status : -1;
  };
  // Quoted so that a path with spaces stays one shell argument.
  const std::string data = "'" + dir.Path().string() + "'";
  std::string out;
  // The 70 seconds have to cover the whole level, since ExpectOutcome needs an outcome row. No
  // offer is taken here, only the side is tapped.
  ASSERT_EQ(run("--headless --seconds 70 --level 5 --log-level warn --data-dir " + data + " --content '" +
                    kContent.string() + "' --input '" + script.string() + "'",
                out),
            0)
      << out;
  std::string printed;
  ASSERT_EQ(run("events --json --data-dir " + data, printed), 0) << printed;
  std::vector<json> events;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) events.push_back(json::parse(line));
  ExpectOutcome(events, "Level_5", "ICE");

  std::string tail;
  ASSERT_EQ(run("events --tail 1 --data-dir " + data, tail), 0) << tail;
  // Without --json the row is printed as text. The last one belongs to user-acquisition, so that
  // SDK's report is written last.
  EXPECT_NE(tail.find("user-acquisition  event"), std::string::npos) << tail;
  // One newline means --tail 1 printed a single row and nothing else.
  EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 1);
}
