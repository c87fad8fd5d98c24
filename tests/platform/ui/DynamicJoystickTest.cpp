#include "platform/ui/Controls.h"
#include "platform/ui/DynamicJoystick.h"
#include "UiTestKit.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace platform {
namespace {

// A joystick over the whole canvas, radius 100, dead zone 0.2, and a button in the corner.
class Joystick : public testkit::UiScene {
 protected:
  DynamicJoystick* stick = nullptr;
  Button* pause = nullptr;
  int firstTaps = 0;
  int pauseClicks = 0;

  void SetUp() override {
    UiScene::SetUp();
    pause = &Place<Button>("Pause", {900, 1700}, {1060, 1900});
    pause->onClick.Subscribe([this] { ++pauseClicks; });
    stick = &Place<DynamicJoystick>("Joystick", {0, 0}, {1080, 1920});  // on top of the button
    stick->radius = 100.0f;
    stick->deadZone = 0.2f;
    stick->onFirstTap.Subscribe([this] { ++firstTaps; });
  }
  glm::vec2 Axes() const { return {stick->Horizontal(), stick->Vertical()}; }
  void Keys(std::initializer_list<Key> down) {
    Input& input = engine.GetInput();
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) input.SetKey(static_cast<Key>(k), false);
    for (Key k : down) input.SetKey(k, true);
    Frame();
  }
};

TEST_F(Joystick, AppearsWhereTheFingerGoesDownAndHidesOnRelease) {
  EXPECT_FALSE(stick->IsShown());
  Press({300, 500});
  EXPECT_TRUE(stick->IsShown());
  EXPECT_EQ(stick->BasePosition(), glm::vec2(300, 500));
  EXPECT_EQ(Axes(), glm::vec2(0.0f));
  Move({350, 500});
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
  EXPECT_NEAR(stick->Vertical(), 0.0f, 1e-4f);
  EXPECT_EQ(stick->KnobPosition(), glm::vec2(350, 500));
  Move({300, 440});  // finger down the screen: stick down
  EXPECT_NEAR(stick->Vertical(), -0.6f, 1e-4f);
  Release({300, 440});
  EXPECT_FALSE(stick->IsShown());
  EXPECT_EQ(Axes(), glm::vec2(0.0f));
}

TEST_F(Joystick, ReadsZeroInsideTheDeadZone) {
  Press({500, 500});
  const std::pair<glm::vec2, bool> cases[] = {
      {{515, 500}, false}, {{500, 519}, false}, {{512, 512}, false},  // 0.15 .. 0.17 of the radius
      {{521, 500}, true},  {{500, 460}, true},  {{600, 500}, true},
  };
  for (const auto& [at, moves] : cases) {
    Move(at);
    EXPECT_EQ(glm::length(Axes()) > 0.0f, moves) << at.x << "," << at.y;
  }
}

TEST_F(Joystick, LengthStaysAtMostOneAndTheStickFollowsAFingerBeyondItsRange) {
  Press({500, 500});
  Move({800, 900});  // 500 units away, five times the radius
  EXPECT_LE(glm::length(Axes()), 1.0f);
  EXPECT_NEAR(glm::length(Axes()), 1.0f, 1e-4f);
  EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-4f);
  EXPECT_NEAR(stick->Vertical(), 0.8f, 1e-4f);
  // The base was dragged along: the finger is one radius from it.
  EXPECT_NEAR(glm::distance(stick->BasePosition(), glm::vec2(800, 900)), 100.0f, 1e-2f);
  const glm::vec2 base = stick->BasePosition();
  Move({800 - 60, 900});  // back towards the base: it stays put, the stick reads the offset
  EXPECT_EQ(stick->BasePosition(), base);
  EXPECT_LT(glm::length(Axes()), 1.0f);
  for (glm::vec2 far : {glm::vec2(0, 0), glm::vec2(1080, 0), glm::vec2(1080, 1920), glm::vec2(-500, 3000)}) {
    Move(far);
    EXPECT_LE(glm::length(Axes()), 1.0f);
  }
}

