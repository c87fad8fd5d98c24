// The ad manager against the local ad network: requests, waits on real time, the cool-down, the
// results of the SDK's event orders, and what a scene load does to pending requests.
#include "services/AdsManager.h"

#include "platform/runtime/Log.h"
#include "services/AnalyticsManager.h"
#include "services/ServicesFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace emberfrost;
using emberfrost::testing::SdkEngine;
using emberfrost::testing::SpinnerScreens;

namespace {

constexpr double kStartUtc = 1'900'000'000.0;

// An engine with the ad SDK, the analytics facade and the ad manager on one object, plus a wall
// clock the test sets by hand. Screen calls and ad results are recorded, so tests can check how
// often and in what order they came.
struct AdsRun : SdkEngine {
  double utc = kStartUtc;
  // The sink comes from the base class, which is built first, so it can be handed over here.
  SpinnerScreens screens{sink};
  AdsManager* manager = nullptr;
  std::vector<AdResults> results;

  explicit AdsRun(platform::AdNetworkSettings settings = DefaultAdSettings(), bool developerMode = false)
      : SdkEngine(settings) {
    // The clock reads utc at each call, so a test moves time by assigning the field. It holds the
    // address of this object, which must therefore not be copied or moved. It is set before the
    // manager is created because the first cool-down counts from kStartUtc.
    engine.SetUtcClock([this] { return utc; });
    engine.SetDeveloperMode(developerMode);
    platform::GameObject& object = engine.CreateObject("Services");
    // Lets the manager outlive a scene load, which the scene load test depends on.
    engine.KeepAcrossLoads(object);
    object.AddComponent<Ostrel::Tracking::AnalyticsManager>();
    manager = &object.AddComponent<AdsManager>();
    manager->SetUIController(&screens);
    Frames(1);  // first frame: the SDK is started, the interstitial and the banner load
  }
  // Appends each answer instead of keeping the last, so a callback called twice shows up as two
  // entries. The delegate points at this object and must not be called after it is gone.
  AdDelegate Record() {
    return [this](AdResults result) { results.push_back(result); };
  }
  // Static, so that the settings can be made before the run they are passed to.
  static platform::AdNetworkSettings NoFill() {
    platform::AdNetworkSettings s = DefaultAdSettings();
    s.fill = false;
    s.reportNoFill = false;  // loads never answer: requests wait for their time-out
    return s;
  }
};

}  // namespace

TEST(AdsManager, StartsTheSdkWithTheBannerAtTheBottomAndAnInterstitialLoading) {
  AdsRun run;
  EXPECT_EQ(run.manager->GetEngine().GetService<AdsManager>(), run.manager);
  EXPECT_TRUE(run.ads->IsInitialized());
  EXPECT_EQ(run.ads->InterstitialLoadRequests(), 1);
  EXPECT_TRUE(run.ads->IsInterstitialReady());
  run.Frames(1);
  EXPECT_TRUE(run.ads->Overlay().bannerVisible);
  EXPECT_EQ(run.ads->BannerSize(), "BANNER");
  EXPECT_EQ(run.ads->BannerPlacement(), platform::BannerPosition::Bottom);
}

TEST(AdsManager, AnAvailableRewardedVideoIsShownInsideTheRequestAndTheSpinnerWaitsForOpened) {
  AdsRun run;
  ASSERT_TRUE(run.ads->IsRewardedVideoAvailable());
  run.manager->ShowRewarded("BonusGold", run.Record());
  // No frame has run since the request, so the show can only have happened inside the call.
  EXPECT_EQ(run.ads->ShowCalls(), 1) << "shown within the request call";
  EXPECT_TRUE(run.manager->adShowed);
  EXPECT_TRUE(run.screens.spinner);
  // The show stamps the wall clock, and the interstitial cool-down is measured from that stamp.
  EXPECT_DOUBLE_EQ(run.manager->_lastTime, kStartUtc);
  run.Frames(1);  // opened, started
  EXPECT_FALSE(run.screens.spinner);
  EXPECT_TRUE(run.results.empty()) << "the reward waits for the SDK's events";
}

