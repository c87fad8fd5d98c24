#include "platform/ui/Controls.h"
#include "platform/ui/DynamicJoystick.h"
#include "platform/ui/Graphics.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Counts the clicks of a button.
struct Clicks {
  int count = 0;
  // The handler captures this, so the counter must stay where it is and outlive the button's last
  // click. Copying or moving it after Watch would leave the handler counting in the old object.
  void Watch(Button& button) {
    button.onClick.Subscribe([this] { ++count; });
  }
};

using UiRouting = testkit::UiScene;

TEST_F(UiRouting, ATapGoesToTheTopmostButtonOnly) {
  Button& below = Place<Button>("Below", {100, 100}, {500, 500});
  Button& above = Place<Button>("Above", {300, 300}, {700, 700});  // later sibling: drawn on top
  Clicks belowClicks, aboveClicks;
  belowClicks.Watch(below);
  aboveClicks.Watch(above);

  Tap({400, 400});  // where both overlap
  EXPECT_EQ(aboveClicks.count, 1);
  EXPECT_EQ(belowClicks.count, 0);
  Tap({200, 200});  // only the lower one
  EXPECT_EQ(belowClicks.count, 1);
  Tap({900, 900});  // nothing
  EXPECT_EQ(aboveClicks.count + belowClicks.count, 2);
}

// Without a picture the frames leave the layout out and a read of a place lays the canvas out first: a
// button that its parent's new size moved (a field written directly, which only a layout applies) is
// tapped and measured where it now is, as when every frame lays out.
TEST_F(UiRouting, AButtonMovedByItsParentsNewSizeIsTappedWhereItIsNowWithOrWithoutAPicture) {
  GameObject& holder = engine.CreateObject("Holder", &Root());
  RectTransform& parent = holder.AddComponent<RectTransform>();
  parent.anchorMin = parent.anchorMax = parent.pivot = glm::vec2(0.0f);
  parent.sizeDelta = {400, 400};
  Button& button = Place<Button>("Corner", {0, 0}, {100, 100}, &holder.GetTransform());
  RectTransform& rect = button.Rect();
  rect.anchorMin = rect.anchorMax = glm::vec2(1.0f);  // on the parent's top-right corner
  rect.SetAnchoredPosition({-50, -50});
  Clicks clicks;
  clicks.Watch(button);
  for (const bool drawing : {true, false}) {
    SCOPED_TRACE(drawing ? "drawn" : "nothing drawn");
    engine.SetDrawing(drawing);
    parent.sizeDelta = {400, 400};
    Frame();
    clicks.count = 0;
    parent.sizeDelta = {800, 800};
    Frame();
    Frame();
    EXPECT_EQ(rect.CanvasRect().Centre(), glm::vec2(750, 750));
    Tap({350, 350});  // where it was
    EXPECT_EQ(clicks.count, 0);
    Tap({750, 750});
    EXPECT_EQ(clicks.count, 1);
  }
}

TEST_F(UiRouting, APanelOverAButtonTakesTheTapAway) {
  Clicks clicks;
  clicks.Watch(Place<Button>("Button", {100, 100}, {500, 500}));
  // The panel has no click handler of its own; being the later sibling and covering the point is
  // enough to stop the tap.
  Place<Panel>("Cover", {0, 0}, {1080, 1920});
  Tap({300, 300});
  EXPECT_EQ(clicks.count, 0);
}

TEST_F(UiRouting, DisabledOrNotInteractableButtonsTakeNoTapAndShieldWhatIsBehind) {
  Clicks behindClicks;
  // It fills the canvas, so a tap that slipped through the button in front would be counted here.
  behindClicks.Watch(Place<Button>("Behind", {0, 0}, {1080, 1920}));
  Button& button = Place<Button>("Side", {300, 300}, {700, 700});
  Clicks clicks;
  clicks.Watch(button);

  struct Case {
    const char* what;
    bool enabled;
    bool interactable;
    int clicks;
  };
  const Case cases[] = {
      {"disabled component", false, true, 0},
      {"not interactable", true, false, 0},
      {"both", false, false, 0},
      {"enabled and interactable", true, true, 1},
  };
  for (const Case& c : cases) {
    // Counters add up across taps, so both start again from zero to judge each row alone.
    clicks.count = behindClicks.count = 0;
    button.SetEnabled(c.enabled);
    button.interactable = c.interactable;
    Tap({500, 500});
    EXPECT_EQ(clicks.count, c.clicks) << c.what;
    EXPECT_EQ(behindClicks.count, 0) << c.what;
  }
}

