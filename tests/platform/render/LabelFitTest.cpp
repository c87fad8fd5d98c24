#include "platform/render/LabelFit.h"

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