TEST(AdsManager, ARewardedClickIsReportedBeforeTheSpinnerShows) {
  AdsRun run;
  const size_t before = run.sink->Rows().size();
  run.manager->ShowRewarded("SkipLevel", run.Record());
  ASSERT_FALSE(run.screens.rowsAtCall.empty());
  // The screen double notes how many rows the sink held at each call. Two more than before at the
  // first call means both reports were already written when the spinner was asked for.
  EXPECT_EQ(run.screens.rowsAtCall.front(), before + 2) << "design and user-acquisition events come first";
  const auto design = run.Rows("analytics", "design");
  ASSERT_EQ(design.size(), 1u);
  EXPECT_EQ(design[0]["eventId"], "RewardedClick:SkipLevel");
}

// Nothing ever available: the wait is real time (the game clock is stopped here), 5 s on a device and
// 1 s inside the editor, where a rewarded video is answered Success.
TEST(AdsManager, ARewardedVideoThatNeverComesTimesOutOnRealTime) {
  struct Case {
    bool developerMode;
    double timeout;
    AdResults result;
  };
  for (const Case& c : {Case{false, 5.0, AdResults::Fail}, Case{true, 1.0, AdResults::Success}}) {
    SCOPED_TRACE(c.developerMode ? "developer mode" : "device");
    AdsRun run(AdsRun::NoFill(), c.developerMode);
    // Stops game time, so a wait counted in scaled time would never end and the checks below would
    // fail.
    run.engine.SetTimeScale(0.0f);
    // Read before the request, so that the time-out's own load shows as exactly one more.
    const int loads = run.ads->InterstitialLoadRequests();
    platform::LogCapture log;
    run.manager->ShowRewarded("SkinUnlock", run.Record());
    // Checks both sides of the limit: 4.9 s and then 5.1 s on a device, 0.9 s and then 1.1 s in
    // developer mode.
    run.RealSeconds(c.timeout - 0.1);
    EXPECT_TRUE(run.results.empty());
    EXPECT_TRUE(run.screens.spinner);
    run.RealSeconds(0.2);
    EXPECT_EQ(run.results, std::vector<AdResults>{c.result});
    EXPECT_EQ(log.Count("Could not load an ad!"), 1);
    EXPECT_EQ(run.ads->InterstitialLoadRequests(), loads + 1) << "a rewarded time-out requests an interstitial";
    EXPECT_FALSE(run.screens.spinner);
    // The slot is emptied along with the answer, so a late event cannot answer the same request
    // again.
    EXPECT_FALSE(run.manager->rewardedFinishedCallback);
  }
}

TEST(AdsManager, ATimeOutOfZeroOrBelowChecksOnceAndResolvesOnTheNextFrame) {
  for (float timeout : {0.0f, -3.0f}) {
    SCOPED_TRACE(timeout);
    AdsRun run(AdsRun::NoFill());
    run.manager->_timeoutSecondsRewardedVideo = timeout;
    run.manager->ShowRewarded("TrailUnlock", run.Record());
    EXPECT_TRUE(run.results.empty()) << "the first check found nothing";
    // Available from now on: a second check would show it.
    run.ads->Settings().fill = true;
    // Updates the network alone, without an engine frame, so the video becomes available before
    // the manager gets its next turn.
    run.ads->OnFrameUpdate(0.0f);
    ASSERT_TRUE(run.ads->IsRewardedVideoAvailable());
    run.Frames(1);
    EXPECT_EQ(run.results, std::vector<AdResults>{AdResults::Fail});
    // No show although a video was ready: the wait ended on its time-out without looking again.
    EXPECT_EQ(run.ads->ShowCalls(), 0);
  }
}