TEST_F(Joystick, RaisesFirstTapOnceInItsLifetime) {
  Press({500, 500});
  EXPECT_EQ(firstTaps, 1);
  EXPECT_TRUE(stick->IsTapped());
  Release({500, 500});
  Tap({200, 200});
  Keys({Key::W});
  Keys({});
  EXPECT_EQ(firstTaps, 1);
}

TEST_F(Joystick, KeyboardAndControllerStickDriveItAndCountAsTheFirstTap) {
  Keys({Key::D});
  EXPECT_EQ(firstTaps, 1);
  EXPECT_EQ(Axes(), glm::vec2(1, 0));
  Keys({Key::Up, Key::A});
  EXPECT_NEAR(glm::length(Axes()), 1.0f, 1e-4f);  // diagonal keys: unit length, not 1.41
  EXPECT_LE(glm::length(Axes()), 1.0f);
  EXPECT_LT(stick->Horizontal(), 0.0f);
  EXPECT_GT(stick->Vertical(), 0.0f);
  Keys({});
  EXPECT_EQ(Axes(), glm::vec2(0.0f));
  engine.GetInput().SetStick({0.1f, 0.1f});  // inside the dead zone
  Frame();
  EXPECT_EQ(Axes(), glm::vec2(0.0f));
  engine.GetInput().SetStick({0.0f, -0.7f});
  Frame();
  EXPECT_NEAR(stick->Vertical(), -0.7f, 1e-5f);
  EXPECT_EQ(firstTaps, 1);
}

TEST_F(Joystick, ADisabledJoystickTakesNoTouchesAndReadsZero) {
  stick->SetEnabled(false);
  Press({500, 500});
  Move({600, 500});
  EXPECT_FALSE(stick->IsShown());
  EXPECT_EQ(Axes(), glm::vec2(0.0f));
  Release({600, 500});
  Keys({Key::D});
  EXPECT_EQ(Axes(), glm::vec2(0.0f));
  Keys({});
  EXPECT_EQ(firstTaps, 0);

  stick->SetEnabled(true);  // the level starts
  Press({500, 500});
  Move({600, 500});
  EXPECT_EQ(firstTaps, 1);
  EXPECT_NEAR(stick->Horizontal(), 1.0f, 1e-4f);
  stick->SetEnabled(false);  // the level ends with the finger down
  EXPECT_EQ(Axes(), glm::vec2(0.0f));
  EXPECT_FALSE(stick->IsShown());
  Move({700, 500});
  Release({700, 500});
  stick->SetEnabled(true);
  EXPECT_EQ(Axes(), glm::vec2(0.0f));  // the old finger does not come back
}

TEST_F(Joystick, TouchesThatStartOnAButtonGoToTheButton) {
  Tap({980, 1800});
  EXPECT_EQ(pauseClicks, 1);
  EXPECT_EQ(firstTaps, 0);
  EXPECT_FALSE(stick->IsShown());
  // A finger that starts on the joystick keeps steering when it slides over the button.
  Press({500, 1500});
  Move({980, 1800});
  Release({980, 1800});
  EXPECT_EQ(pauseClicks, 1);
  EXPECT_EQ(firstTaps, 1);
}

// Two fingers: the first one that lands on the stick owns it until it lifts.
TEST_F(Joystick, TheFirstFingerKeepsTheStickWhileOthersComeAndGo) {
  Press({300, 500}, 1);
  Move({400, 500}, 1);  // full right
  ASSERT_NEAR(stick->Horizontal(), 1.0f, 1e-4f);
  const glm::vec2 base = stick->BasePosition();

  Press({800, 1200}, 2);  // a second finger elsewhere on the stick's area
  EXPECT_EQ(stick->BasePosition(), base) << "the second finger re-centred the stick";
  EXPECT_NEAR(stick->Horizontal(), 1.0f, 1e-4f);
  Move({800, 1000}, 2);
  EXPECT_NEAR(stick->Horizontal(), 1.0f, 1e-4f);
  EXPECT_NEAR(stick->Vertical(), 0.0f, 1e-4f);
  Release({800, 1000}, 2);
  EXPECT_TRUE(stick->IsShown());
  EXPECT_NEAR(stick->Horizontal(), 1.0f, 1e-4f);

  Move({300, 600}, 1);  // the first finger still steers after the second has gone
  EXPECT_NEAR(stick->Horizontal(), 0.0f, 1e-4f);
  EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-4f);

  Tap({980, 1800}, 3);  // a third finger presses the button and leaves the stick alone
  EXPECT_EQ(pauseClicks, 1);
  EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-4f);
  EXPECT_EQ(firstTaps, 1);

  Release({300, 600}, 1);
  EXPECT_FALSE(stick->IsShown());
  EXPECT_EQ(Axes(), glm::vec2(0.0f));
}