TEST_F(UiRouting, InactiveParentsHideTheirChildrenFromDrawingAndTaps) {
  Panel& menu = Place<Panel>("Menu", {0, 0}, {1080, 1920});
  Button& fire = Place<Button>("Fire", {100, 100}, {400, 300}, &menu.GetTransform());
  Clicks clicks;
  clicks.Watch(fire);

  menu.Object().SetActive(false);
  std::vector<Widget*> drawn;
  canvas->CollectWidgets(drawn);
  EXPECT_TRUE(drawn.empty());
  Tap({200, 200});
  EXPECT_EQ(clicks.count, 0);

  menu.Object().SetActive(true);
  drawn.clear();
  canvas->CollectWidgets(drawn);
  EXPECT_EQ(drawn, (std::vector<Widget*>{&menu, &fire}));
  Tap({200, 200});
  EXPECT_EQ(clicks.count, 1);
}

TEST_F(UiRouting, ATapOnALabelOrIconReachesTheButtonItSitsOn) {
  Button& button = Place<Button>("Boost", {100, 100}, {500, 300});
  // Child corners are relative to the button: the label covers it completely and the icon spans
  // 110 to 190 on the canvas, so the second tap lands on the icon.
  Text& label = Place<Text>("Label", {0, 0}, {400, 200}, &button.GetTransform());
  label.raycastTarget = true;  // even a label that catches rays passes the tap up
  Place<UiImage>("Icon", {10, 10}, {90, 90}, &button.GetTransform());
  Clicks clicks;
  clicks.Watch(button);
  Tap({300, 200});
  Tap({150, 150});
  EXPECT_EQ(clicks.count, 2);
}

TEST_F(UiRouting, AButtonClicksOnReleaseOverItselfAfterAPressOnItself) {
  Button& a = Place<Button>("A", {100, 100}, {400, 400});
  Button& b = Place<Button>("B", {600, 100}, {900, 400});
  Clicks aClicks, bClicks;
  aClicks.Watch(a);
  bClicks.Watch(b);

  Press({200, 200});
  EXPECT_TRUE(a.IsPressed());
  EXPECT_EQ(aClicks.count, 0);  // not on the press
  Move({700, 200});
  EXPECT_FALSE(a.IsPressed());  // dragged off: the pressed look goes
  Release({700, 200});
  EXPECT_EQ(aClicks.count, 0);
  EXPECT_EQ(bClicks.count, 0);  // the release is not B's: the press was not

  // Leaving the button does not end the hold, it only suspends the pressed look, so coming back
  // before the release still clicks.
  Press({200, 200});
  Move({700, 200});
  Move({300, 300});  // back over it
  Release({300, 300});
  EXPECT_EQ(aClicks.count, 1);
}

TEST_F(UiRouting, AButtonHiddenOrDisabledWhileHeldDoesNotClick) {
  Button& button = Place<Button>("Button", {100, 100}, {400, 400});
  Clicks clicks;
  clicks.Watch(button);
  Press({200, 200});
  // One frame runs with the button inactive, and it is active again before the release. The click
  // can then be missing only because the hold was dropped, not because the button is hidden at
  // that moment.
  button.Object().SetActive(false);
  Frame();
  button.Object().SetActive(true);
  Release({200, 200});
  Press({200, 200});
  // No frame is run between this change and the release, so the release itself has to look at
  // interactable.
  button.interactable = false;
  Release({200, 200});
  EXPECT_EQ(clicks.count, 0);
  EXPECT_FALSE(button.IsHeld());
}

TEST_F(UiRouting, TwoFingersPressTwoButtonsIndependently) {
  Button& a = Place<Button>("A", {100, 100}, {400, 400});
  Button& b = Place<Button>("B", {600, 100}, {900, 400});
  Clicks aClicks, bClicks;
  aClicks.Watch(a);
  bClicks.Watch(b);
  // Both presses arrive in one frame and are told apart by their pointer ids, 1 and 2. Lifting
  // finger 2 first must leave finger 1's hold on A alone.
  Frame({{PointerEvent::Kind::Press, Px({200, 200}), 1}, {PointerEvent::Kind::Press, Px({700, 200}), 2}});
  Frame({{PointerEvent::Kind::Release, Px({700, 200}), 2}});
  EXPECT_EQ(bClicks.count, 1);
  EXPECT_TRUE(a.IsHeld());
  Frame({{PointerEvent::Kind::Release, Px({200, 200}), 1}});
  EXPECT_EQ(aClicks.count, 1);
}

