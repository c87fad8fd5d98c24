// The local ad network: its event sequences, fill and failure settings, the overlay's buttons, the
// banner and the pause.
#include "platform/sdk/AdNetwork.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Network {
  Engine engine;
  AdNetwork ads;
  std::vector<std::string> events;

  explicit Network(AdNetworkSettings settings) : ads(engine, settings) {
    engine.AddSystem(&ads);
    ads.onRewardedVideoAdOpened.Subscribe([this] { events.push_back("opened"); });
    ads.onRewardedVideoAdStarted.Subscribe([this] { events.push_back("started"); });
    ads.onRewardedVideoAdRewarded.Subscribe(
        [this](AdPlacement p) { events.push_back("rewarded " + p.rewardName + " " + std::to_string(p.rewardAmount)); });
    ads.onRewardedVideoAdEnded.Subscribe([this] { events.push_back("ended"); });
    ads.onRewardedVideoAdClosed.Subscribe([this] { events.push_back("closed"); });
    ads.onRewardedVideoAdShowFailed.Subscribe(
        [this](AdError e) { events.push_back("show failed " + std::to_string(e.code)); });
    ads.onRewardedVideoAdClicked.Subscribe([this](AdPlacement) { events.push_back("clicked"); });
    ads.onRewardedVideoAvailabilityChanged.Subscribe(
        [this](bool v) { events.push_back(v ? "available" : "unavailable"); });
    ads.onInterstitialAdReady.Subscribe([this] { events.push_back("i.ready"); });
    ads.onInterstitialAdLoadFailed.Subscribe([this](AdError e) { events.push_back("i.load failed " + e.description); });
    ads.onInterstitialAdOpened.Subscribe([this] { events.push_back("i.opened"); });
    ads.onInterstitialAdShowSucceeded.Subscribe([this] { events.push_back("i.show succeeded"); });
    ads.onInterstitialAdShowFailed.Subscribe([this](AdError e) { events.push_back("i.show failed " + e.description); });
    ads.onInterstitialAdClicked.Subscribe([this] { events.push_back("i.clicked"); });
    ads.onInterstitialAdClosed.Subscribe([this] { events.push_back("i.closed"); });
    ads.Init("0badc0de", {AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Offerwall, AdUnit::Banner});
  }
  ~Network() { engine.RemoveSystem(&ads); }
  void Seconds(double s) {
    for (int i = 0, n = static_cast<int>(s / kFrame + 0.5); i < n; ++i) engine.Frame(kFrame);
  }
  static AdNetworkSettings With(AdViewer viewer) {
    AdNetworkSettings s;
    s.viewer = viewer;
    s.loadSeconds = 0.5f;
    s.rewardedSeconds = 2.0f;
    s.interstitialSeconds = 2.0f;
    return s;
  }
};

}  // namespace

