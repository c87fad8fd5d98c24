#include "platform/camera/CameraSystem.h"
#include "platform/indicators/OffScreenIndicators.h"
#include "platform/runtime/Engine.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;

namespace {

// Camera at the origin looking along +Z on a 540 x 960 portrait screen.
class OffScreenIndicatorsTest : public ::testing::Test {
 protected:
  OffScreenIndicatorsTest()
      : cameras(engine.AddService(std::make_unique<CameraSystem>(engine))),
        indicators(engine.AddService(std::make_unique<OffScreenIndicators>(engine))) {
    engine.AddSystem(&cameras);
    engine.AddSystem(&indicators);
    cameras.SetScreenSize(glm::vec2(540.0f, 960.0f));
    CameraPose pose;
    pose.fieldOfView = 60.0f;
    cameras.SetMainPose(pose);
    // Leaves arrows the rectangle x 40 to 500, y 40 to 920 on this screen. The edge coordinates
    // expected below come from it, so changing the margin or the screen size means changing them
    // too.
    indicators.edgeMargin = 40.0f;
  }
  // The returned reference points at a component that belongs to the new object, so it must not be
  // used once that object has been destroyed and a frame has run.
  IndicatorTarget& Marker(glm::vec3 at, int look = 0) {
    GameObject& o = engine.CreateObject("Marked");
    o.GetTransform().SetPosition(at);
    auto& t = o.AddComponent<IndicatorTarget>();
    t.look = look;
    return t;
  }
  // Matches by the component's address. The result points into the indicators' own list, which a
  // Frame fills again, so look it up anew after each Frame instead of keeping it. It is null when
  // the target has no placement.
  const IndicatorPlacement* PlacementOf(const IndicatorTarget& t) const {
    for (const IndicatorPlacement& p : indicators.Placements())
      if (p.target == &t) return &p;
    return nullptr;
  }
  // Stays the first member: members are initialised in declaration order, and both references
  // below are obtained from this engine in the constructor.
  Engine engine;
  CameraSystem& cameras;
  OffScreenIndicators& indicators;
};

}  // namespace

TEST_F(OffScreenIndicatorsTest, ArrowsSitOnTheInsetEdgePointingTowardsTheTarget) {
  struct Case {
    const char* what;
    glm::vec3 at;
    glm::vec2 expectedPosition;
    float expectedAngle;
  };
  // Screen y grows downwards while angles count upwards as positive, so the high target has y 40
  // with angle 90 and the low one y 920 with -90. A target straight behind has no sideways
  // direction at all; its arrow is expected at the middle of the bottom edge, pointing down.
  const Case cases[] = {
      {"behind and to the left", {-10, 0, -10}, {40, 480}, 180.0f},
      {"far to the right", {100, 0, 10}, {500, 480}, 0.0f},
      {"high above", {0, 100, 10}, {270, 40}, 90.0f},
      {"below, in front", {0, -100, 10}, {270, 920}, -90.0f},
      {"straight behind", {0, 0, -10}, {270, 920}, -90.0f},
  };
  for (const Case& c : cases) {
    IndicatorTarget& t = Marker(c.at);
    engine.Frame(0.1);
    const IndicatorPlacement* p = PlacementOf(t);
    ASSERT_NE(p, nullptr) << c.what;
    EXPECT_EQ(p->kind, IndicatorKind::Arrow) << c.what;
    EXPECT_FALSE(p->onScreen) << c.what;
    EXPECT_NEAR(p->screenPosition.x, c.expectedPosition.x, 0.5f) << c.what;
    EXPECT_NEAR(p->screenPosition.y, c.expectedPosition.y, 0.5f) << c.what;
    EXPECT_NEAR(p->angle, c.expectedAngle, 0.1f) << c.what;
    // Takes this case's marker out before the next one is created, so the cases do not share the
    // screen. Both t and p are finished with here.
    engine.Destroy(t.Object());
  }
}

