#include "ScreensFixture.h"

#include "characters/Target.h"
#include "core/LevelRules.h"

#include "platform/anim/Animator.h"
#include "platform/camera/CameraSystem.h"
#include "match/ILevelObjects.h"
#include "platform/indicators/OffScreenIndicators.h"
#include "ui/HudWidgets.h"
#include "ui/IndicatorView.h"
#include "ui/ScreenLooks.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cmath>
#include <functional>

using namespace emberfrost;
using emberfrost::testing::ScreensTest;

// The colon does not separate minutes from seconds: the last two digits go behind it and the rest
// in front. 120 seconds read "1:20", 75 read "0:75" and 1000 read "10:00". A negative value keeps
// its sign in front of the padded form.
TEST(TimerText, SecondsInTheZeroColonZeroZeroFormat) {
  struct Case {
    int seconds;
    const char* text;
  };
  for (const Case& c : {Case{5, "0:05"}, Case{45, "0:45"}, Case{120, "1:20"}, Case{75, "0:75"}, Case{0, "0:00"},
                        Case{1000, "10:00"}, Case{-5, "-0:05"}})
    EXPECT_EQ(FormatTimerText(c.seconds), c.text) << c.seconds;
}

TEST_F(ScreensTest, TheAlertStartsAtAlertTimeSurvivesABonusAndEndsAtZero) {
  // The threshold is set before Initialize() receives the data.
  data.alertTime = 10;
  UITimer& timerDisplay = *ui->uiTimer;
  timerDisplay.Initialize(data, false);
  platform::Animator& animator = *timerDisplay.animator;
  struct Step {
    int time;
    bool bonus;
    bool alert;
  };
  // The alert comes on at 10, the threshold itself. The bonus lifts the time to 15, above the
  // threshold, and the alert stays on; at 0 it goes off.
  const Step steps[] = {{12, false, false}, {11, false, false}, {10, false, true}, {9, false, true},
                        {15, true, true},   {14, false, true},  {1, false, true},  {0, false, false}};
  for (const Step& s : steps) {
    // The bonus is announced before the new time is set, so the jump from 9 to 15 arrives as part
    // of a bonus.
    if (s.bonus) timerDisplay.Bonus();
    timerDisplay.SetRemainingTime(s.time);
    EXPECT_EQ(animator.GetBool("Alert"), s.alert) << "at " << s.time;
    EXPECT_EQ(timerDisplay.text->GetText(), FormatTimerText(s.time));
  }
  // No frame runs in this test, so a trigger raised during the steps is still waiting to be
  // consumed.
  EXPECT_TRUE(animator.IsTriggerSet("Increase"));
}

// SetCount() lights the one step the count has reached, not all those up to it; the earlier ones
// are expected to have been lit by earlier calls.
TEST_F(ScreensTest, CandleStepsLightOneAtATimeAndNeverPastTheirEnd) {
  CandleCounter& counter = *ui->gamePanel->candleCounter;
  counter.SetStepCount(5);
  // Gives the numbers, counted from 1, of the steps whose "Lit" trigger is pending. With no frames
  // run, triggers pile up, so a step lit by mistake in an earlier call would still show.
  auto litSteps = [&counter] {
    std::vector<int> lit;
    for (size_t i = 0; i < counter.candleSteps.size(); ++i)
      if (counter.candleSteps[i]->IsTriggerSet("Lit")) lit.push_back(static_cast<int>(i) + 1);
    return lit;
  };
  counter.SetCount(3, 5);
  EXPECT_EQ(litSteps(), std::vector<int>{3});
  // 6 of 5 must be ignored, not clamped: clamping would light step 5 and add it to the list.
  counter.SetCount(6, 5);  // above max
  EXPECT_EQ(litSteps(), std::vector<int>{3});
  counter.SetCount(40, 50);  // no such step
  // Zero candles would mean index -1, so this call must touch no step.
  counter.SetCount(0, 5);
  EXPECT_EQ(litSteps(), std::vector<int>{3});
}

TEST_F(ScreensTest, TheCounterShowsOneStepPerCandleInACentredRow) {
  CandleCounter& counter = *ui->gamePanel->candleCounter;
  counter.SetStepCount(4);
  int shown = 0;
  float sum = 0.0f;
  for (platform::Animator* step : counter.candleSteps) {
    // The counter keeps more steps than the level needs and switches off the spare ones, whose
    // positions do not count.
    if (!step->Object().ActiveSelf()) continue;
    ++shown;
    sum += step->Object().GetComponent<platform::RectTransform>()->AnchoredPosition().x;
  }
  EXPECT_EQ(shown, 4);
  // Offsets in a centred row cancel out: with a spacing of s they are -1.5s, -0.5s, 0.5s and 1.5s.
  EXPECT_NEAR(sum, 0.0f, 0.01f);
}

