// The ad network's on-screen overlay, operated through the interface's own pointer routing as the
// window would: the full-screen ad with its countdown, Skip and Close, the banner strip, and taps kept
// away from the game behind it.
#include "platform/sdk/AdOverlay.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// An ad network with its widgets switched on and a player who must press the buttons. The
// constructor lets 0.6 s pass, longer than the 0.5 s load, so a test starts with a video available
// and the banner up.
struct OverlayRun {
  Engine engine;
  AdNetwork ads;
  std::vector<std::string> events;

  OverlayRun() : ads(engine, Settings()) {
    engine.AddSystem(&ads);
    ads.onRewardedVideoAdRewarded.Subscribe([this](AdPlacement) { events.push_back("rewarded"); });
    ads.onRewardedVideoAdEnded.Subscribe([this] { events.push_back("ended"); });
    ads.onRewardedVideoAdClosed.Subscribe([this] { events.push_back("closed"); });
    ads.onRewardedVideoAdClicked.Subscribe([this](AdPlacement) { events.push_back("clicked"); });
    ads.Init("0badc0de", {AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Offerwall, AdUnit::Banner});
    ads.LoadBanner("BANNER", BannerPosition::Bottom);
    Seconds(0.6);
  }
  ~OverlayRun() { engine.RemoveSystem(&ads); }
  // Static because the constructor needs it to build ads, before the rest of the object exists.
  static AdNetworkSettings Settings() {
    AdNetworkSettings s;
    s.overlay = true;
    s.viewer = AdViewer::Player;
    s.loadSeconds = 0.5f;
    s.rewardedSeconds = 3.0f;
    return s;
  }
  // The pointer is followed unchecked, which relies on the overlay setting being on; the first
  // test asserts that the widgets exist.
  AdOverlay& Overlay() { return *ads.OverlayWidgets(); }
  void Seconds(double s) {
    for (int i = 0, n = static_cast<int>(s / kFrame + 0.5); i < n; ++i) {
      // BeginFrame goes before Frame in each step, here and in Tap, where the pointer event is
      // pushed between the two.
      engine.GetInput().BeginFrame();
      engine.Frame(kFrame);
    }
  }
  void Tap(glm::vec2 windowPoint) {
    // Press and release fall in separate frames, so a tap takes two frames and moves the ad on by
    // as much.
    for (auto kind : {PointerEvent::Kind::Press, PointerEvent::Kind::Release}) {
      engine.GetInput().BeginFrame();
      engine.GetInput().PushPointer({kind, windowPoint, 1});
      engine.Frame(kFrame);
    }
  }
  // Aims at the middle of the widget as laid out in the window. The widget's object must have a
  // RectTransform.
  void Tap(Component& widget) { Tap(widget.Object().GetComponent<RectTransform>()->WindowRect().Centre()); }
};

}  // namespace

TEST(AdOverlay, TheBannerShowsAtTheBottomUntilAFullScreenAdCoversIt) {
  OverlayRun run;
  ASSERT_NE(run.ads.OverlayWidgets(), nullptr);
  EXPECT_TRUE(run.Overlay().Object().IsKept());
  EXPECT_EQ(run.Overlay().Object().GetComponent<Canvas>()->sortingOrder, AdOverlay::kSortingOrder);
  EXPECT_TRUE(run.Overlay().Banner().ActiveInHierarchy());
  EXPECT_FALSE(run.Overlay().Screen().ActiveInHierarchy());
  const UiRect banner = run.Overlay().Banner().GetComponent<RectTransform>()->WindowRect();
  // Window coordinates grow downwards, so the bottom edge is the largest y.
  EXPECT_NEAR(banner.max.y, run.engine.GetInput().ScreenSize().y, 0.5f) << "along the bottom edge";
  run.ads.ShowRewardedVideo();
  // The widgets follow the network's state as frames run, not inside the show call.
  run.Seconds(0.1);
  EXPECT_TRUE(run.Overlay().Screen().ActiveInHierarchy());
  EXPECT_FALSE(run.Overlay().Banner().ActiveInHierarchy());
}

TEST(AdOverlay, SkippingARewardedVideoClosesItWithoutAReward) {
  OverlayRun run;
  run.ads.ShowRewardedVideo();
  run.Seconds(1.2);
  EXPECT_EQ(run.Overlay().Countdown().GetText(), "Reward in 2 seconds");
  EXPECT_FALSE(run.Overlay().CloseButton().Object().ActiveInHierarchy());
  ASSERT_TRUE(run.Overlay().SkipButton().Object().ActiveInHierarchy());
  run.Tap(run.Overlay().SkipButton());
  run.Seconds(0.1);
  EXPECT_EQ(run.events, std::vector<std::string>{"closed"});
  EXPECT_FALSE(run.Overlay().Screen().ActiveInHierarchy());
}

TEST(AdOverlay, AWatchedVideoPaysAndWaitsForTheClose) {
  OverlayRun run;
  run.ads.ShowRewardedVideo();
  run.Seconds(0.5);
  run.Tap(run.Overlay().LearnMoreButton());
  // With the 0.5 s before the tap this passes the video's 3 s. The tap on the button has raised
  // "clicked" without closing the ad.
  run.Seconds(3.0);
  EXPECT_EQ(run.events, (std::vector<std::string>{"clicked", "rewarded", "ended"}));
  EXPECT_EQ(run.Overlay().Countdown().GetText(), "Reward earned");
  EXPECT_FALSE(run.Overlay().SkipButton().Object().ActiveInHierarchy());
  ASSERT_TRUE(run.Overlay().CloseButton().Object().ActiveInHierarchy());
  run.Tap(run.Overlay().CloseButton());
  run.Seconds(0.1);
  EXPECT_EQ(run.events.back(), "closed");
}

TEST(AdOverlay, WhileAnAdIsUpTheGameBehindItTakesNoTap) {
  OverlayRun run;
  Canvas& game = run.engine.CreateObject("GameCanvas").AddComponent<Canvas>();
  GameObject& object = run.engine.CreateObject("Play", &game.GetTransform());
  // Fills the canvas, so the point tapped below is certain to lie on the button.
  object.AddComponent<RectTransform>().Stretch();
  Button& play = object.AddComponent<Button>();
  int taps = 0;
  play.onClick.Subscribe([&taps] { ++taps; });
  const glm::vec2 middle = run.engine.GetInput().ScreenSize() * 0.5f;
  // Shows that the button does take taps; without this the last check would also pass for a button
  // that never works.
  run.Tap(middle);
  EXPECT_EQ(taps, 1) << "the banner and a hidden overlay let taps through";
  run.ads.ShowRewardedVideo();
  run.Seconds(0.1);
  run.Tap(middle);
  EXPECT_EQ(taps, 1);
}
