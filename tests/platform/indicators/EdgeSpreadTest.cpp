#include "platform/indicators/EdgeSpread.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

// The arrow rectangle of a 540 x 960 screen with a 40 px margin.
const EdgeRect kRect{{40.0f, 40.0f}, {500.0f, 920.0f}};

float AlongDistance(float a, float b, float perimeter) {
  const float d = std::abs(a - b);
  return std::min(d, perimeter - d);
}

// Every pair of results at least `gap` apart along the boundary, and every result on the boundary.
void ExpectSpread(const std::vector<glm::vec2>& placed, float gap, const char* what) {
  const float perimeter = kRect.Perimeter();
  for (size_t i = 0; i < placed.size(); ++i) {
    const glm::vec2 p = placed[i];
    const bool onBoundary = std::abs(p.x - kRect.min.x) < 1e-3f || std::abs(p.x - kRect.max.x) < 1e-3f ||
                            std::abs(p.y - kRect.min.y) < 1e-3f || std::abs(p.y - kRect.max.y) < 1e-3f;
    EXPECT_TRUE(onBoundary) << what << ": point " << i << " at " << p.x << "," << p.y;
    for (size_t j = i + 1; j < placed.size(); ++j)
      EXPECT_GE(AlongDistance(BoundaryCoordinate(kRect, placed[i]), BoundaryCoordinate(kRect, placed[j]), perimeter),
                gap - 1e-2f)
          << what << ": points " << i << " and " << j;
  }
}

}  // namespace

TEST(EdgeSpread, RayFromInsideMeetsTheNearerSide) {
  struct Case {
    const char* what;
    glm::vec2 origin, direction, expected;
  };
  const Case cases[] = {
      {"right", {270, 480}, {1, 0}, {500, 480}},
      {"up-left diagonal on a tall rectangle hits the left side", {270, 480}, {-1, -1}, {40, 250}},
      {"off-centre origin straight down", {100, 200}, {0, 5}, {100, 920}},
      {"down-right corner exactly", {270, 480}, {230, 440}, {500, 920}},
  };
  for (const Case& c : cases) {
    const glm::vec2 at = EdgePointTowards(kRect, c.origin, c.direction);
    EXPECT_NEAR(at.x, c.expected.x, 1e-3f) << c.what;
    EXPECT_NEAR(at.y, c.expected.y, 1e-3f) << c.what;
  }
}

TEST(EdgeSpread, BoundaryCoordinatesRunClockwiseAndRoundTrip) {
  struct Case {
    glm::vec2 point;
    float s;
  };
  // Width 460, height 880, perimeter 2680.
  const Case cases[] = {{{40, 40}, 0},      {{270, 40}, 230},  {{500, 480}, 900},
                        {{500, 920}, 1340}, {{40, 920}, 1800}, {{40, 100}, 2620}};
  for (const Case& c : cases) {
    EXPECT_NEAR(BoundaryCoordinate(kRect, c.point), c.s, 1e-3f) << c.point.x << "," << c.point.y;
    const glm::vec2 back = BoundaryPoint(kRect, c.s);
    EXPECT_NEAR(back.x, c.point.x, 1e-3f);
    EXPECT_NEAR(back.y, c.point.y, 1e-3f);
  }
  const glm::vec2 wrapped = BoundaryPoint(kRect, 2680.0f + 230.0f);
  EXPECT_NEAR(wrapped.x, 270.0f, 1e-3f);
  const glm::vec2 negative = BoundaryPoint(kRect, -60.0f);
  EXPECT_NEAR(negative.x, 40.0f, 1e-3f);
  EXPECT_NEAR(negative.y, 100.0f, 1e-3f);
}

TEST(EdgeSpread, StackedArrowsFanOutAroundTheirCommonPlaceInInputOrder) {
  // Three fire characters in the same direction to the right: one place on the right edge.
  const std::vector<glm::vec2> stacked(3, glm::vec2(500.0f, 400.0f));
  const std::vector<glm::vec2> placed = SpreadAlongBoundary(kRect, stacked, 64.0f);
  ASSERT_EQ(placed.size(), 3u);
  ExpectSpread(placed, 64.0f, "stacked");
  for (const glm::vec2& p : placed) EXPECT_FLOAT_EQ(p.x, 500.0f);
  // Centred on the common place, first input first along the boundary (downwards on the right edge).
  EXPECT_NEAR(placed[0].y, 336.0f, 1e-3f);
  EXPECT_NEAR(placed[1].y, 400.0f, 1e-3f);
  EXPECT_NEAR(placed[2].y, 464.0f, 1e-3f);
}