TEST_F(ScreensTest, TheIceSideTurnsEveryStepToItsIceLook) {
  for (GameMode mode : {GameMode::FIRE, GameMode::ICE}) {
    GamePanel& panel = *ui->gamePanel;
    // Clears what an earlier pass left, so the ice value has to come from the call below.
    for (platform::Animator* step : panel.candleCounter->candleSteps) step->SetBool("IceMode", false);
    panel.SetGameMode(mode, false);
    // Goes over hidden steps too, so one switched on later already has the look of the right side.
    for (platform::Animator* step : panel.candleCounter->candleSteps)
      EXPECT_EQ(step->GetBool("IceMode"), mode == GameMode::ICE);
  }
}

TEST_F(ScreensTest, ALitStepTakesItsLitLook) {
  ui->gamePanel->Object().SetActive(true);
  CandleCounter& counter = *ui->gamePanel->candleCounter;
  counter.SetCount(1, 3);
  Frames(2);
  const CandleStepLook& lit = *counter.candleSteps[0]->Object().GetComponent<CandleStepLook>();
  const CandleStepLook& dark = *counter.candleSteps[1]->Object().GetComponent<CandleStepLook>();
  EXPECT_TRUE(lit.IsLitLook());
  EXPECT_FALSE(dark.IsLitLook());
  // They differ by shape: a flame on the lit step, a bare candle on the other, never both.
  ASSERT_NE(lit.wick, nullptr);
  EXPECT_TRUE(lit.flame->IsEnabled());
  EXPECT_FALSE(lit.wick->IsEnabled());
  EXPECT_FALSE(dark.flame->IsEnabled());
  EXPECT_TRUE(dark.wick->IsEnabled());
  EXPECT_TRUE(lit.flame->sprite.IsIcon());
  EXPECT_FALSE(dark.wick->sprite.IsIcon());
}

// The first show is cut off at 2 and the second runs out, which proves that a show starts again
// from 5 rather than going on from where the last one stopped.
TEST_F(ScreensTest, TheCountdownCountsFromFiveAtEveryShow) {
  CountdownPanel& countdown = *ui->countdownPanel;
  for (int show = 0; show < 2; ++show) {
    ui->ShowCountdownPanel();
    EXPECT_EQ(countdown.timeText->GetText(), "5");
    // Slightly more than a second, so that rounding of the frame times cannot leave the change one
    // frame short. The later waits add up to 3.02 s and 6.02 s.
    RunSeconds(1.02);
    EXPECT_EQ(countdown.timeText->GetText(), "4");
    RunSeconds(2.0);
    EXPECT_EQ(countdown.timeText->GetText(), "2");
    if (show == 1) {
      RunSeconds(3.0);
      EXPECT_EQ(countdown.timeText->GetText(), "0");  // and it stays there
      RunSeconds(2.0);
      EXPECT_EQ(countdown.timeText->GetText(), "0");
    }
    ui->HideCountdownPanel();
    RunSeconds(1.5);  // hidden: no counting
    // The hidden panel keeps its value through 1.5 s: 2 after the first show, 0 after the second.
    EXPECT_EQ(countdown.time, show == 0 ? 2 : 0);
  }
}

TEST_F(ScreensTest, BonusTimeTextReadsPlusSecondsAndGoesAfterThreeSeconds) {
  platform::GameObject& object = engine.CreateObject("BonusTime");
  auto& world = object.AddComponent<platform::WorldText>();
  auto& bonus = object.AddComponent<BonusTimeText>();
  bonus.SetText(5);
  EXPECT_EQ(world.GetText(), "+5s!");
  // 2.9 s and then 3.1 s in total bracket the three seconds without depending on the exact frame.
  RunSeconds(2.9);
  EXPECT_TRUE(object.ActiveSelf());
  RunSeconds(0.2);
  EXPECT_FALSE(object.ActiveSelf());
}