TEST_F(OffScreenIndicatorsTest, DiagonalArrowKeepsItsDirectionAndTouchesTheNearerEdge) {
  IndicatorTarget& t = Marker({50, 50, 10});  // up and to the right, far off screen
  engine.Frame(0.1);
  const IndicatorPlacement* p = PlacementOf(t);
  ASSERT_NE(p, nullptr);
  const glm::vec3 projected = cameras.WorldToScreenPoint({50, 50, 10});
  // Compares directions from the screen centre (270, 480), dropping the projected depth. A dot
  // product of unit vectors within 1e-5 of 1 allows about a quarter of a degree between them.
  const glm::vec2 towards = glm::normalize(glm::vec2(projected) - glm::vec2(270, 480));
  const glm::vec2 placed = glm::normalize(p->screenPosition - glm::vec2(270, 480));
  EXPECT_NEAR(glm::dot(towards, placed), 1.0f, 1e-5f);
  // From the centre it is 230 pixels to the right inset edge but 440 to the top one. Going equally
  // far right and up, the arrow meets x = 500 first, at a y of about 250.
  EXPECT_NEAR(p->screenPosition.x, 500.0f, 0.5f);  // the narrow side of a portrait screen is met first
  EXPECT_GT(p->angle, 0.0f);
  EXPECT_LT(p->angle, 90.0f);
}

// A target on the camera's axis projects to the screen centre, so the box position needs no
// projection arithmetic. The distance is in world units from the camera, not in pixels.
TEST_F(OffScreenIndicatorsTest, VisibleTargetGetsABoxOverIt) {
  IndicatorTarget& t = Marker({0, 0, 10});
  t.colour = {0.2f, 0.4f, 1.0f, 1.0f};
  engine.Frame(0.1);
  const IndicatorPlacement* p = PlacementOf(t);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, IndicatorKind::Box);
  EXPECT_TRUE(p->onScreen);
  EXPECT_NEAR(p->screenPosition.x, 270.0f, 1e-3f);
  EXPECT_NEAR(p->screenPosition.y, 480.0f, 1e-3f);
  EXPECT_NEAR(p->distance, 10.0f, 1e-4f);
  EXPECT_EQ(p->colour, t.colour);
}

// Each marker is left out for a different reason: one is disabled, one is out of view but wants no
// arrow, one is in view but wants no box. An unwanted kind is not replaced by the other kind.
TEST_F(OffScreenIndicatorsTest, DisabledMarkersAndUnwantedKindsArePlacedNowhere) {
  IndicatorTarget& off = Marker({-10, 0, -10});
  IndicatorTarget& noArrow = Marker({-10, 0, -10});
  IndicatorTarget& noBox = Marker({0, 0, 10});
  off.SetEnabled(false);
  noArrow.arrowWanted = false;
  noBox.boxWanted = false;
  engine.Frame(0.1);
  EXPECT_TRUE(indicators.Placements().empty());
  off.SetEnabled(true);
  engine.Frame(0.1);
  ASSERT_EQ(indicators.Placements().size(), 1u);
  EXPECT_EQ(indicators.Placements()[0].target, &off);
}

TEST_F(OffScreenIndicatorsTest, PoolsGrowOnDemandPerLookAndKeepTheirSlots) {
  std::vector<std::pair<int, size_t>> created;
  // Records arrow slots only, so a box slot does not disturb the list compared below. The list is
  // captured by reference and has to outlive the frames that call this.
  indicators.onSlotCreated = [&](IndicatorKind kind, int look, size_t slot) {
    if (kind == IndicatorKind::Arrow) created.emplace_back(look, slot);
  };
  IndicatorTarget& king = Marker({-10, 0, -10}, 1);
  IndicatorTarget& a = Marker({10, 0, -10}, 2);
  IndicatorTarget& b = Marker({10, 5, -10}, 2);
  IndicatorTarget& c = Marker({10, -5, -10}, 2);
  engine.Frame(0.1);
  EXPECT_EQ(indicators.ArrowPoolSize(0), 0u);
  EXPECT_EQ(indicators.ArrowPoolSize(1), 1u);
  EXPECT_EQ(indicators.ArrowPoolSize(2), 3u);
  // Slot numbers start at 0 within each look: the single arrow of look 1 and the first of look 2
  // both get slot 0. The comparison also fixes the order of creation.
  EXPECT_EQ(created, (std::vector<std::pair<int, size_t>>{{1, 0}, {2, 0}, {2, 1}, {2, 2}}));
  EXPECT_EQ(PlacementOf(c)->slot, 2u);

  // Fewer markers: the pool keeps its size, nothing new is created.
  a.SetEnabled(false);
  engine.Frame(0.1);
  EXPECT_EQ(indicators.ArrowPoolSize(2), 3u);
  EXPECT_EQ(created.size(), 4u);
  // Slots are handed out without gaps among the markers shown in a frame. With a disabled, c moves
  // from slot 2 to slot 1, so a slot number does not identify a marker across frames.
  EXPECT_EQ(PlacementOf(b)->slot, 0u);
  EXPECT_EQ(PlacementOf(c)->slot, 1u);
  // A marker that comes on screen takes a box instead.
  king.Object().GetTransform().SetPosition({0, 0, 10});
  engine.Frame(0.1);
  EXPECT_EQ(PlacementOf(king)->kind, IndicatorKind::Box);
  EXPECT_EQ(indicators.BoxPoolSize(), 1u);
}