TEST(AdsManager, AnInterstitialInsideTheCoolDownIsAbortedAtOnceAndShowsNothing) {
  AdsRun run;
  // The first cool-down runs from the start of the manager, not from a first show, and lasts 30 s:
  // 29.9 s is still inside it.
  run.utc = kStartUtc + 29.9;
  run.manager->ShowInterstitial(run.Record());
  EXPECT_EQ(run.results, std::vector<AdResults>{AdResults::Aborted}) << "before ShowInterstitial returns";
  EXPECT_TRUE(run.screens.calls.empty());
  EXPECT_FALSE(run.manager->interstitialFinishedCallback);
  EXPECT_EQ(run.ads->ShowCalls(), 0);
  run.manager->ShowInterstitial(nullptr);  // no callback is needed

  // A rewarded video has no cool-down, and its show restarts the interstitials' one.
  run.manager->ShowRewarded("StartWithBoost", nullptr);
  // Shown at 29.9 s, so interstitials are now refused until 59.9 s.
  EXPECT_EQ(run.ads->ShowCalls(), 1);
  run.utc = kStartUtc + 59.8;
  run.manager->ShowInterstitial(run.Record());
  // Two results after three interstitial requests, as the one without a callback recorded nothing.
  EXPECT_EQ(run.results.size(), 2u);
  EXPECT_EQ(run.results.back(), AdResults::Aborted);

  // 30.1 s after the rewarded show, so the request is accepted: no new result yet, and the spinner
  // is on.
  run.utc = kStartUtc + 60.0;
  run.manager->ShowInterstitial(run.Record());
  EXPECT_EQ(run.results.size(), 2u);
  EXPECT_TRUE(run.screens.spinner);
}

TEST(AdsManager, AClockMovedBackwardsKeepsInterstitialsRefusedUntilTheCoolDownHasPassed) {
  AdsRun run;
  run.utc = kStartUtc + 40.0;
  run.manager->ShowInterstitial(run.Record());  // shown: the cool-down starts again from here
  run.Frames(1);
  ASSERT_EQ(run.results, std::vector<AdResults>{AdResults::Success});
  run.results.clear();
  // Measured from the show at +40 s, these are -3640 s, 0 s and 29.5 s. All are less than 30 s,
  // and a negative difference must not count as a long wait.
  for (double at : {kStartUtc - 3600.0, kStartUtc + 40.0, kStartUtc + 69.5}) {
    run.utc = at;
    run.manager->ShowInterstitial(run.Record());
  }
  EXPECT_EQ(run.results, std::vector<AdResults>(3, AdResults::Aborted));
  // Exactly 30 s after the show: the limit itself is accepted, so no fourth Aborted comes and the
  // callback is pending.
  run.utc = kStartUtc + 70.0;
  run.manager->ShowInterstitial(run.Record());
  EXPECT_EQ(run.results.size(), 3u);
  EXPECT_TRUE(run.manager->interstitialFinishedCallback);
}

// Whichever resolving event comes first while a rewarded callback is pending decides the result.
TEST(AdsManager, TheFirstResolvingRewardedEventDecides) {
  struct Case {
    std::vector<std::string> events;
    AdResults result;
  };
  const std::vector<Case> cases = {
      {{"ended", "rewarded", "closed"}, AdResults::Fail},
      {{"rewarded", "ended", "closed"}, AdResults::Success},
      {{"opened", "started", "closed", "rewarded"}, AdResults::Fail},
      {{"showFailed", "rewarded"}, AdResults::Fail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.events));
    AdsRun run(AdsRun::NoFill());
    run.manager->ShowRewarded("BonusGold", run.Record());
    std::map<std::string, std::function<void()>> raise = {
        {"opened", [&] { run.ads->onRewardedVideoAdOpened.Raise(); }},
        {"started", [&] { run.ads->onRewardedVideoAdStarted.Raise(); }},
        {"ended", [&] { run.ads->onRewardedVideoAdEnded.Raise(); }},
        {"rewarded",
         [&] {
           run.ads->onRewardedVideoAdRewarded.Raise(platform::AdPlacement{"Gold", 3});
         }},
        {"closed", [&] { run.ads->onRewardedVideoAdClosed.Raise(); }},
        {"showFailed",
         [&] {
           run.ads->onRewardedVideoAdShowFailed.Raise(platform::AdError{1, "no"});
         }},
    };
    for (const std::string& e : c.events) raise.at(e)();
    EXPECT_EQ(run.results, std::vector<AdResults>{c.result});
    run.RealSeconds(6.0);  // the wait's own time-out finds the slot empty
    EXPECT_EQ(run.results.size(), 1u);
  }
}

