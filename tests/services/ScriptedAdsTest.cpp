// The ad manager against a second ad-mediation SDK, whose answers each test lists: the manager sees only
// the seam (IAdMediation), so whatever SDK stands behind it, the events decide the result.
#include "services/AdsManager.h"

#include "emberfrost/BuildSettings.h"
#include "services/ScriptedAdMediation.h"
#include "services/ServicesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace emberfrost;
using emberfrost::testing::ScriptedAdMediation;
using emberfrost::testing::SpinnerScreens;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct ScriptedRun {
  platform::Engine engine;
  double utc = 1'900'000'000.0;
  ScriptedAdMediation* network = nullptr;
  SpinnerScreens screens;
  AdsManager* manager = nullptr;
  std::vector<AdResults> results;

  ScriptedRun() {
    engine.SetUtcClock([this] { return utc; });
    network = &engine.AddService(std::make_unique<ScriptedAdMediation>());
    engine.AddServiceAs<platform::IAdMediation>(*network);
    engine.AddSystem(network);
    platform::GameObject& object = engine.CreateObject("Services");
    manager = &object.AddComponent<AdsManager>();
    manager->SetUIController(&screens);
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  AdDelegate Record() {
    return [this](AdResults result) { results.push_back(result); };
  }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(network->journal.begin(), network->journal.end(), call));
  }
};

}  // namespace

TEST(ScriptedAds, TheManagerStartsWhicheverSdkIsInstalled) {
  ScriptedRun run;
  EXPECT_EQ(run.network->journal,
            (std::vector<std::string>{"Init rewarded video,interstitial,offerwall,banner", "ValidateIntegration",
                                      "LoadInterstitial", "LoadBanner BANNER bottom"}));
  EXPECT_EQ(run.network->appKey, build::kAdsAppKey);
}

TEST(ScriptedAds, TheListedEventsDecideARewardedRequest) {
  struct Case {
    std::vector<std::string> events;
    std::vector<AdResults> results;
  };
  const Case cases[] = {
      {{"opened", "started", "rewarded", "ended", "closed"}, {AdResults::Success}},
      {{"opened", "started", "clicked", "rewarded", "closed"}, {AdResults::Success}},
      // An SDK that reports the reward after the close pays nothing: the close resolved the request.
      {{"opened", "closed", "rewarded"}, {AdResults::Fail}},
      {{"showFailed"}, {AdResults::Fail}},
      // No answer at all leaves the request pending: the manager waits only for availability.
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.events));
    ScriptedRun run;
    run.network->rewardedScript = c.events;
    run.manager->ShowRewarded("BonusGold", run.Record());
    EXPECT_EQ(run.Count("ShowRewardedVideo"), 1);  // available: shown inside the request
    EXPECT_TRUE(run.results.empty());              // ... and answered in a later frame
    run.Frames(2);
    EXPECT_EQ(run.results, c.results);
    EXPECT_EQ(run.screens.spinner, c.events.empty());  // without an answer the spinner stays up
  }
}

TEST(ScriptedAds, AnInterstitialSucceedsOnItsShowAndLoadsTheNextOnClose) {
  ScriptedRun run;
  run.network->interstitialScript = {"opened", "showSucceeded", "closed"};
  run.utc += 31.0;  // past the cool-down from the start
  run.manager->ShowInterstitial(run.Record());
  run.Frames(2);
  EXPECT_EQ(run.results, std::vector<AdResults>{AdResults::Success});
  EXPECT_EQ(run.Count("ShowInterstitial"), 1);
  EXPECT_EQ(run.Count("LoadInterstitial"), 2);  // at the start and after the close
  EXPECT_FALSE(run.screens.spinner);
}

TEST(ScriptedAds, AnSdkWithNothingToShowIsNeverAskedToShowAndTheWaitFails) {
  ScriptedRun run;
  run.network->rewardedAvailable = false;
  run.manager->ShowRewarded("SkipLevel", run.Record());
  run.Frames(static_cast<int>(5.0 / kFrame) + 2);  // the rewarded wait is 5 s of real time
  EXPECT_EQ(run.results, std::vector<AdResults>{AdResults::Fail});
  EXPECT_EQ(run.Count("ShowRewardedVideo"), 0);
  EXPECT_FALSE(run.screens.spinner);
}