TEST_F(UiRouting, TheHigherSortingOrderCanvasTakesThePointerFirst) {
  Button& low = Place<Button>("Low", {0, 0}, {1080, 1920});
  Canvas& overlay = engine.CreateObject("Overlay").AddComponent<Canvas>();
  overlay.sortingOrder = 5;
  GameObject& top = engine.CreateObject("Top", &overlay.GetTransform());
  RectTransform& rect = top.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
  rect.sizeDelta = {200, 200};
  rect.SetAnchoredPosition({540, 960});
  Button& high = top.AddComponent<Button>();
  Clicks lowClicks, highClicks;
  lowClicks.Watch(low);
  highClicks.Watch(high);

  Tap({540, 960});
  Tap({100, 100});
  EXPECT_EQ(highClicks.count, 1);
  EXPECT_EQ(lowClicks.count, 1);
  // The order is changed on a live canvas and must count for the next tap: the same point that
  // went to the overlay's button now goes to the one below it.
  overlay.sortingOrder = -1;
  Tap({540, 960});
  EXPECT_EQ(lowClicks.count, 2);
}

TEST_F(UiRouting, ClickHandlersRunBeforeTheFramesUpdates) {
  // A recorder whose Update notes whether the click of this frame was already heard.
  struct Order : Component {
    // Update reads through this pointer without a check, so it has to be set before the first
    // frame runs.
    bool* clicked = nullptr;
    std::vector<bool> seen;
    void Update() override { seen.push_back(*clicked); }
  };
  bool clicked = false;
  Button& button = Place<Button>("Button", {100, 100}, {400, 400});
  button.onClick.Subscribe([&] { clicked = true; });
  Order& order = engine.CreateObject("Order").AddComponent<Order>();
  order.clicked = &clicked;
  Frame();
  Press({200, 200});
  Release({200, 200});
  // The last entry comes from the release's frame. If updates ran before the click handlers, it
  // would still be false there.
  ASSERT_FALSE(order.seen.empty());
  EXPECT_TRUE(order.seen.back());
}

TEST_F(UiRouting, HitTestingFollowsTheWindowSize) {
  Button& button = Place<Button>("Corner", {0, 1720}, {200, 1920});  // top-left corner
  Clicks clicks;
  clicks.Watch(button);
  // Presses are given in raw window pixels here. At scale 1, pixel (50, 50) is canvas point (50,
  // 1870); at 270 x 480 the scale is 0.25 and pixel (25, 25) is (100, 1820). Both lie in the
  // button, whose range is x 0 to 200 and y 1720 to 1920.
  engine.GetInput().SetScreenSize({1080.0f, 1920.0f});
  Frame({{PointerEvent::Kind::Press, {50, 50}, 0}});
  Frame({{PointerEvent::Kind::Release, {50, 50}, 0}});
  engine.GetInput().SetScreenSize({270.0f, 480.0f});
  Frame({{PointerEvent::Kind::Press, {25, 25}, 0}});
  Frame({{PointerEvent::Kind::Release, {25, 25}, 0}});
  EXPECT_EQ(clicks.count, 2);
  EXPECT_EQ(UiSystem::Of(engine).HandlerAt({260, 470}), nullptr);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

using UiLifetime = testkit::UiScene;

TEST_F(UiLifetime, AButtonDestroyedWhileHeldIsLetGoOf) {
  Button& button = Place<Button>("Button", {100, 100}, {400, 400});
  int clicks = 0;
  button.onClick.Subscribe([&] { ++clicks; });
  Press({200, 200});
  engine.Destroy(button.Object());
  // This frame runs with the pointer still down and its button destroyed, so the hold must not
  // outlive the button. The reference may dangle from here on and is not used again.
  Frame();
  Release({200, 200});
  Tap({200, 200});
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiLifetime, ADestroyedCanvasLeavesTheSystemAndTakesNoTaps) {
  Button& button = Place<Button>("Button", {100, 100}, {400, 400});
  int clicks = 0;
  button.onClick.Subscribe([&] { ++clicks; });
  // Pressing first means the canvas goes away while one of its buttons is held, so both the canvas
  // list and the hold have to be cleaned up.
  Press({200, 200});
  engine.Destroy(canvas->Object());
  Frame();
  EXPECT_TRUE(UiSystem::Of(engine).Canvases().empty());
  Release({200, 200});
  Tap({200, 200});
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiLifetime, ASceneLoadClearsTheCanvasesOfTheOldScene) {
  int built = 0;
  engine.RegisterScene("Game", [&](Engine& e) {
    ++built;
    e.CreateObject("Canvas").AddComponent<Canvas>();
  });
  engine.LoadSceneNow("Game");
  // The second load runs the builder again and adds another canvas. A count of one afterwards
  // shows that the first load's canvas and the fixture's own have both left the system.
  engine.LoadSceneNow("Game");
  EXPECT_EQ(built, 2);
  EXPECT_EQ(UiSystem::Of(engine).Canvases().size(), 1u);
  Tap({540, 960});  // nothing to hit, nothing to crash on
}

}  // namespace
}  // namespace platform