TEST_F(OffScreenIndicatorsTest, DestroyedMarkerLeavesTheFacility) {
  IndicatorTarget& t = Marker({0, 0, 10});
  engine.Frame(0.1);
  EXPECT_EQ(indicators.TargetCount(), 1u);
  engine.Destroy(t.Object());
  engine.Frame(0.1);
  EXPECT_EQ(indicators.TargetCount(), 0u);
  // In the frame that removes the object, the test asks only that no placement has a null target.
  // An empty list is required one frame later.
  for (const IndicatorPlacement& p : indicators.Placements()) EXPECT_NE(p.target, nullptr);
  engine.Frame(0.1);
  EXPECT_TRUE(indicators.Placements().empty());
}

// A new scene's first frame has nothing to show of the last scene's arrows and boxes.
TEST_F(OffScreenIndicatorsTest, ASceneLoadTakesTheLastScenesPlacementsAlong) {
  // The scene's setup creates nothing, so whatever is still placed after the load could only be
  // left over from the two markers below.
  engine.RegisterScene("Level", [](Engine&) {});
  Marker({100, 0, 10});
  Marker({0, 0, 10});
  engine.Frame(0.1);
  ASSERT_EQ(indicators.Placements().size(), 2u);
  engine.LoadScene("Level");
  engine.Frame(0.1);
  EXPECT_TRUE(indicators.Placements().empty());
}

namespace {
struct KingMarker : IndicatorTarget {
  bool isKing = false;
  // Chosen through the virtual call instead of the look field. The test sets isKing after adding
  // the component, so the look has to be read when the frame places the marker, not when the
  // component is added.
  int LookIndex() const override { return isKing ? 1 : 0; }
};
}  // namespace

TEST_F(OffScreenIndicatorsTest, GameMarkerChoosesItsLook) {
  GameObject& o = engine.CreateObject("King");
  o.GetTransform().SetPosition({0, 0, -10});
  auto& king = o.AddComponent<KingMarker>();
  king.isKing = true;
  engine.Frame(0.1);
  ASSERT_EQ(indicators.Placements().size(), 1u);
  EXPECT_EQ(indicators.Placements()[0].look, 1);
}

