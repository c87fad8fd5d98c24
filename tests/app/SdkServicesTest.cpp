// The SDK stand-ins as the hosts install them: what --ads does to a rewarded request, the events
// subcommand, and the build settings' keys never appearing in what the game prints.
#include "app/App.h"
#include "app/EngineSetup.h"
#include "app/EventsCommand.h"
#include "app/SdkSetup.h"
#include "app/ServicesAssembly.h"
#include "emberfrost/BuildSettings.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/content/Content.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RectTransform.h"
#include "platform/sdk/EventSink.h"
#include "services/AdsManager.h"
#include "services/ServicesFixture.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace emberfrost;
using platform::testing::TempDir;

namespace {

const std::filesystem::path kContent = std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content";

app::Options AdsOption(std::optional<std::string> ads) {
  app::Options options;
  options.ads = std::move(ads);
  return options;
}

// Runs the executable with `arguments`; returns its exit status, with stdout and stderr in `output`.
int RunGame(const std::string& arguments, std::string& output) {
  const emberfrost::testing::ShellRun run = emberfrost::testing::RunProgram(arguments);
  output += run.output;
  return run.ExitCode();
}

}  // namespace

TEST(SdkServices, TheAdsOptionSetsWhatTheAdNetworkDoes) {
  using app::HostKind;
  EXPECT_EQ(app::AdNetworkSettingsFor(AdsOption({}), HostKind::Window).viewer, platform::AdViewer::Player);
  EXPECT_EQ(app::AdNetworkSettingsFor(AdsOption({}), HostKind::Headless).viewer, platform::AdViewer::WatchToEnd);
  for (HostKind host : {HostKind::Window, HostKind::Headless}) {
    const auto watch = app::AdNetworkSettingsFor(AdsOption("watch"), host);
    EXPECT_TRUE(watch.fill && !watch.showFails && watch.viewer == platform::AdViewer::WatchToEnd);
    const auto skip = app::AdNetworkSettingsFor(AdsOption("skip"), host);
    EXPECT_TRUE(skip.fill && !skip.showFails && skip.viewer == platform::AdViewer::CloseEarly);
    EXPECT_FALSE(app::AdNetworkSettingsFor(AdsOption("nofill"), host).fill);
    EXPECT_TRUE(app::AdNetworkSettingsFor(AdsOption("error"), host).showFails);
  }
}

// A rewarded request end to end: only a video watched to its end pays.
TEST(SdkServices, ARewardedRequestSucceedsOnlyWhenTheVideoWasWatched) {
  struct Case {
    const char* ads;
    AdResults result;
  };
  for (const Case& c : {Case{"watch", AdResults::Success}, Case{"skip", AdResults::Fail},
                        Case{"nofill", AdResults::Fail}, Case{"error", AdResults::Fail}}) {
    SCOPED_TRACE(c.ads);
    emberfrost::testing::SdkEngine run(app::AdNetworkSettingsFor(AdsOption(c.ads), app::HostKind::Headless));
    auto& manager = run.engine.CreateObject("Services").AddComponent<AdsManager>();
    run.RealSeconds(1.0);  // started, the first video loaded
    std::vector<AdResults> results;
    manager.ShowRewarded("BonusGold", [&results](AdResults r) { results.push_back(r); });
    run.RealSeconds(12.0);
    EXPECT_EQ(results, std::vector<AdResults>{c.result});
  }
}