TEST(AdsManager, AnInterstitialThatShowsAndClosesSucceedsOnceAndLoadsTheNext) {
  AdsRun run;
  run.utc = kStartUtc + 31.0;
  run.manager->ShowInterstitial(run.Record());
  EXPECT_EQ(run.ads->ShowCalls(), 1);
  run.Frames(1);  // opened, show succeeded
  // Success comes with the show, while the ad is still open, and not with its closing.
  EXPECT_EQ(run.results, std::vector<AdResults>{AdResults::Success});
  EXPECT_FALSE(run.screens.spinner);
  // Read after the show, so the one extra load counted below belongs to the closing.
  const int loads = run.ads->InterstitialLoadRequests();
  // The overlay can be closed only after the interstitial's own length has passed, so the test
  // waits slightly longer.
  run.RealSeconds(run.ads->Settings().interstitialSeconds + 0.1);
  ASSERT_TRUE(run.ads->Overlay().canClose);
  run.ads->Close();
  run.Frames(1);
  EXPECT_EQ(run.results.size(), 1u);
  EXPECT_EQ(run.ads->InterstitialLoadRequests(), loads + 1);
}

TEST(AdsManager, ALoadFailureWhileWaitingFailsTheRequestButAReadyInterstitialIsStillShown) {
  AdsRun run(AdsRun::NoFill());
  run.utc = kStartUtc + 31.0;
  run.manager->ShowInterstitial(run.Record());
  run.Frames(10);
  // Ten frames without an answer from the network leave the request waiting, well within its 5 s.
  ASSERT_TRUE(run.results.empty());
  // Raised by hand, since loads in this run do not answer. The failure resolves the callback at
  // once but does not stop the wait, which is why an ad can still be shown below.
  run.ads->onInterstitialAdLoadFailed.Raise(platform::AdError{509, "No fill"});
  EXPECT_EQ(run.results, std::vector<AdResults>{AdResults::Fail});
  EXPECT_FALSE(run.screens.spinner);
  run.ads->Settings().fill = true;  // the load that was under way now answers
  run.Frames(2);
  EXPECT_EQ(run.ads->ShowCalls(), 1) << "the wait goes on polling within its time-out";
  run.Frames(1);
  EXPECT_EQ(run.results.size(), 1u) << "its show finds no pending callback";
}

TEST(AdsManager, AfterATimeOutLaterInterstitialEventsFindNoCallback) {
  AdsRun run(AdsRun::NoFill());
  run.utc = kStartUtc + 31.0;
  run.manager->ShowInterstitial(run.Record());
  run.RealSeconds(5.1);
  ASSERT_EQ(run.results, std::vector<AdResults>{AdResults::Fail});
  // These three would each matter to a pending request; after the time-out the slot is empty and
  // none may add a result.
  run.ads->onInterstitialAdShowSucceeded.Raise();
  run.ads->onInterstitialAdClosed.Raise();
  run.ads->onInterstitialAdShowFailed.Raise(platform::AdError{1, "late"});
  EXPECT_EQ(run.results.size(), 1u);
}