TEST_F(OffScreenIndicatorsTest, ArrowsInOneDirectionSpreadAlongTheEdgeClearOfReservedBars) {
  indicators.arrowSpacing = 64.0f;
  // Adds to the margin: arrows may now lie at y from 120 + 40 = 160 to 960 - 60 - 40 = 860, while
  // x keeps its 40 to 500.
  indicators.reserved = {0.0f, 120.0f, 0.0f, 60.0f};  // a top bar and a bottom banner
  // Three characters far to the right at nearly one angle, and one far above (its arrow must stay
  // below the top bar) and one straight behind (above the banner).
  IndicatorTarget& a = Marker({100, 0, 10});
  // Half a unit up at 100 across shifts an arrow by only about 1 pixel at the right edge, so
  // without spreading these three would lie on top of each other.
  IndicatorTarget& b = Marker({100, 0.5f, 10});
  IndicatorTarget& c = Marker({100, -0.5f, 10});
  IndicatorTarget& up = Marker({0, 100, 10});
  IndicatorTarget& behind = Marker({0, 0, -10});
  engine.Frame(0.1);
  const IndicatorTarget* all[] = {&a, &b, &c, &up, &behind};
  for (const IndicatorTarget* t : all) {
    const IndicatorPlacement* p = PlacementOf(*t);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->screenPosition.x, 40.0f - 1e-3f);
    EXPECT_LE(p->screenPosition.x, 500.0f + 1e-3f);
    EXPECT_GE(p->screenPosition.y, 160.0f - 1e-3f);
    EXPECT_LE(p->screenPosition.y, 860.0f + 1e-3f);
    for (const IndicatorTarget* other : all) {
      if (other == t) continue;
      EXPECT_GE(glm::length(PlacementOf(*other)->screenPosition - p->screenPosition), 64.0f - 1e-2f);
    }
  }
  // Along the right edge in the order of their targets, top first; each still points right.
  EXPECT_LT(PlacementOf(b)->screenPosition.y, PlacementOf(a)->screenPosition.y);
  EXPECT_LT(PlacementOf(a)->screenPosition.y, PlacementOf(c)->screenPosition.y);
  EXPECT_NEAR(PlacementOf(a)->angle, 0.0f, 1.0f);
  EXPECT_NEAR(PlacementOf(up)->screenPosition.y, 160.0f, 1e-3f);
  EXPECT_NEAR(PlacementOf(behind)->screenPosition.y, 860.0f, 1e-3f);

  // Next frame, same scene: the same places (no drift, no reshuffle).
  std::vector<glm::vec2> first;
  // Copies the positions, since the next Frame refills the placements. The exact comparison
  // afterwards would catch spreading that started from the previous frame's result and crept on.
  for (const IndicatorTarget* t : all) first.push_back(PlacementOf(*t)->screenPosition);
  engine.Frame(0.1);
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(PlacementOf(*all[i])->screenPosition, first[i]) << i;
}

TEST_F(OffScreenIndicatorsTest, InsetsWiderThanTheScreenLeaveASmallBoxAtTheCentre) {
  // 400 + 40 from both sides would put the left limit at 440 and the right one at 100, an inverted
  // rectangle. It must collapse round the centre instead.
  indicators.reserved = {400.0f, 0.0f, 400.0f, 0.0f};
  const EdgeRect rect = indicators.ArrowRect({540.0f, 960.0f});
  EXPECT_LE(rect.min.x, rect.max.x);
  EXPECT_NEAR((rect.min.x + rect.max.x) * 0.5f, 270.0f, 1e-3f);
  IndicatorTarget& t = Marker({-10, 0, -10});
  engine.Frame(0.1);
  ASSERT_NE(PlacementOf(t), nullptr);
  // The target is to the left, so its arrow sits on the left side of the collapsed box, 1 pixel
  // from the centre at 270.
  EXPECT_NEAR(PlacementOf(t)->screenPosition.x, 269.0f, 1e-3f);
}

// Headless nothing is drawn, so nothing is placed; drawing again places as before.
TEST_F(OffScreenIndicatorsTest, PlacesNothingWhileTheEngineDrawsNothing) {
  IndicatorTarget& off = Marker({100, 0, 10});
  Marker({0, 0, 10});
  engine.Frame(0.1);
  ASSERT_EQ(indicators.Placements().size(), 2u);
  engine.SetDrawing(false);
  engine.Frame(0.1);
  // The list is emptied, not left as the last drawn frame had it, so readers do not see stale
  // placements while drawing is off.
  EXPECT_TRUE(indicators.Placements().empty());
  engine.SetDrawing(true);
  engine.Frame(0.1);
  ASSERT_EQ(indicators.Placements().size(), 2u);
  const IndicatorPlacement* p = PlacementOf(off);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, IndicatorKind::Arrow);
  EXPECT_NEAR(p->screenPosition.x, 500.0f, 0.5f);
}