TEST(SdkServices, TheEventsCommandPrintsWhatTheGameReported) {
  TempDir data;
  {
    auto sink = platform::EventSink::Open(data / platform::EventSink::kFileName, [] { return 1798761603.25; });
    sink->SetSession("0123456789abcdef0123456789abcdef");
    sink->Write("analytics", "progression",
                {{"status", std::string("start")}, {"progression01", std::string("Level_1")}});
    sink->Write("user-acquisition", "event", {{"name", std::string("Level_1")}});
    sink->Write("analytics", "design", {{"eventId", std::string("RewardedClick:SkipLevel")}});
  }
  app::Options options;
  options.dataDir = data.Path().string();
  options.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(app::RunEvents(options, out, err), 0) << err.str();
  std::istringstream lines(out.str());
  std::vector<nlohmann::json> objects;
  for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]["sdk"], "analytics");
  EXPECT_EQ(objects[0]["kind"], "progression");
  EXPECT_EQ(objects[0]["time"], "2027-01-01T00:00:03.250Z");
  EXPECT_EQ(objects[0]["session"], "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(objects[0]["fields"]["progression01"], "Level_1");
  EXPECT_EQ(objects[2]["fields"]["eventId"], "RewardedClick:SkipLevel");

  options.tail = 1;
  options.json = false;
  std::ostringstream tail;
  ASSERT_EQ(app::RunEvents(options, tail, err), 0);
  EXPECT_EQ(tail.str(),
            "2027-01-01T00:00:03.250Z  01234567  analytics         design          "
            "{\"eventId\":\"RewardedClick:SkipLevel\"}\n");

  TempDir empty;
  options.dataDir = empty.Path().string();
  std::ostringstream none, why;
  EXPECT_EQ(app::RunEvents(options, none, why), 1);
  EXPECT_TRUE(none.str().empty());
  EXPECT_NE(why.str().find("there is no events file at " + (empty / "events.db").string()), std::string::npos)
      << why.str();
}

TEST(SdkServices, AStartedGameWritesItsSessionAndTheSdkStartsToTheEventsFile) {
  TempDir data;
  {
    platform::Engine engine;
    app::Options options;
    options.headless = true;
    options.dataDir = data.Path().string();
    options.contentDir = kContent.string();
    app::InstallEngineServices(engine, options, app::HostKind::Headless);
    app::RegisterScenes(engine, options);
    engine.LoadSceneNow(app::StartupSceneName(options));
    for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60.0);
    ASSERT_NE(engine.GetService<AdsManager>(), nullptr);
    EXPECT_TRUE(engine.GetService<AdsManager>()->Object().IsKept());
    EXPECT_TRUE(engine.GetService<platform::AdNetwork>()->IsInitialized());
  }
  std::vector<platform::EventRow> rows;
  std::string error;
  ASSERT_TRUE(platform::EventSink::ReadFile(data / "events.db", std::nullopt, rows, error)) << error;
  std::vector<std::string> kinds;
  for (const auto& row : rows) kinds.push_back(row.sdk + " " + row.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"analytics initialize", "analytics session_start",
                                             "user-acquisition initialize", "user-acquisition tracking_id"}));
  EXPECT_TRUE(std::filesystem::exists(data / "device-id"));
}

// The three keys are build settings: a verbose run prints none of them.
TEST(SdkServices, AVerboseRunPrintsNoneOfTheKeys) {
  TempDir data;
  std::string output;
  const std::string arguments =
      "--headless --seconds 40 --log-level debug --autoplay --data-dir " + data.Path().string();
  ASSERT_EQ(RunGame(arguments, output), 0) << output;
  ASSERT_NE(output.find("[Ads] I got InterstitialAdReadyEvent"), std::string::npos) << "the ad network was started";
  ASSERT_EQ(RunGame("events --data-dir " + data.Path().string(), output), 0) << output;
  for (const char* key : {build::kAdsAppKey, build::kAttributionDevKey, build::kUserAcquisitionApiToken}) {
    if (std::string_view(key).empty()) continue;  // no token is configured
    EXPECT_EQ(output.find(key), std::string::npos) << "the output holds a key";
  }
}