TEST_F(ScreensTest, TheTutorialHandPointsFortyUnitsBelowTheSideToPress) {
  for (int level : {1, 2, 3}) {
    ui->menuPanel->Show();
    TutorialPanel& tutorial = *ui->tutorialPanel;
    tutorial.Show(LevelRules::Make(level, data, 10).taughtSide);
    platform::RectTransform& button = level == 3 ? *tutorial.iceButton : *tutorial.fireButton;
    const glm::vec2 expected = button.CanvasPosition() + glm::vec2(0.0f, -40.0f);
    const glm::vec2 hand = tutorial.handParent->CanvasPosition();
    EXPECT_NEAR(hand.x, expected.x, 0.01f) << "level " << level;
    EXPECT_NEAR(hand.y, expected.y, 0.01f) << "level " << level;
    const glm::vec2 viewport = screens.canvas->CanvasToViewport(button.CanvasPosition());
    EXPECT_EQ(tutorial.circleMaterial->GetVector("_Center"), glm::vec4(viewport, 0.0f, 0.0f)) << "level " << level;
  }
  // Levels 1-2 point right of centre (fire), 3 left (ice).
  EXPECT_LT(ui->tutorialPanel->iceButton->CanvasPosition().x, ui->tutorialPanel->fireButton->CanvasPosition().x);
}

TEST_F(ScreensTest, TheSpinnerTurnsOnRealTimeEvenWhenTheGameIsStopped) {
  ui->UpdateAdSpinner(true);
  platform::Transform& wheel = ui->adSpinner->GetComponentInChildren<Spinner>()->GetTransform();
  // At scale 0 the game's own time stands still, so a spinner driven by it would not turn at all.
  for (float scale : {1.0f, 0.0f}) {
    engine.SetTimeScale(scale);
    wheel.SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    // One frame passes before the first reading, so both readings are taken at the end of a frame
    // and exactly 30 frames lie between them.
    Frame();
    const float first = wheel.LocalEulerAngles().z;
    RunSeconds(0.5);  // 30 frames
    // The angle falls as the wheel turns, hence first minus last. A quarter turn in half a second
    // is 3 degrees a frame.
    float turned = first - wheel.LocalEulerAngles().z;
    // Euler angles may wrap in between. From 10 to 280 the difference is -270; adding 720 gives
    // 450, and the remainder by 360 is the 90 degrees really turned.
    turned = std::fmod(turned + 720.0f, 360.0f);
    EXPECT_NEAR(turned, 90.0f, 1.0f) << "time scale " << scale;
  }
}

// Markers of each look around a camera at the origin looking along +z: arrows of that look for the
// ones off the screen, boxes for the ones on it, icons upright however the arrow turns.
class IndicatorHudTest : public ScreensTest {
 protected:
  void SetUp() override {
    // The base builds the engine's screens first; the services below are added to that engine.
    ScreensTest::SetUp();
    cameras = &engine.AddService(std::make_unique<platform::CameraSystem>(engine));
    engine.AddSystem(cameras);
    indicators = &engine.AddService(std::make_unique<platform::OffScreenIndicators>(engine));
    engine.AddSystem(indicators);
    // Half the canvas size in each direction, so one screen pixel is two canvas units.
    cameras->SetScreenSize(glm::vec2(540.0f, 960.0f));
    platform::CameraPose pose;
    pose.fieldOfView = 60.0f;
    cameras->SetMainPose(pose);
  }
  // A character's marker: the king's, or a fire character's with the side the player plays.
  Target& Marker(glm::vec3 at, bool isKing, GameMode playerSide = GameMode::FIRE) {
    platform::GameObject& o = engine.CreateObject("Marked");
    o.GetTransform().SetPosition(at);
    auto& t = o.AddComponent<Target>();
    t.isKing = isKing;
    // This is the side the player is on, not the side of the marked character; it decides whether
    // a fire character is a friend to thaw or a target.
    t.gameMode = playerSide;
    return t;
  }
  platform::CameraSystem* cameras = nullptr;
  platform::OffScreenIndicators* indicators = nullptr;
};

TEST_F(IndicatorHudTest, EachLookGetsItsOwnArrowAndVisibleMarkersABox) {
  Marker({-50, 0, 10}, false, GameMode::FIRE);  // left: a frozen friend to thaw (FireGuyFrozen)
  Marker({50, 0, 10}, true);                    // right: the king (King)
  Marker({0, 100, 10}, false, GameMode::ICE);   // above: a fire character to hunt (FireTarget)
  Marker({0, 0, 10}, false, GameMode::ICE);     // in view
  Frames(3);
  IndicatorView& view = *screens.indicators;
  static_assert(static_cast<int>(VisualType::FireGuyFrozen) == 0 && static_cast<int>(VisualType::King) == 1 &&
                static_cast<int>(VisualType::FireTarget) == 2);
  for (int look : {0, 1, 2}) EXPECT_EQ(view.ArrowWidgets(look), 1u) << "look " << look;
  EXPECT_EQ(view.BoxWidgets(), 1u);
  ASSERT_NE(view.ArrowWidget(1, 0), nullptr);
  EXPECT_TRUE(view.ArrowWidget(1, 0)->Object().ActiveSelf());
  // The King arrow on the right points right, the FireTarget one above points up; both icons stay upright.
  EXPECT_NEAR(view.ArrowWidget(1, 0)->GetTransform().LocalEulerAngles().z, 0.0f, 0.5f);
  EXPECT_NEAR(std::fmod(view.ArrowWidget(2, 0)->GetTransform().EulerAngles().z + 360.0f, 360.0f), 90.0f, 0.5f);
  for (int look : {0, 1, 2}) {
    auto* icon = view.ArrowWidget(look, 0)->Object().GetComponentInChildren<OffScreenIndicatorIcon>();
    ASSERT_NE(icon, nullptr);
    const glm::quat q = icon->GetTransform().Rotation();
    EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-4f) << "look " << look;
  }
  // The box sits over the marker in the middle of the screen.
  const glm::vec2 box = view.BoxWidget(0)->CanvasPosition();
  EXPECT_NEAR(box.x, 540.0f, 1.0f);
  EXPECT_NEAR(box.y, 960.0f, 1.0f);
}