// A marker stands for a body: while any of it is in view there is no arrow (the player sees the
// character), and one hidden wholly under a covered band (a HUD bar) gets its arrow though it is inside
// the screen. At 10 m the half-width in view is 10 tan 30 x 9/16 = 3.25 m, the half-height 5.77 m.
TEST_F(OffScreenIndicatorsTest, AnArrowOnlyForABodyWhollyOutOfViewOrUnderACoveredBand) {
  struct Case {
    const char* what;
    glm::vec3 at;
    float radius, height, coveredTop;
    bool arrow;
  };
  const Case cases[] = {
      {"point just past the right edge, no body", {3.5f, 0, 10}, 0.0f, 0.0f, 0.0f, true},
      {"the same with a body reaching into view", {3.5f, 0, 10}, 0.45f, 1.8f, 0.0f, false},
      {"a body wholly past the right edge", {4.0f, 0, 10}, 0.45f, 1.8f, 0.0f, true},
      {"high up, in view", {0, 5.0f, 10}, 0.1f, 0.3f, 0.0f, false},
      {"high up, under a 100 px top bar", {0, 5.0f, 10}, 0.1f, 0.3f, 100.0f, true},
      {"reaching out from under the bar", {0, 3.5f, 10}, 0.1f, 1.8f, 100.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    indicators.covered = {0.0f, c.coveredTop, 0.0f, 0.0f};
    IndicatorTarget& t = Marker(c.at);
    t.boxWanted = false;
    t.bodyRadius = c.radius;
    t.bodyHeight = c.height;
    engine.Frame(0.1);
    const IndicatorPlacement* p = PlacementOf(t);
    EXPECT_EQ(p != nullptr, c.arrow);
    if (p) {
      EXPECT_EQ(p->kind, IndicatorKind::Arrow);
      EXPECT_FALSE(p->onScreen);
    }
    engine.Destroy(t.Object());
    engine.Frame(0.1);
  }
}

// More than three arrows of one look along one edge become one arrow with their count, at the middle of
// their places and pointing the mean way; other looks and other edges are left alone.
TEST_F(OffScreenIndicatorsTest, ACrowdOfArrowsOfOneLookOnOneEdgeBecomesOneWithACount) {
  indicators.groupAbove = 3;
  indicators.arrowSpacing = 60.0f;
  std::vector<IndicatorTarget*> left;
  for (int i = 0; i < 5; ++i) left.push_back(&Marker({-100.0f, -20.0f + 10.0f * static_cast<float>(i), 10}, 2));
  IndicatorTarget& kingA = Marker({-100.0f, 5.0f, 10}, 1);
  IndicatorTarget& kingB = Marker({-100.0f, -5.0f, 10}, 1);
  std::vector<IndicatorTarget*> right;
  for (int i = 0; i < 3; ++i) right.push_back(&Marker({100.0f, -10.0f + 10.0f * static_cast<float>(i), 10}, 2));
  engine.Frame(0.1);

  const IndicatorPlacement* group = nullptr;
  int leftLookTwo = 0;
  for (const IndicatorPlacement& p : indicators.Placements())
    if (p.look == 2 && p.screenPosition.x < 270.0f) {
      ++leftLookTwo;
      group = &p;
    }
  ASSERT_EQ(leftLookTwo, 1);
  EXPECT_EQ(group->count, 5);
  EXPECT_NEAR(group->screenPosition.x, 40.0f, 0.5f) << "on the left edge";
  EXPECT_NEAR(group->screenPosition.y, 480.0f, 30.0f) << "in the middle of the five";
  EXPECT_NEAR(std::abs(group->angle), 180.0f, 5.0f) << "pointing left";
  for (IndicatorTarget* king : {&kingA, &kingB}) {
    const IndicatorPlacement* p = PlacementOf(*king);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 1);
  }
  for (IndicatorTarget* t : right) {
    const IndicatorPlacement* p = PlacementOf(*t);
    ASSERT_NE(p, nullptr) << "three on the right stay three";
    EXPECT_EQ(p->count, 1);
  }
  // One leaves the crowd: four still make a group; two more and the rest show one by one.
  engine.Destroy(left[4]->Object());
  engine.Frame(0.1);
  engine.Frame(0.1);
  int counted = 0;
  for (const IndicatorPlacement& p : indicators.Placements())
    if (p.look == 2 && p.screenPosition.x < 270.0f) counted += p.count;
  EXPECT_EQ(counted, 4);
  engine.Destroy(left[3]->Object());
  engine.Frame(0.1);
  engine.Frame(0.1);
  int arrows = 0;
  for (const IndicatorPlacement& p : indicators.Placements())
    if (p.look == 2 && p.screenPosition.x < 270.0f) {
      ++arrows;
      EXPECT_EQ(p.count, 1);
    }
  EXPECT_EQ(arrows, 3);
}
