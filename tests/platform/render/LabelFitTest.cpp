#include "platform/render/LabelFit.h"

#include <glm/geometric.hpp>
#include <algorithm>
#include <vector>
#include <gtest/gtest.h>

using namespace platform;

// A 100 x 20 px name label on a 540 x 960 window whose safe area is inset by 4 px.
TEST(LabelFit, NamesNearTheEdgeArePushedInsideTheSafeArea) {
  const glm::vec2 min(4.0f), max(536.0f, 956.0f), size(100.0f, 20.0f);
  struct Case {
    const char* what;
    glm::vec2 anchor;
    glm::vec2 topLeft;
    float alpha;
  };
  const Case cases[] = {
      {"in the middle: centred on its anchor", {270, 480}, {220, 470}, 1.0f},
      {"character at the right edge", {520, 300}, {436, 290}, 1.0f},
      {"character at the left edge", {10, 300}, {4, 290}, 1.0f},
      {"label over a character at the top", {200, 6}, {150, 4}, 1.0f},
      {"bottom-right corner", {536, 956}, {436, 936}, 1.0f},
      {"anchor just outside on the right: clamped and fading", {556, 300}, {436, 290}, 0.5f},
      {"anchor two lines out: gone", {580, 300}, {436, 290}, 0.0f},
  };
  for (const Case& c : cases) {
    const LabelFit fit = FitLabel(c.anchor, size, min, max, 40.0f);
    EXPECT_NEAR(fit.topLeft.x, c.topLeft.x, 1e-3f) << c.what;
    EXPECT_NEAR(fit.topLeft.y, c.topLeft.y, 1e-3f) << c.what;
    EXPECT_NEAR(fit.alpha, c.alpha, 1e-3f) << c.what;
  }
}

TEST(LabelFit, ALabelWiderThanTheAreaIsCentredOnIt) {
  const LabelFit fit = FitLabel({30, 50}, {200, 20}, {0, 0}, {100, 100}, 10.0f);
  EXPECT_NEAR(fit.topLeft.x, -50.0f, 1e-3f);
  EXPECT_NEAR(fit.topLeft.y, 40.0f, 1e-3f);
  EXPECT_FLOAT_EQ(fit.alpha, 1.0f);
}

namespace {
bool Overlap(glm::vec2 a, glm::vec2 aSize, glm::vec2 b, glm::vec2 bSize) {
  return a.x < b.x + bSize.x && b.x < a.x + aSize.x && a.y < b.y + bSize.y && b.y < a.y + aSize.y;
}
const glm::vec2 kAreaMin(4.0f), kAreaMax(536.0f, 956.0f);
}  // namespace

TEST(LabelFit, CrowdedNamesStackAboveThePlayersWhichKeepsItsPlace) {
  // "YOU" and three names over characters standing together, one far away.
  const std::vector<SceneLabel> labels = {
      {{240, 400}, {40, 16}, 0},  // a name under the player's, overlapping it
      {{250, 404}, {60, 16}, 1},  // the player's
      {{230, 398}, {80, 16}, 0},  // another, overlapping both
      {{100, 700}, {70, 16}, 0},  // alone
      {{245, 410}, {50, 16}, 0},  // the nearest of the crowd (lowest on screen)
  };
  const std::vector<glm::vec2> placed = SeparateLabels(labels, kAreaMin, kAreaMax, 1.0f);
  ASSERT_EQ(placed.size(), labels.size());
  EXPECT_EQ(placed[1], labels[1].topLeft) << "the player's label stays";
  EXPECT_EQ(placed[3], labels[3].topLeft) << "a label with room stays";
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(placed[i].x, labels[i].topLeft.x) << "labels move only up or down";
    for (size_t j = i + 1; j < labels.size(); ++j)
      EXPECT_FALSE(Overlap(placed[i], labels[i].size, placed[j], labels[j].size)) << i << " and " << j;
  }
  // The crowd stacks up over the player's label, nearest first.
  EXPECT_LT(placed[4].y, placed[1].y);
  EXPECT_LT(placed[0].y, placed[4].y);
  EXPECT_LT(placed[2].y, placed[0].y);
}

TEST(LabelFit, AStackThatWouldLeaveTheTopGoesBelowInstead) {
  const std::vector<SceneLabel> labels = {{{200, 6}, {80, 16}, 1}, {{210, 8}, {80, 16}, 0}};
  const std::vector<glm::vec2> placed = SeparateLabels(labels, kAreaMin, kAreaMax, 1.0f);
  EXPECT_EQ(placed[0], labels[0].topLeft);
  EXPECT_NEAR(placed[1].y, 6.0f + 16.0f + 1.0f, 1e-4f);
}