TEST(AdsManager, ASecondRewardedRequestDropsTheFirstCallback) {
  AdsRun run(AdsRun::NoFill());
  std::vector<AdResults> first;
  run.manager->ShowRewarded("BonusGold", [&first](AdResults r) { first.push_back(r); });
  // There is one rewarded slot, so this replaces the first callback, which gets no answer at all,
  // not even Aborted.
  run.manager->ShowRewarded("SkinUnlock", run.Record());
  run.ads->onRewardedVideoAdRewarded.Raise(platform::AdPlacement{});
  // Long enough for the waits of both requests to run out; neither may answer again after the
  // reward.
  run.RealSeconds(6.0);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(run.results, std::vector<AdResults>{AdResults::Success});
}

// A time-out while another request's ad was handed to the SDK: spinner off, callback kept for its events.
TEST(AdsManager, ATimeOutAfterAnotherRequestShowedKeepsTheCallbackPending) {
  platform::AdNetworkSettings settings = AdsRun::DefaultAdSettings();
  // Unlike in NoFill, an empty load is still reported here, so the first interstitial load ends in
  // failure instead of staying open.
  settings.fill = false;  // the first interstitial load fails; the rewarded video keeps loading
  AdsRun run(settings);
  ASSERT_FALSE(run.ads->IsInterstitialReady());
  run.utc = kStartUtc + 31.0;
  // Nothing is ready, so this request starts to wait with its callback stored.
  run.manager->ShowInterstitial(run.Record());
  run.ads->Settings().fill = true;
  run.Frames(1);
  ASSERT_TRUE(run.ads->IsRewardedVideoAvailable());
  run.manager->ShowRewarded("BonusGold", nullptr);  // shown at once: adShowed is shared by both kinds
  ASSERT_TRUE(run.manager->adShowed);
  // The interstitial's wait runs out while adShowed is true because of the rewarded video. It
  // therefore hides the spinner but neither answers Fail nor clears the callback.
  run.RealSeconds(5.1);
  EXPECT_TRUE(run.results.empty());
  EXPECT_TRUE(run.manager->interstitialFinishedCallback);
  EXPECT_FALSE(run.screens.spinner);
}

TEST(AdsManager, EveryHandlerLogsItsTextToTheLetter) {
  AdsRun run;
  platform::LogCapture log;
  platform::AdNetwork& a = *run.ads;
  const platform::AdPlacement placement{"Gold", 3};
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { a.onRewardedVideoAvailabilityChanged.Raise(true); },
       "I got RewardedVideoAvailabilityChangedEvent, value = True"},
      {[&] { a.onRewardedVideoAvailabilityChanged.Raise(false); },
       "I got RewardedVideoAvailabilityChangedEvent, value = False"},
      {[&] { a.onRewardedVideoAdOpened.Raise(); }, "I got RewardedVideoAdOpenedEvent"},
      {[&] { a.onRewardedVideoAdStarted.Raise(); }, "I got RewardedVideoAdStartedEvent"},
      {[&] { a.onRewardedVideoAdEnded.Raise(); }, "I got RewardedVideoAdEndedEvent"},
      {[&] { a.onRewardedVideoAdRewarded.Raise(placement); },
       "I got RewardedVideoAdRewardedEvent, amount = 3 name = Gold"},
      {[&] { a.onRewardedVideoAdClosed.Raise(); }, "I got RewardedVideoAdClosedEvent"},
      {[&] {
         a.onRewardedVideoAdShowFailed.Raise({7, "x y"});
       },
       "I got RewardedVideoAdShowFailedEvent, code :  7, description : x y"},
      {[&] { a.onRewardedVideoAdClicked.Raise(placement); }, "I got RewardedVideoAdClickedEvent, name = Gold"},
      {[&] { a.onInterstitialAdReady.Raise(); }, "I got InterstitialAdReadyEvent"},
      {[&] {
         a.onInterstitialAdLoadFailed.Raise({-3, "none"});
       },
       "I got InterstitialAdLoadFailedEvent, code: -3, description : none"},
      {[&] { a.onInterstitialAdShowSucceeded.Raise(); }, "I got InterstitialAdShowSucceededEvent"},
      {[&] {
         a.onInterstitialAdShowFailed.Raise({4, ""});
       },
       "I got InterstitialAdShowFailedEvent, code :  4, description : "},
      {[&] { a.onInterstitialAdClicked.Raise(); }, "I got InterstitialAdClickedEvent"},
      {[&] { a.onInterstitialAdOpened.Raise(); }, "I got InterstitialAdOpenedEvent"},
      {[&] { a.onInterstitialAdClosed.Raise(); }, "I got InterstitialAdClosedEvent"},
  };
  for (const auto& [raise, text] : cases) {
    log.Clear();
    raise();
    ASSERT_EQ(log.Lines().size(), 1u) << text;
    EXPECT_EQ(log.Lines()[0].text, "[Ads] " + text);
    EXPECT_EQ(log.Lines()[0].level, platform::LogLevel::Debug);
  }
}