// Six fire characters out of sight to the left of the ice player: one arrow reading 6, not a column of
// six; the king's arrow, left of a fire player, stands alone and shows his crown, not the star or flame.
TEST_F(IndicatorHudTest, ACrowdOutOfSightOnOneSideIsOneArrowWithItsCountAndTheKingShowsHisCrown) {
  for (int i = 0; i < 6; ++i) Marker({-100.0f, -30.0f + 12.0f * static_cast<float>(i), 10}, false, GameMode::ICE);
  Marker({-100.0f, 0.0f, 10}, true);
  Frames(3);
  IndicatorView& view = *screens.indicators;
  std::vector<std::string> counts;
  for (size_t slot = 0; slot < view.ArrowWidgets(2); ++slot)
    if (view.ArrowWidget(2, slot)->Object().ActiveSelf()) counts.push_back(view.ArrowCount(2, slot));
  EXPECT_EQ(counts, std::vector<std::string>{"6"});
  ASSERT_GE(view.ArrowWidgets(1), 1u);
  EXPECT_EQ(view.ArrowCount(1, 0), "") << "the king is one";
  platform::GameObject* icon = view.ArrowWidget(1, 0)->Object().FindChild("Badge/Icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetComponent<platform::UiImage>()->sprite.icon, 7) << "the crown";
}

namespace {
struct StandingCandle : platform::Component, ICandle {
  bool IsLit() const override { return false; }
};
}  // namespace

// The steering hint keeps off the candles: over one at its middle spot it stands at the left, over one
// there too at the right, and back in the middle once they are gone. (Camera at the origin along +z: at
// 10 m the middle spot's centre, 240 units above the bottom, is 4.33 m down; the left spot 1.8 m left.)
TEST_F(IndicatorHudTest, TheSteeringHintStandsWhereItCoversNoCandle) {
  ui->ShowGamePanel();
  Frames(2);
  auto* spot = ui->joystickTutorial->GetComponent<SteeringHintSpot>();
  ASSERT_NE(spot, nullptr);
  ASSERT_EQ(spot->spots.size(), 3u);
  EXPECT_EQ(spot->CurrentSpot(), 0u);
  auto candle = [this](glm::vec3 at) -> platform::GameObject& {
    platform::GameObject& o = engine.CreateObject("Candle");
    o.GetTransform().SetPosition(at);
    o.AddComponent<StandingCandle>();
    return o;
  };
  platform::GameObject& middle = candle({0.0f, -4.33f, 10.0f});
  Frames(2);
  EXPECT_EQ(spot->CurrentSpot(), 1u);
  auto* rect = ui->joystickTutorial->GetComponent<platform::RectTransform>();
  EXPECT_EQ(rect->AnchoredPosition(), spot->spots[1]);
  platform::GameObject& left = candle({-1.8f, -4.33f, 10.0f});
  Frames(2);
  EXPECT_EQ(spot->CurrentSpot(), 2u);
  engine.Destroy(middle);
  engine.Destroy(left);
  Frames(2);
  EXPECT_EQ(spot->CurrentSpot(), 0u);
}

// A character standing under the candle counter shows through it: the counter fades to 30 % while he is
// there and comes back once he walks off. (At 10 m along +z the counter's row, 250 units below the top,
// is 4.6 m up; the king's box reaches 2 m above his feet.)
TEST_F(IndicatorHudTest, TheCandleCounterFadesWhileACharacterStandsUnderIt) {
  ui->gamePanel->SetCandleTotal(5);
  ui->gamePanel->Object().SetActive(true);
  CandleCounter& counter = *ui->gamePanel->candleCounter;
  Frames(2);
  EXPECT_FLOAT_EQ(counter.opacity, 1.0f);
  Target& king = Marker({0.0f, 3.5f, 10.0f}, true);
  RunSeconds(0.5);
  EXPECT_FLOAT_EQ(counter.opacity, 0.3f);
  const auto* step = counter.candleSteps[0]->Object().GetComponent<CandleStepLook>();
  EXPECT_LT(step->plate->colour.w, 0.35f) << "its steps are drawn see-through";
  king.GetTransform().SetPosition({0.0f, -2.0f, 10.0f});  // down the arena, away from the counter
  RunSeconds(0.5);
  EXPECT_FLOAT_EQ(counter.opacity, 1.0f);
}

TEST_F(IndicatorHudTest, UnusedIndicatorsAreHidden) {
  Target& marker = Marker({-50, 0, 10}, true);
  Frames(3);
  IndicatorView& view = *screens.indicators;
  ASSERT_EQ(view.ArrowWidgets(1), 1u);
  EXPECT_TRUE(view.ArrowWidget(1, 0)->Object().ActiveSelf());
  // Disabling the marker is enough to retire its arrow; the object itself stays.
  marker.SetEnabled(false);
  Frames(3);
  // The arrow widget is kept in its slot and switched off, so it can still be reached here.
  EXPECT_FALSE(view.ArrowWidget(1, 0)->Object().ActiveSelf());
}

TEST_F(IndicatorHudTest, ShownIndicatorsHideWhenNothingIsDrawnAndShowAgainAfter) {
  Marker({-50, 0, 10}, true);
  Frames(3);
  IndicatorView& view = *screens.indicators;
  ASSERT_EQ(view.ArrowWidgets(1), 1u);
  EXPECT_TRUE(view.ArrowWidget(1, 0)->Object().ActiveSelf());
  engine.SetDrawing(false);
  Frames(3);
  EXPECT_FALSE(view.ArrowWidget(1, 0)->Object().ActiveSelf());
  engine.SetDrawing(true);
  Frames(3);
  // Still one widget: the hidden arrow was taken up again instead of a second one being made.
  EXPECT_EQ(view.ArrowWidgets(1), 1u);
  EXPECT_TRUE(view.ArrowWidget(1, 0)->Object().ActiveSelf());
}

namespace {
// The canvas bounds of a widget and everything under it.
platform::UiRect Bounds(const platform::Transform& root) {
  // Starts inside out, so the first real rectangle replaces both corners. If nothing below has a
  // rectangle the box stays that way, and Overlap() then finds it over nothing.
  platform::UiRect box{glm::vec2(1e9f), glm::vec2(-1e9f)};
  // An object without a rectangle of its own adds nothing itself, but its children are still
  // visited.
  if (const auto* rect = root.Object().GetComponent<platform::RectTransform>()) {
    const platform::UiRect r = rect->CanvasRect();
    box = {glm::min(box.min, r.min), glm::max(box.max, r.max)};
  }
  // Canvas rectangles share one coordinate system, so a child's box is merged without adding its
  // parent's offset. Inactive children count as well.
  for (const platform::Transform* child : root.Children()) {
    const platform::UiRect r = Bounds(*child);
    box = {glm::min(box.min, r.min), glm::max(box.max, r.max)};
  }
  return box;
}
bool Overlap(const platform::UiRect& a, const platform::UiRect& b) {
  // Strict comparisons: boxes that merely touch do not overlap, so one ending at x = 10 and
  // another starting there are apart.
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}
}  // namespace

TEST_F(IndicatorHudTest, ArrowsShowWholeApartAndClearOfTheTopBarAndTheBanner) {
  // Three fire characters far to the right at nearly one angle (the ice player hunting them), two
  // far above, one straight behind and one down to the left.
  for (float y : {0.0f, 0.4f, -0.4f}) Marker({100, y, 10}, false, GameMode::ICE);
  Marker({0, 100, 10}, false, GameMode::ICE);
  Marker({3, 100, 10}, true);
  // A point behind the camera has no proper place on the screen, yet it must still get an arrow.
  Marker({0, 0, -10}, false, GameMode::ICE);
  Marker({-60, -100, 10}, false, GameMode::ICE);
  Frames(3);
  IndicatorView& view = *screens.indicators;
  std::vector<platform::RectTransform*> shown;
  // Look 0 is left out because no marker here is a frozen friend: one is the king and the others
  // are targets of the ice player.
  for (int look : {1, 2})
    for (size_t slot = 0; slot < view.ArrowWidgets(look); ++slot)
      if (view.ArrowWidget(look, slot)->Object().ActiveSelf()) shown.push_back(view.ArrowWidget(look, slot));
  // Three on the right, two above, one behind and one down to the left. Arrows pushed apart must
  // all be kept, not dropped for lack of room.
  ASSERT_EQ(shown.size(), 7u);

  const char* hud[] = {"LevelPlate", "GoldPlate", "UITimer"};
  for (platform::RectTransform* arrow : shown) {
    // The box includes the arrow's children, so a badge or tip sticking out counts against the
    // limits too.
    const platform::UiRect whole = Bounds(arrow->GetTransform());
    EXPECT_GE(whole.min.x, 0.0f);
    EXPECT_LE(whole.max.x, 1080.0f);
    EXPECT_GE(whole.min.y, 120.0f) << "under the banner strip";
    EXPECT_LE(whole.max.y, 1920.0f);
    for (const char* name : hud) {
      platform::GameObject* bar = engine.FindByName(name);
      ASSERT_NE(bar, nullptr) << name;
      EXPECT_FALSE(Overlap(whole, bar->GetComponent<platform::RectTransform>()->CanvasRect()))
          << "arrow at " << arrow->CanvasPosition().x << "," << arrow->CanvasPosition().y << " covers " << name;
    }
    for (platform::RectTransform* other : shown) {
      if (other == arrow) continue;
      // Measured between centres in a straight line, so arrows may be close in one direction if
      // they are far enough apart in the other.
      EXPECT_GE(glm::length(other->CanvasPosition() - arrow->CanvasPosition()), 112.0f) << "badges overlap";
    }
  }
}

TEST_F(ScreensTest, TheTopBandNamesKeepOutOfCoversTheWholeTopBar) {
  SetUpLevel(5);
  Frames(2);
  // Starts at the top edge of the canvas and comes down to the lowest of the three plates.
  float lowest = 1920.0f;  // canvas y of the bar's lowest edge (y up)
  for (const char* name : {"LevelPlate", "GoldPlate", "UITimer"}) {
    platform::GameObject* plate = engine.FindByName(name);
    ASSERT_NE(plate, nullptr) << name;
    lowest = std::min(lowest, plate->GetComponent<platform::RectTransform>()->CanvasRect().min.y);
  }
  // Ties the constant to the real layout from both sides. If the lowest edge were at 1800, the bar
  // would take 120 units and the constant would have to lie between 120 and 128.
  EXPECT_LE(1920.0f - lowest, kHudTopBand);
  EXPECT_GE(1920.0f - lowest, kHudTopBand - 8.0f) << "and not much more, or names near the top are pushed down";
}

// The band the follow camera keeps the arena below in play reaches past both candle counters, however
// many candles they show.
TEST_F(ScreensTest, TheCameraBandOfPlayCoversBothCandleCounters) {
  GamePanel& panel = *ui->gamePanel;
  panel.Object().SetActive(true);
  for (CandleCounter* counter : {panel.candleCounter, panel.candleCounterTutorial}) {
    counter->Object().SetActive(true);
    // The smallest and the largest count, since the counter may arrange its steps differently for
    // each.
    for (int candles : {1, kMaxCandlesPerLevel}) {
      counter->SetStepCount(candles);
      // No frame runs between the change and the reading, so the layout is brought up to date by
      // hand.
      screens.canvas->Layout();
      const float lowest = counter->Object().GetComponent<platform::RectTransform>()->CanvasRect().min.y;
      EXPECT_LE(1920.0f - lowest, kHudPlayTopBand) << counter->Object().Name() << " with " << candles;
      for (platform::Animator* step : counter->candleSteps) {
        if (!step->Object().ActiveInHierarchy()) continue;
        // A step may reach below the counter's own rectangle, which does not take its children
        // into account, so the steps are measured separately.
        const float stepLowest = step->Object().GetComponent<platform::RectTransform>()->CanvasRect().min.y;
        EXPECT_LE(1920.0f - stepLowest, kHudPlayTopBand) << counter->Object().Name() << " with " << candles;
      }
    }
  }
}

// Texts laid straight over the arena read on any floor (grass, sand, ice): each has a dark outline.
TEST_F(ScreensTest, TextsOverTheArenaCarryADarkOutline) {
  for (const char* words : {"Choose your side", "Drag to move", "<sprite=4> Frozen! <sprite=4>"}) {
    const platform::Text* found = nullptr;
    // Texts are found by their whole content, sprite tags included; a change of wording has to be
    // made here as well.
    for (const platform::Text* text : engine.FindObjectsOfType<platform::Text>(true))
      if (text->GetText() == words) found = text;
    ASSERT_NE(found, nullptr) << words;
    ASSERT_NE(found->material, nullptr) << words;
    EXPECT_EQ(found->material->look, platform::MaterialLook::Outline) << words;
    EXPECT_GE(found->material->outlineWidth, 3.0f) << words;
    const glm::vec4 edge = found->material->outlineColour;
    // The sum of red, green and blue stays below 1, which is less than a third for each on
    // average.
    EXPECT_LT(edge.x + edge.y + edge.z, 1.0f) << words << ": the edge is dark";
    // The outline also has to be nearly opaque, or a bright floor would shine through it.
    EXPECT_GE(edge.w, 0.85f) << words;
  }
}

// Names over a crowd around the frozen player make way for the countdown badge and its "Frozen!" caption.
TEST_F(ScreensTest, TheFrozenBadgeAndCaptionKeepNamesOut) {
  platform::GameObject* countdown = engine.FindByName("CountdownPanel");
  ASSERT_NE(countdown, nullptr);
  int marked = 0;
  for (const platform::Widget* widget : engine.FindObjectsOfType<platform::Widget>(true)) {
    // Direct children alone count, so a widget of the same name deeper down cannot stand in for
    // the badge or the caption.
    if (widget->GetTransform().Parent() != &countdown->GetTransform()) continue;
    const std::string& name = widget->Object().Name();
    if (name == "Halo" || name == "Caption") {
      EXPECT_TRUE(widget->keepsSceneTextsOut) << name;
      ++marked;
    }
  }
  // Without this a renamed widget would be passed over in the loop and the test would succeed
  // having checked nothing.
  EXPECT_EQ(marked, 2);
}

TEST_F(IndicatorHudTest, ArrowsAlongTheBottomKeepOffTheSteeringHintWhileItShowsAndOnlyThoseOverIt) {
  // Fire characters below the screen: straight down, and low to the left and to the right.
  for (glm::vec3 at : {glm::vec3(0, -100, 10), glm::vec3(-60, -100, 10), glm::vec3(60, -100, 10)})
    Marker(at, false, GameMode::ICE);
  IndicatorView& view = *screens.indicators;
  // The shown arrows' boxes, from left to right.
  auto shownArrows = [&view] {
    std::vector<platform::UiRect> shown;
    for (size_t slot = 0; slot < view.ArrowWidgets(2); ++slot)
      if (view.ArrowWidget(2, slot)->Object().ActiveSelf())
        shown.push_back(Bounds(view.ArrowWidget(2, slot)->GetTransform()));
    std::sort(shown.begin(), shown.end(),
              [](const platform::UiRect& a, const platform::UiRect& b) { return a.min.x < b.min.x; });
    return shown;
  };
  platform::GameObject* hint = ui->joystickTutorial;
  ASSERT_NE(hint, nullptr);

  ui->ShowGamePanel();
  Frames(3);
  ASSERT_TRUE(hint->ActiveInHierarchy());
  const platform::UiRect hintBox = Bounds(hint->GetTransform());
  std::vector<platform::UiRect> shown = shownArrows();
  ASSERT_EQ(shown.size(), 3u);
  for (const platform::UiRect& arrow : shown)
    EXPECT_FALSE(Overlap(arrow, hintBox))
        << "arrow at " << arrow.Centre().x << "," << arrow.Centre().y << " covers the hint";
  EXPECT_GE(shown[1].min.y, hintBox.max.y - 1.0f) << "the arrow straight down stands on the hint";
  const std::vector<platform::UiRect> withHint = shown;

  // Once the hint is gone the middle arrow goes back down to the banner strip; the arrows beside the
  // hint were there all along.
  ui->HideTutorial();
  Frames(3);
  shown = shownArrows();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_LT(shown[1].min.y, withHint[1].min.y - 150.0f) << "back down from the hint's top";
  EXPECT_GE(shown[1].min.y, 120.0f) << "still over the banner strip";
  for (size_t side : {size_t{0}, size_t{2}}) {
    EXPECT_LT(shown[side].min.y, 120.0f + 100.0f) << "low at the edge, near the corner";
    EXPECT_EQ(withHint[side], shown[side]) << "an arrow beside the hint keeps its place while it shows";
  }
}

// Names over characters at the top of the arena show below the candle counter, not under its plates.
TEST_F(ScreensTest, TheCandleCountersKeepNamesOut) {
  for (const char* counterName : {"CandleCounter", "CandleCounterTutorial"}) {
    platform::GameObject* counter = engine.FindByName(counterName);
    ASSERT_NE(counter, nullptr) << counterName;
    int plates = 0;
    for (const platform::Widget* widget : counter->GetComponentsInChildren<platform::Widget>(true)) {
      if (widget->GetTransform().Parent() != &counter->GetTransform()) continue;  // a step's own plate
      EXPECT_TRUE(widget->keepsSceneTextsOut) << counterName << " " << widget->Object().Name();
      ++plates;
    }
    // Makes sure the loop has checked at least one plate.
    EXPECT_GT(plates, 0) << counterName;
  }
}

// An arrow's badge is kept clear of names placed in the scene, like any box that keeps them out.
TEST_F(IndicatorHudTest, ArrowBadgesKeepNamesOffThem) {
  Marker({100, 0, 10}, true);
  Frames(3);
  platform::RectTransform* arrow = screens.indicators->ArrowWidget(1, 0);
  ASSERT_NE(arrow, nullptr);
  bool marked = false;
  // Searches the whole arrow and accepts a badge at any depth, as long as that same widget is the
  // one that keeps names out.
  for (const platform::Widget* widget : arrow->Object().GetComponentsInChildren<platform::Widget>())
    marked = marked || (widget->Object().Name() == "Badge" && widget->keepsSceneTextsOut);
  EXPECT_TRUE(marked);
}

TEST_F(ScreensTest, TheTutorialHandLeavesTheNameOfItsButtonUncovered) {
  for (int level : {1, 3}) {
    ui->menuPanel->Show();
    TutorialPanel& tutorial = *ui->tutorialPanel;
    tutorial.Show(LevelRules::Make(level, data, 10).taughtSide);
    platform::RectTransform& button = level == 3 ? *tutorial.iceButton : *tutorial.fireButton;
    const platform::Text* name = nullptr;
    for (const platform::Text* text : button.Object().GetComponentsInChildren<platform::Text>())
      if (text->Object().Name() == "Name") name = text;
    ASSERT_NE(name, nullptr) << "level " << level;
    ASSERT_TRUE(name->autoSize) << "the name shrinks to its box rather than spill out of it";
    const platform::UiRect nameBox = name->Object().GetComponent<platform::RectTransform>()->CanvasRect();
    const platform::UiRect buttonBox = button.CanvasRect();
    for (const platform::Transform* part : tutorial.handParent->GetTransform().Children()) {
      const platform::UiRect box = Bounds(*part);
      EXPECT_FALSE(Overlap(box, nameBox)) << part->Object().Name() << " over the name, level " << level;
      if (part->Object().Name() == "Tip") {
        EXPECT_TRUE(Overlap(box, buttonBox)) << "the fingertip touches the button, level " << level;
      }
    }
  }
}

// The steering hint names the input the player last used, and follows a change while it shows; the
// stick values a script or the autopilot sets say nothing of the device.
TEST_F(ScreensTest, TheSteeringHintNamesTheInputInUse) {
  SetUpLevel(1, false, true);
  ui->ShowGamePanel();
  Frame();
  MoveHint* hint = ui->joystickTutorial->GetComponent<MoveHint>();
  ASSERT_NE(hint, nullptr);
  ASSERT_NE(hint->text, nullptr);
  EXPECT_EQ(hint->text->GetText(), "Drag to move") << "before any input";
  platform::Input& input = engine.GetInput();
  struct Step {
    const char* what;
    std::function<void()> use;
    const char* says;
  } const steps[] = {
      {"a key", [&] { input.SetKey(platform::Key::Num2, true); }, "WASD or arrows to move"},
      {"a script's stick",
       [&] {
         input.SetStick({0.8f, 0.0f});
       },
       "WASD or arrows to move"},
      {"a controller button", [&] { input.SetKey(platform::Key::PadA, true); }, "Left stick to move"},
      {"a press",
       [&] {
         input.PushPointer({platform::PointerEvent::Kind::Press, {100.0f, 100.0f}, 0});
       },
       "Drag to move"},
      {"the controller's stick", [&] { input.NoteControllerUsed(); }, "Left stick to move"},
      {"an arrow key", [&] { input.SetKey(platform::Key::Left, true); }, "WASD or arrows to move"},
      {"an AZERTY keyboard's labels", [&] { input.SetMovementKeyLabels("ZQSD"); }, "ZQSD or arrows to move"},
  };
  for (const Step& s : steps) {
    input.BeginFrame();
    s.use();
    engine.Frame(emberfrost::testing::kFrame);
    EXPECT_EQ(hint->text->GetText(), s.says) << "after " << s.what;
  }
  // Shown again later, it starts with the input in use then.
  ui->HideTutorial();
  input.BeginFrame();
  input.SetKey(platform::Key::PadB, true);
  engine.Frame(emberfrost::testing::kFrame);
  ui->ShowGamePanel();
  EXPECT_EQ(hint->text->GetText(), "Left stick to move");
}