TEST(EdgeSpread, OnlyTheCrowdMoves) {
  const std::vector<glm::vec2> points = {{500, 400}, {300, 920}, {500, 420}, {40, 600}};
  const std::vector<glm::vec2> placed = SpreadAlongBoundary(kRect, points, 64.0f);
  ExpectSpread(placed, 64.0f, "mixed");
  EXPECT_EQ(placed[1], points[1]);
  EXPECT_EQ(placed[3], points[3]);
  EXPECT_NEAR(placed[0].y, 378.0f, 1e-3f);  // the pair straddles its mean place 410
  EXPECT_NEAR(placed[2].y, 442.0f, 1e-3f);
}

TEST(EdgeSpread, CrowdsWrapRoundCornersAndAcrossTheLoopsStart) {
  struct Case {
    const char* what;
    std::vector<glm::vec2> points;
  };
  const Case cases[] = {
      {"top-right corner", {{500, 40}, {500, 40}, {490, 40}, {500, 50}}},
      {"top-left corner, where the coordinates start", {{40, 40}, {45, 40}, {40, 45}, {40, 40}}},
      {"bottom edge pile", std::vector<glm::vec2>(6, glm::vec2(270, 920))},
  };
  for (const Case& c : cases) {
    const std::vector<glm::vec2> placed = SpreadAlongBoundary(kRect, c.points, 64.0f);
    ExpectSpread(placed, 64.0f, c.what);
  }
}

TEST(EdgeSpread, NoneOrOneArrowNeedsNoRoom) {
  EdgeRect round = kRect;
  round.cornerRadius = 64.0f;
  EXPECT_TRUE(SpreadAlongBoundary(round, {}, 64.0f).empty());
  const std::vector<glm::vec2> one = SpreadAlongBoundary(round, {{500, 480}}, 64.0f);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(one[0].x, 500.0f, 1e-3f);
  EXPECT_NEAR(one[0].y, 480.0f, 1e-3f);
  // A lone arrow at a square corner sits on the arc, where it would be with company.
  const std::vector<glm::vec2> corner = SpreadAlongBoundary(round, {{500, 40}}, 64.0f);
  EXPECT_LT(corner[0].x, 500.0f);
  EXPECT_GT(corner[0].y, 40.0f);
}

TEST(EdgeSpread, TooManyForTheBoundaryAreSpacedEvenly) {
  // 2680 px of boundary, 50 markers wanting 64 px each: they get 53.6 px.
  std::vector<glm::vec2> points(50, glm::vec2(500.0f, 480.0f));
  const std::vector<glm::vec2> placed = SpreadAlongBoundary(kRect, points, 64.0f);
  ExpectSpread(placed, 2680.0f / 50.0f, "overfull");
}

namespace {
// Frame after frame, as the facility does: each frame's places are the next frame's previous ones.
struct Frames {
  std::vector<float> previous;
  std::vector<glm::vec2> Place(const std::vector<glm::vec2>& points, float gap) {
    std::vector<glm::vec2> placed = SpreadAlongBoundary(kRect, points, gap, previous, gap * 0.5f);
    previous.clear();
    for (const glm::vec2& p : placed) previous.push_back(BoundaryCoordinate(kRect, p));
    return placed;
  }
};
// The inputs' ranks along the right edge (top first).
std::vector<size_t> RanksDown(const std::vector<glm::vec2>& placed) {
  std::vector<size_t> ranks(placed.size(), 0);
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = 0; j < placed.size(); ++j)
      if (placed[j].y < placed[i].y) ++ranks[i];
  return ranks;
}
}  // namespace