TEST(AdsManager, ThePauseStateIsPassedToTheSdk) {
  AdsRun run;
  run.engine.SetPaused(true);
  EXPECT_TRUE(run.ads->IsPaused());
  run.engine.SetPaused(false);
  EXPECT_FALSE(run.ads->IsPaused());
}

// A restart while "SkipLevel" waits: the old scene's callback and screen controller are never called.
TEST(AdsManager, ASceneLoadDropsPendingCallbacksAndTheScreenController) {
  AdsRun run(AdsRun::NoFill());
  run.engine.RegisterScene("Game", [](platform::Engine&) {});
  run.manager->ShowRewarded("SkipLevel", run.Record());
  run.utc = kStartUtc + 31.0;
  run.manager->ShowInterstitial(run.Record());
  // Both requests have already made their spinner calls, so any growth after this point would be a
  // call to the old scene's screens.
  const size_t spinnerCalls = run.screens.calls.size();
  run.engine.LoadScene("Game");
  run.Frames(1);
  // The manager itself survives the load; only what it held from the old scene is dropped.
  EXPECT_EQ(run.manager->uiController, nullptr);
  EXPECT_FALSE(run.manager->rewardedFinishedCallback);
  EXPECT_FALSE(run.manager->interstitialFinishedCallback);
  run.ads->onRewardedVideoAdRewarded.Raise(platform::AdPlacement{});
  run.ads->onInterstitialAdLoadFailed.Raise(platform::AdError{});
  // Runs past the 5 s of both waits, so a wait that had outlived the scene would show itself here.
  run.RealSeconds(6.0);
  EXPECT_TRUE(run.results.empty());
  EXPECT_EQ(run.screens.calls.size(), spinnerCalls);

  // The next level hands its screen controller over and asks again.
  SpinnerScreens next;
  run.manager->SetUIController(&next);
  run.manager->ShowRewarded("SkipLevel", run.Record());
  EXPECT_TRUE(next.spinner);
  run.ads->onRewardedVideoAdRewarded.Raise(platform::AdPlacement{});
  // Holds one entry only, which also shows that the dropped request was never answered late.
  EXPECT_EQ(run.results, std::vector<AdResults>{AdResults::Success});
}

TEST(AdsManager, WithoutAnAdNetworkEveryRequestStillEndsInAResult) {
  // A plain engine instead of the fixture, so no ad SDK is there to answer.
  platform::Engine engine;
  SpinnerScreens screens;
  auto& manager = engine.CreateObject("Services").AddComponent<AdsManager>();
  manager.SetUIController(&screens);
  std::vector<AdResults> results;
  manager.ShowRewarded("BonusGold", [&results](AdResults r) { results.push_back(r); });
  // 320 frames of 1/60 s are about 5.3 s, just past the 5 s time-out.
  for (int i = 0; i < 320; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_EQ(results, std::vector<AdResults>{AdResults::Fail});
  EXPECT_FALSE(screens.spinner);
}