TEST(AdNetwork, ARewardedVideoRaisesItsEventsInTheOrderOfHowItEnds) {
  struct Case {
    AdViewer viewer;
    std::vector<std::string> events;
  };
  for (const Case& c : {Case{AdViewer::WatchToEnd, {"opened", "started", "rewarded Reward 1", "ended", "closed"}},
                        Case{AdViewer::CloseEarly, {"opened", "started", "closed"}}}) {
    Network n(Network::With(c.viewer));
    EXPECT_FALSE(n.ads.IsRewardedVideoAvailable());
    n.Seconds(0.6);
    ASSERT_TRUE(n.ads.IsRewardedVideoAvailable());
    EXPECT_EQ(n.events, std::vector<std::string>{"available"});
    n.events.clear();
    n.ads.ShowRewardedVideo();
    EXPECT_TRUE(n.events.empty()) << "nothing is raised inside the show call";
    // Availability drops inside the show call, while the "unavailable" event waits for a later
    // frame.
    EXPECT_FALSE(n.ads.IsRewardedVideoAvailable());
    n.Seconds(2.2);
    // What follows the close (the next video loading) is not this case's business.
    const auto closed = std::find(n.events.begin(), n.events.end(), "closed");
    // Without a "closed" event find returns end, and closed + 1 would step past it; the comparison
    // below then reports the difference.
    if (closed != n.events.end()) n.events.erase(closed + 1, n.events.end());
    // Both endings begin with the loss of availability, so it is put in front here instead of in
    // each case.
    std::vector<std::string> expected = {"unavailable"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    EXPECT_EQ(n.events, expected);
    EXPECT_FALSE(n.ads.Overlay().showing);
    n.Seconds(0.6);
    EXPECT_TRUE(n.ads.IsRewardedVideoAvailable()) << "the next video loads after the close";
  }
}

TEST(AdNetwork, AnInterstitialOpensSucceedsAndClosesAndMustBeLoadedAgain) {
  Network n(Network::With(AdViewer::WatchToEnd));
  // An interstitial has to be asked for, whereas the rewarded video loads by itself after Init.
  n.ads.LoadInterstitial();
  n.Seconds(0.6);
  ASSERT_TRUE(n.ads.IsInterstitialReady());
  n.events.clear();
  n.ads.ShowInterstitial();
  EXPECT_FALSE(n.ads.IsInterstitialReady());
  n.Seconds(2.2);
  EXPECT_EQ(n.events, (std::vector<std::string>{"i.opened", "i.show succeeded", "i.closed"}));
  n.events.clear();
  // The first show used up the loaded interstitial. This one is answered by a failure event in a
  // later frame.
  n.ads.ShowInterstitial();
  n.Seconds(0.1);
  EXPECT_EQ(n.events, std::vector<std::string>{"i.show failed No interstitial is loaded"});
}

TEST(AdNetwork, WithoutFillNothingIsAvailableAndInterstitialLoadsFail) {
  AdNetworkSettings s = Network::With(AdViewer::WatchToEnd);
  s.fill = false;
  Network n(s);
  n.ads.LoadInterstitial();
  n.ads.LoadBanner("BANNER", BannerPosition::Bottom);
  n.Seconds(3.0);
  EXPECT_FALSE(n.ads.IsRewardedVideoAvailable());
  EXPECT_FALSE(n.ads.IsInterstitialReady());
  EXPECT_FALSE(n.ads.Overlay().bannerVisible);
  // Only the interstitial reports its missing fill; the rewarded video and the banner stay silent.
  // A single entry after 3 s, six load times, also shows that the failed load is not repeated.
  EXPECT_EQ(n.events, std::vector<std::string>{"i.load failed No fill"});
  n.events.clear();
  n.ads.ShowRewardedVideo();
  n.Seconds(0.1);
  // A show with no video available still gets an answer, with code 509; a failure forced by
  // showFails has code 520.
  EXPECT_EQ(n.events, std::vector<std::string>{"show failed 509"});
}

TEST(AdNetwork, ShowFailuresAnswerEveryShow) {
  AdNetworkSettings s = Network::With(AdViewer::WatchToEnd);
  // Loading still works with this setting, so both shows below fail with an ad at hand.
  s.showFails = true;
  Network n(s);
  n.ads.LoadInterstitial();
  n.Seconds(0.6);
  // Drops the events of the two loads, leaving those that the shows cause.
  n.events.clear();
  n.ads.ShowRewardedVideo();
  n.ads.ShowInterstitial();
  n.Seconds(0.1);
  // The failed show uses up the rewarded video all the same, hence "unavailable" first. The
  // answers follow the order of the calls.
  EXPECT_EQ(n.events, (std::vector<std::string>{"unavailable", "show failed 520",
                                                "i.show failed Show failed (stand-in setting)"}));
  EXPECT_FALSE(n.ads.Overlay().showing);
}

TEST(AdNetwork, ThePlayerClosesAWatchedVideoOrSkipsItForNothing) {
  {
    Network n(Network::With(AdViewer::Player));
    n.Seconds(0.6);
    n.ads.ShowRewardedVideo();
    n.Seconds(1.0);
    AdOverlayState overlay = n.ads.Overlay();
    EXPECT_TRUE(overlay.showing);
    EXPECT_TRUE(overlay.rewarded);
    EXPECT_NEAR(overlay.secondsLeft, 1.0f, 0.05f);
    EXPECT_TRUE(overlay.canSkip);
    EXPECT_FALSE(overlay.canClose);
    n.ads.Close();  // not yet
    n.Seconds(1.1);
    overlay = n.ads.Overlay();
    EXPECT_TRUE(overlay.showing) << "a watched video waits for the player's close";
    EXPECT_TRUE(overlay.canClose);
    EXPECT_FALSE(overlay.canSkip);
    n.ads.Click();
    n.ads.Close();
    n.Seconds(0.1);
    EXPECT_EQ(n.events, (std::vector<std::string>{"available", "unavailable", "opened", "started", "rewarded Reward 1",
                                                  "ended", "clicked", "closed"}));
  }
  {
    Network n(Network::With(AdViewer::Player));
    n.Seconds(0.6);
    n.ads.ShowRewardedVideo();
    n.Seconds(0.5);
    n.ads.Skip();
    n.Seconds(0.1);
    EXPECT_EQ(n.events, (std::vector<std::string>{"available", "unavailable", "opened", "started", "closed"}));
  }
}

TEST(AdNetwork, AnInterstitialCanBeSkippedOnlyAfterItsSkipTime) {
  AdNetworkSettings s = Network::With(AdViewer::Player);
  // The 2 s from With would end the ad before the later checks, which reach 0.5 + 1.6 = 2.1 s.
  s.interstitialSeconds = 5.0f;
  Network n(s);
  n.ads.LoadInterstitial();
  n.Seconds(0.6);
  n.ads.ShowInterstitial();
  n.Seconds(0.5);
  EXPECT_FALSE(n.ads.Overlay().canSkip);
  // Comes too early and must be ignored: the ad is still up and can be skipped 1.6 s later.
  n.ads.Skip();
  n.Seconds(1.6);
  EXPECT_TRUE(n.ads.Overlay().canSkip);
  n.ads.Skip();
  n.Seconds(0.1);
  EXPECT_FALSE(n.ads.Overlay().showing);
  EXPECT_EQ(n.events.back(), "i.closed");
}

TEST(AdNetwork, AFullScreenAdPausesTheApplicationFromItsOpeningUntilItIsClosed) {
  Network n(Network::With(AdViewer::Player));
  n.Seconds(0.6);
  n.ads.ShowInterstitial();  // none loaded yet: a failed show takes nothing
  n.Seconds(0.1);
  EXPECT_FALSE(n.engine.IsPaused());
  n.ads.ShowRewardedVideo();
  EXPECT_FALSE(n.engine.IsPaused()) << "the frame of the show call runs to its end";
  // One single frame, in which the ad opens and takes its hold on the engine.
  n.Seconds(kFrame);
  EXPECT_TRUE(n.engine.IsPausedOnlyBy(PauseHold::FullScreenAd));
  const double gameTime = n.engine.GetTime().time;
  n.Seconds(2.5);  // the video runs its 2 s and pays while the game stands still
  // Exact equality is meant: paused frames add nothing to the game time, although the same Frame
  // calls carry the ad forward.
  EXPECT_EQ(n.engine.GetTime().time, gameTime);
  EXPECT_EQ(std::count(n.events.begin(), n.events.end(), "rewarded Reward 1"), 1);
  EXPECT_TRUE(n.engine.IsPaused()) << "the overlay stays up until the player closes it";
  n.ads.Close();
  n.Seconds(kFrame);
  EXPECT_FALSE(n.engine.IsPaused());
  // The hold is released during the frame before. Game time is compared one frame later, since the
  // closing frame need not have advanced it.
  n.Seconds(kFrame);
  EXPECT_GT(n.engine.GetTime().time, gameTime);
  EXPECT_EQ(n.events.back(), "closed");
}

TEST(AdNetwork, NothingAdvancesWhileTheWindowIsInTheBackground) {
  Network n(Network::With(AdViewer::WatchToEnd));
  n.Seconds(0.6);
  n.ads.ShowRewardedVideo();
  n.Seconds(0.5);
  // The ad runs on under its own hold, as the test above shows, so a pause by the host has to be
  // told apart from it. Here that is the engine's hold together with the call to the network.
  n.engine.SetPaused(true);  // the host's hold on top of the ad's own
  n.ads.OnApplicationPause(true);
  const float left = n.ads.Overlay().secondsLeft;
  n.Seconds(3.0);
  EXPECT_FLOAT_EQ(n.ads.Overlay().secondsLeft, left);
  n.engine.SetPaused(false);
  n.ads.OnApplicationPause(false);
  EXPECT_TRUE(n.engine.IsPausedOnlyBy(PauseHold::FullScreenAd)) << "the ad still covers the game";
  // Half a second had played before the pause, so 2 s more is enough for the video to end and
  // close by itself.
  n.Seconds(2.0);
  EXPECT_FALSE(n.ads.Overlay().showing);
  EXPECT_FALSE(n.engine.IsPaused());
}

TEST(AdNetwork, TheBannerShowsAtItsPositionOnceLoadedAndCanBeHiddenAndDestroyed) {
  Network n(Network::With(AdViewer::WatchToEnd));
  n.ads.LoadBanner("BANNER", BannerPosition::Bottom);
  EXPECT_FALSE(n.ads.Overlay().bannerVisible);
  n.Seconds(0.6);
  EXPECT_TRUE(n.ads.Overlay().bannerVisible);
  EXPECT_EQ(n.ads.BannerSize(), "BANNER");
  n.ads.HideBanner();
  // Hiding works at once, without a frame, and keeps the loaded banner; destroying it drops the
  // banner itself.
  EXPECT_FALSE(n.ads.Overlay().bannerVisible);
  EXPECT_TRUE(n.ads.BannerLoaded());
  n.ads.DestroyBanner();
  EXPECT_FALSE(n.ads.BannerLoaded());
}

TEST(AdNetwork, TheIntegrationCheckTellsWhatIsConfiguredButNeverTheKey) {
  // Created before the network, so lines logged during Init are searched for the key as well.
  LogCapture log;
  Network n(Network::With(AdViewer::WatchToEnd));
  n.ads.ValidateIntegration();
  EXPECT_TRUE(log.Contains("rewarded video, interstitial, offerwall, banner"));
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("0badc0de"), std::string::npos) << line.text;
}

TEST(AdNetwork, BeforeInitialisationLoadsFailAndNothingIsAvailable) {
  Engine engine;
  // Built by hand because Network calls Init in its constructor.
  AdNetwork ads(engine);
  engine.AddSystem(&ads);
  std::vector<int> codes;
  ads.onInterstitialAdLoadFailed.Subscribe([&codes](AdError e) { codes.push_back(e.code); });
  ads.LoadInterstitial();
  for (int i = 0; i < 60; ++i) engine.Frame(kFrame);
  // A whole second of frames brings one failure and no repeat.
  EXPECT_EQ(codes, std::vector<int>{508});
  EXPECT_FALSE(ads.IsRewardedVideoAvailable());
  engine.RemoveSystem(&ads);
}