TEST(LabelFit, ALabelMakingWayGlidesThereOverAFewFrames) {
  glm::vec2 shown(0.0f);
  const glm::vec2 target(0.0f, -20.0f);
  float previousDistance = 20.0f;
  int frames = 0;
  while (shown != target && frames < 100) {
    shown = GlideTowards(shown, target, 14.0f, 1.0f / 60.0f);
    const float distance = glm::length(target - shown);
    EXPECT_LT(distance, previousDistance);
    EXPECT_LT(previousDistance - distance, 5.0f) << "no jump";
    previousDistance = distance;
    ++frames;
  }
  EXPECT_EQ(shown, target);
  EXPECT_GT(frames, 5);
  EXPECT_LT(frames, 40);  // settled within two thirds of a second
  EXPECT_EQ(GlideTowards(shown, target, 14.0f, 0.0f), target);
}

// A name under a character walking up towards a box it keeps out of (the candle counter): its own place
// rises every frame while its target stays under the box. Gliding would lag a few pixels inside the box.
TEST(LabelFit, ALabelMakingWayForABoxIsNeverShownInsideIt) {
  const std::vector<KeepOutBox> boxes{{{100, 100}, {160, 140}}};
  const glm::vec2 size(60, 15);
  glm::vec2 shown(0.0f);
  for (int frame = 0; frame < 30; ++frame) {
    const glm::vec2 place(110, 150 - 2.0f * frame);  // rising 2 px a frame into the box
    const std::vector<glm::vec2> separated = SeparateLabels({{place, size}}, {0, 0}, {540, 960}, 1.0f, boxes);
    shown = GlideLabelShift(shown, separated[0] - place, place, size, 14.0f, 1.0f / 60.0f, boxes);
    const glm::vec2 at = place + shown;
    EXPECT_GE(at.y, 140.0f) << "frame " << frame << ": drawn at " << at.y << ", inside the box";
  }
  // Away from any box a label still glides rather than jumps.
  const glm::vec2 glided = GlideLabelShift({0, 0}, {0, -20}, {300, 500}, size, 14.0f, 1.0f / 60.0f, boxes);
  EXPECT_GT(glided.y, -20.0f);
  EXPECT_LT(glided.y, 0.0f);
}

TEST(LabelFit, TwoNamesAtNearlyOneHeightDoNotTradePlacesFrameAfterFrame) {
  // Two characters side by side, their labels bobbing a pixel up and down out of step.
  bool firstMadeWay = false, secondMadeWay = false;
  std::vector<glm::vec2> before;
  for (int frame = 0; frame < 20; ++frame) {
    const float bob = frame % 2 == 0 ? 1.0f : -1.0f;
    const std::vector<SceneLabel> labels = {{{200, 400 + bob}, {80, 16}, 0, firstMadeWay},
                                            {{220, 400 - bob}, {80, 16}, 0, secondMadeWay}};
    const std::vector<glm::vec2> placed = SeparateLabels(labels, kAreaMin, kAreaMax, 1.0f);
    firstMadeWay = placed[0] != labels[0].topLeft;
    secondMadeWay = placed[1] != labels[1].topLeft;
    ASSERT_NE(firstMadeWay, secondMadeWay);
    if (!before.empty()) {
      EXPECT_LE(std::abs(placed[0].y - before[0].y), 2.0f) << "frame " << frame;
      EXPECT_LE(std::abs(placed[1].y - before[1].y), 2.0f) << "frame " << frame;
    }
    before = placed;
  }
}