// In the window the player operates the overlay: a skipped video earns nothing, a watched one pays
// (when the countdown ends, before the player closes it).
TEST(SdkServices, InTheWindowTheRewardArrivesOnlyWhenTheVideoWasWatched) {
  emberfrost::testing::SdkEngine run(app::AdNetworkSettingsFor(AdsOption({}), app::HostKind::Window));
  auto& manager = run.engine.CreateObject("Services").AddComponent<AdsManager>();
  run.RealSeconds(1.0);
  platform::AdOverlay* overlay = run.ads->OverlayWidgets();
  ASSERT_NE(overlay, nullptr);
  auto tap = [&run](platform::Component& widget) {
    const glm::vec2 at = widget.Object().GetComponent<platform::RectTransform>()->WindowRect().Centre();
    for (auto kind : {platform::PointerEvent::Kind::Press, platform::PointerEvent::Kind::Release}) {
      run.engine.GetInput().BeginFrame();
      run.engine.GetInput().PushPointer({kind, at, 1});
      run.engine.Frame(1.0 / 60.0);
    }
    run.engine.GetInput().BeginFrame();
  };
  std::vector<AdResults> results;
  auto record = [&results](AdResults r) { results.push_back(r); };

  manager.ShowRewarded("SkinUnlock", record);
  run.RealSeconds(1.0);
  ASSERT_TRUE(overlay->Screen().ActiveInHierarchy());
  tap(overlay->SkipButton());
  run.RealSeconds(0.1);
  EXPECT_EQ(results, std::vector<AdResults>{AdResults::Fail});

  run.RealSeconds(1.0);  // the next video loads
  manager.ShowRewarded("SkinUnlock", record);
  run.RealSeconds(60.0);  // nobody closes it: it stays up, paid once its countdown ran out
  EXPECT_TRUE(overlay->Screen().ActiveInHierarchy());
  EXPECT_EQ(results, (std::vector<AdResults>{AdResults::Fail, AdResults::Success}));
  tap(overlay->CloseButton());
  run.RealSeconds(0.1);
  EXPECT_FALSE(overlay->Screen().ActiveInHierarchy());
  EXPECT_EQ(results.size(), 2u);
}

// The device id is kept per data directory; making it must not take draws from the run's random source,
// or a run that makes it would differ from one that reads it.
TEST(SdkServices, MakingTheDeviceIdLeavesTheRunsRandomSourceAlone) {
  TempDir data;
  std::vector<uint64_t> next;
  for (int run = 0; run < 2; ++run) {
    platform::Engine engine(42);
    app::Options options;
    options.headless = true;
    options.dataDir = data.Path().string();
    options.contentDir = kContent.string();
    app::InstallEngineServices(engine, options, app::HostKind::Headless);
    app::RegisterScenes(engine, options);
    engine.LoadSceneNow(app::StartupSceneName(options));
    next.push_back(engine.GetRandom().NextBits());
  }
  EXPECT_EQ(next[0], next[1]);
}

// Every run reports a session of its own: the id comes neither from the run's random source (seeded
// alike in every run without --seed, and in every replay) nor takes draws from it.
TEST(SdkServices, EveryRunStartsAnAnalyticsSessionOfItsOwnWithoutDrawingFromTheGamesSource) {
  std::vector<std::string> sessions;
  for (int run = 0; run < 2; ++run) {
    TempDir data;
    platform::Engine engine(1);
    app::Options options;
    options.dataDir = data.Path().string();
    app::InstallSdkServices(engine, options, app::HostKind::Headless);
    auto* sdk = engine.GetService<platform::AnalyticsSdk>();
    ASSERT_NE(sdk, nullptr);
    sdk->Initialize();
    sdk->StartSession();
    sessions.push_back(sdk->SessionId());
    EXPECT_EQ(sessions.back().size(), 32u);
    platform::Engine untouched(1);
    EXPECT_EQ(engine.GetRandom().NextBits(), untouched.GetRandom().NextBits())
        << "the session drew from the game's source";
  }
  EXPECT_NE(sessions[0], sessions[1]);
}

// The ad waits of the start-up scene may be below zero: they are taken, and count as zero when used.
TEST(SdkServices, NegativeAdWaitsInTheStartupSceneAreTakenAsWritten) {
  TempDir content;
  std::filesystem::create_directories(content / "scenes");
  std::ofstream(content / "scenes/startup.json")
      << R"({"AdsManager": {"_timeoutSecondsRewardedVideo": -2, "_timeoutSecondsInterstitial": -0.5, "_timeSecondsInEditor": -1}})";
  emberfrost::testing::SdkEngine run;
  run.engine.AddService(std::make_unique<platform::Content>(content.Path().string()));
  platform::GameObject& kept = run.engine.CreateObject("Services");
  ASSERT_NO_THROW(app::AddServiceComponents(kept));
  AdsManager* ads = kept.GetComponent<AdsManager>();
  ASSERT_NE(ads, nullptr);
  EXPECT_FLOAT_EQ(ads->_timeoutSecondsRewardedVideo, -2.0f);
  EXPECT_FLOAT_EQ(ads->_timeoutSecondsInterstitial, -0.5f);
  EXPECT_FLOAT_EQ(ads->_timeSecondsInEditor, -1.0f);
}