TEST(EdgeSpread, ADriftingArrowPushesItsNeighboursSmoothlyAndPassesThemOnce) {
  // One arrow slides down the right edge through two others. Between frames no arrow moves further
  // than the step, except in the frames where the slider passes a neighbour (two, one per neighbour).
  const float step = 2.0f;
  Frames frames;
  std::vector<glm::vec2> before;
  int passes = 0;
  for (float y = 200.0f; y <= 700.0f; y += step) {
    const std::vector<glm::vec2> placed = frames.Place({{500, 430}, {500, y}, {500, 470}}, 64.0f);
    ExpectSpread(placed, 64.0f, "drift");
    if (!before.empty()) {
      if (RanksDown(placed) != RanksDown(before)) {
        ++passes;
      } else {
        for (size_t i = 0; i < placed.size(); ++i)
          EXPECT_LE(glm::length(placed[i] - before[i]), step + 1e-3f) << "arrow " << i << " at y " << y;
      }
    }
    before = placed;
  }
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(RanksDown(before), (std::vector<size_t>{0, 2, 1}));
}

TEST(EdgeSpread, TwoTargetsHoveringAtOneAngleDoNotFlipTheirArrows) {
  Frames frames;
  const std::vector<size_t> first = RanksDown(frames.Place({{500, 400}, {500, 400}}, 64.0f));
  for (int frame = 0; frame < 40; ++frame) {
    const float wobble = (frame % 2 == 0 ? 1.0f : -1.0f) * 6.0f;  // well under the half-gap hysteresis
    const std::vector<glm::vec2> placed = frames.Place({{500, 400 + wobble}, {500, 400 - wobble}}, 64.0f);
    ASSERT_EQ(RanksDown(placed), first) << "frame " << frame;
  }
}

TEST(EdgeSpread, SegmentSpreadStaysInsideItsBounds) {
  const std::vector<float> placed = SpreadOnSegment({0.0f, 0.0f, 1.0f, 99.0f, 100.0f}, 10.0f, 0.0f, 100.0f);
  const std::vector<float> expected = {0.0f, 10.0f, 20.0f, 90.0f, 100.0f};
  ASSERT_EQ(placed.size(), expected.size());
  for (size_t i = 0; i < placed.size(); ++i) EXPECT_NEAR(placed[i], expected[i], 1e-4f) << i;
}

TEST(EdgeSpread, RoundedCornersMeasureAlongTheirArcs) {
  EdgeRect round = kRect;
  round.cornerRadius = 64.0f;
  const float arc = 64.0f * 1.5707963f;
  EXPECT_NEAR(round.Perimeter(), 2.0f * (460.0f + 880.0f) - 8.0f * 64.0f + 4.0f * arc, 1e-2f);
  // The middle of the top-right arc, a point on the right edge, and the square corner (taken to the arc).
  const float topRun = 460.0f - 128.0f;
  const glm::vec2 mid = BoundaryPoint(round, topRun + arc * 0.5f);
  EXPECT_NEAR(mid.x, 500.0f - 64.0f + 64.0f * 0.70710678f, 1e-2f);
  EXPECT_NEAR(mid.y, 40.0f + 64.0f - 64.0f * 0.70710678f, 1e-2f);
  EXPECT_NEAR(BoundaryCoordinate(round, mid), topRun + arc * 0.5f, 1e-2f);
  EXPECT_NEAR(BoundaryCoordinate(round, {500, 480}), topRun + arc + (480.0f - 104.0f), 1e-2f);
  EXPECT_NEAR(BoundaryCoordinate(round, {500, 40}), topRun + arc * 0.5f, 1e-2f);
  // Wider than half a side: cut to a half side, and still a closed loop.
  EdgeRect pill = kRect;
  pill.cornerRadius = 1000.0f;
  const glm::vec2 start = BoundaryPoint(pill, 0.0f), end = BoundaryPoint(pill, pill.Perimeter() - 1e-3f);
  EXPECT_LT(glm::length(start - end), 0.1f);
}

TEST(EdgeSpread, ArrowsCrowdingACornerStayApartOnScreen) {
  // Six arrows towards the bottom-left corner (the ice player hunting a group in that direction).
  EdgeRect round = kRect;
  round.cornerRadius = 64.0f;
  const std::vector<glm::vec2> points = {{40, 800}, {40, 850}, {40, 920}, {60, 920}, {100, 920}, {40, 910}};
  const std::vector<glm::vec2> placed = SpreadAlongBoundary(round, points, 64.0f);
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_GE(placed[i].x, 40.0f - 1e-3f);
    EXPECT_LE(placed[i].y, 920.0f + 1e-3f);
    for (size_t j = i + 1; j < placed.size(); ++j)
      EXPECT_GE(glm::length(placed[i] - placed[j]), 0.95f * 64.0f) << i << " and " << j;
  }
}