TEST(LabelFit, NamesStayOutOfAKeptOutBoxAndGoBelowTheCrowdInstead) {
  // A caption 60 px above the player's label, and a crowd whose stack would rise into it.
  const KeepOutBox caption{{180, 330}, {360, 360}};
  const std::vector<SceneLabel> labels = {
      {{250, 404}, {60, 16}, 1},  // the player's
      {{240, 400}, {40, 16}, 0}, {{230, 398}, {80, 16}, 0}, {{245, 402}, {50, 16}, 0},
      {{220, 380}, {70, 16}, 0}, {{210, 338}, {90, 16}, 0},  // a character right under the caption: its label starts inside it
      {{400, 340}, {60, 16}, 0},                             // beside the caption, clear of it
  };
  const std::vector<glm::vec2> placed = SeparateLabels(labels, kAreaMin, kAreaMax, 1.0f, {caption});
  ASSERT_EQ(placed.size(), labels.size());
  EXPECT_EQ(placed[6], labels[6].topLeft) << "a label clear of the box keeps its place";
  const glm::vec2 boxSize = caption.max - caption.min;
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(placed[i].x, labels[i].topLeft.x) << i;
    EXPECT_FALSE(Overlap(placed[i], labels[i].size, caption.min, boxSize)) << "label " << i << " in the caption";
    EXPECT_GE(placed[i].y, caption.min.y) << "label " << i << " jumped over the caption";
    for (size_t j = i + 1; j < labels.size(); ++j)
      EXPECT_FALSE(Overlap(placed[i], labels[i].size, placed[j], labels[j].size)) << i << " and " << j;
  }
  // Without the box the same crowd does rise into it (so the box is what moves them).
  const std::vector<glm::vec2> free = SeparateLabels(labels, kAreaMin, kAreaMax, 1.0f);
  bool anyInside = false;
  for (size_t i = 0; i < labels.size(); ++i)
    anyInside = anyInside || Overlap(free[i], labels[i].size, caption.min, boxSize);
  EXPECT_TRUE(anyInside);
}

// Eight names over a crowd at one spot: a stack of three reads (the player's among them, at its place),
// the other five are crowded out and block nobody; a name standing apart is untouched; without a limit
// all eight pile up as before.
TEST(LabelFit, AStackHoldsThreeLabelsAndTheRestOfTheCrowdIsCrowdedOut) {
  std::vector<SceneLabel> labels;
  for (int i = 0; i < 8; ++i) labels.push_back({{200.0f + 3.0f * i, 500.0f + 2.0f * i}, {80, 20}, i == 5 ? 1 : 0});
  labels.push_back({{400, 200}, {80, 20}, 0});  // apart
  std::vector<bool> crowded;
  const std::vector<glm::vec2> placed = SeparateLabels(labels, kAreaMin, kAreaMax, 1.0f, {}, 3, &crowded);
  ASSERT_EQ(crowded.size(), labels.size());
  std::vector<size_t> shown;
  for (size_t i = 0; i < labels.size(); ++i)
    if (!crowded[i]) shown.push_back(i);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_FALSE(crowded[5]) << "the player's label is never crowded out";
  EXPECT_EQ(placed[5], labels[5].topLeft);
  EXPECT_FALSE(crowded[8]);
  EXPECT_EQ(placed[8], labels[8].topLeft);
  for (size_t a = 0; a < shown.size(); ++a)
    for (size_t b = a + 1; b < shown.size(); ++b)
      EXPECT_FALSE(Overlap(placed[shown[a]], labels[shown[a]].size, placed[shown[b]], labels[shown[b]].size))
          << shown[a] << " and " << shown[b];
  // The stack is three tall: the shown labels of the crowd span at most three label heights and gaps.
  float top = 1e9f, bottom = -1e9f;
  for (size_t i : shown) {
    if (i == 8) continue;
    top = std::min(top, placed[i].y);
    bottom = std::max(bottom, placed[i].y + labels[i].size.y);
  }
  EXPECT_LE(bottom - top, 3 * 20.0f + 2 * 1.0f + 1e-3f);

  // Crowded-out labels take no room: a ninth name at the top of the full stack is crowded out too rather
  // than placed over the hidden ones, and the limit 0 keeps every label as before.
  std::vector<bool> unlimited;
  const std::vector<glm::vec2> piled = SeparateLabels(labels, kAreaMin, kAreaMax, 1.0f, {}, 0, &unlimited);
  for (bool c : unlimited) EXPECT_FALSE(c);
  EXPECT_EQ(piled, SeparateLabels(labels, kAreaMin, kAreaMax, 1.0f));
}

// At the top of the area a crowd's names pile downwards instead, and the pile, over and under the crowd
// together, still holds three.
TEST(LabelFit, APileBelowTheCrowdCountsTowardsTheSameThree) {
  std::vector<SceneLabel> labels;
  for (int i = 0; i < 5; ++i) labels.push_back({{200.0f, 6.0f + i}, {80, 20}, 0});
  std::vector<bool> crowded;
  const std::vector<glm::vec2> placed = SeparateLabels(labels, kAreaMin, kAreaMax, 1.0f, {}, 3, &crowded);
  int shown = 0, moved = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (crowded[i]) continue;
    ++shown;
    EXPECT_GE(placed[i].y, labels[i].topLeft.y) << "nothing goes above the area";
    moved += placed[i].y > labels[i].topLeft.y + 1.0f ? 1 : 0;
  }
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(moved, 2) << "one at its place, two under it";
}