TEST_F(Joystick, AFingerStillDownWhenTheOwnerLiftsDoesNotTakeTheStick) {
  Press({300, 500}, 1);
  Press({700, 500}, 2);
  Release({300, 500}, 1);
  EXPECT_FALSE(stick->IsShown());
  Move({700, 400}, 2);  // steering needs a fresh press
  EXPECT_EQ(Axes(), glm::vec2(0.0f));
  Release({700, 400}, 2);
  Press({500, 500}, 2);  // the next finger down owns it, whatever its number
  Move({500, 600}, 2);
  EXPECT_EQ(stick->BasePosition(), glm::vec2(500, 500));
  EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-4f);
}

// A drag from the bars beside a landscape picture (marked stickOnly by the host) steers wherever it is
// put onto the picture, even onto a button; it presses nothing, and under a panel it does nothing.
TEST_F(Joystick, ADragFromBesideThePictureOnlySteers) {
  auto bar = [this](PointerEvent::Kind kind, glm::vec2 p, int id) { Frame({{kind, Px(p), id, /*stickOnly=*/true}}); };
  bar(PointerEvent::Kind::Press, {980, 1800}, 1);  // where the pause button is
  EXPECT_TRUE(stick->IsShown());
  bar(PointerEvent::Kind::Move, {980, 1900}, 1);  // up
  EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-4f);
  bar(PointerEvent::Kind::Release, {980, 1900}, 1);
  EXPECT_FALSE(stick->IsShown());
  EXPECT_EQ(pauseClicks, 0);
  EXPECT_EQ(firstTaps, 1);

  // The finger on the bar holds the stick; one inside the picture still presses the button.
  bar(PointerEvent::Kind::Press, {100, 900}, 1);
  Tap({980, 1800}, 2);
  EXPECT_EQ(pauseClicks, 1);
  EXPECT_EQ(stick->BasePosition(), glm::vec2(100, 900));
  bar(PointerEvent::Kind::Release, {100, 900}, 1);

  Place<Panel>("Menu", {0, 0}, {1080, 1920});
  bar(PointerEvent::Kind::Press, {500, 500}, 3);
  EXPECT_FALSE(stick->IsShown());
  bar(PointerEvent::Kind::Release, {500, 500}, 3);
}

TEST_F(Joystick, AMenuPanelOverTheJoystickTakesTheTouches) {
  Panel& menu = Place<Panel>("Menu", {0, 0}, {1080, 1920});
  Press({500, 500});
  EXPECT_FALSE(stick->IsShown());
  Release({500, 500});
  menu.Object().SetActive(false);
  Press({500, 500});
  EXPECT_TRUE(stick->IsShown());
}

TEST_F(Joystick, FollowsTheFingerIntoTheFramesPhysicsSteps) {
  // The axes are settled before the frame's physics steps read them.
  struct Reader : Component {
    DynamicJoystick* stick = nullptr;
    std::vector<float> seen;
    void FixedUpdate() override { seen.push_back(stick->Horizontal()); }
  };
  Reader& reader = engine.CreateObject("Reader").AddComponent<Reader>();
  reader.stick = stick;
  Frame();
  Frame();
  Press({500, 500});
  reader.seen.clear();
  Input& input = engine.GetInput();
  input.BeginFrame();
  input.PushPointer({PointerEvent::Kind::Move, Px({600, 500}), 0});
  engine.Frame(0.02);
  ASSERT_FALSE(reader.seen.empty());
  EXPECT_NEAR(reader.seen.front(), 1.0f, 1e-4f);
}

}  // namespace
}  // namespace platform
