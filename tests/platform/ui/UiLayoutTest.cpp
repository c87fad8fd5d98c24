#include "platform/ui/Graphics.h"
#include "platform/ui/UiLayout.h"
#include "UiTestKit.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace platform {
namespace {

void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(CanvasScaling, FitsTheReferenceTurnedToTheWindowAndGrowsOnTheOtherAxis) {
  struct Case {
    glm::vec2 window;
    float scale;
    glm::vec2 size;
  };
  const Case cases[] = {
      {{1080, 1920}, 1.0f, {1080, 1920}},
      {{540, 960}, 0.5f, {1080, 1920}},
      {{1080, 2340}, 1.0f, {1080, 2340}},  // a taller phone: more canvas above and below
      {{720, 960}, 0.5f, {1440, 1920}},
      // Wider than tall: the reference turned on its side (1920 x 1080), so a phone held either way
      // shows the interface at one size.
      {{1920, 1080}, 1.0f, {1920, 1080}},
      {{1280, 720}, 0.6667f, {1920, 1080}},
      {{844, 390}, 0.3611f, {2337.23f, 1080}},  // as {390, 844} scales: more canvas at the sides
      {{390, 844}, 0.3611f, {1080, 2337.23f}},
      // Square and one pixel past it: the scale goes on smoothly where the reference turns.
      {{1000, 1000}, 0.5208f, {1920, 1920}},
      {{1001, 1000}, 0.5214f, {1920, 1918.08f}},
  };
  for (const Case& c : cases) {
    const CanvasScaling s = ComputeCanvasScaling(c.window);
    EXPECT_NEAR(s.scale, c.scale, 1e-4f) << c.window.x << "x" << c.window.y;
    ExpectNear(s.size, c.size, 0.01f);
  }
}

TEST(CanvasScaling, AMinimisedWindowKeepsFiniteConversions) {
  // An empty window would give a scale of zero, and turning pixels into canvas units divides by
  // the scale, so it has to stay positive.
  const CanvasScaling s = ComputeCanvasScaling({0, 0});
  EXPECT_GT(s.scale, 0.0f);
  const glm::vec2 p = WindowToCanvas({10, 10}, s, {0, 0});
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(CanvasScaling, WindowAndCanvasPointsRoundTripWithYFlipped) {
  const CanvasScaling s = ComputeCanvasScaling({540, 960});
  ExpectNear(CanvasToWindow({0, 0}, s, {540, 960}), {0, 960});        // bottom-left
  ExpectNear(CanvasToWindow({1080, 1920}, s, {540, 960}), {540, 0});  // top-right
  ExpectNear(WindowToCanvas(CanvasToWindow({123, 456}, s, {540, 960}), s, {540, 960}), {123, 456});
}

TEST(RectLayoutMath, AnchorsPivotAndOffsetsPlaceTheRectangle) {
  const UiRect parent{{0, 0}, {1000, 2000}};
  struct Case {
    const char* what;
    RectLayout layout;
    UiRect expected;
  };
  const Case cases[] = {
      {"stretched", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {{0, 0}, {1000, 2000}}},
      {"stretched with 40 margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, -80}}, {{40, 40}, {960, 1960}}},
      {"top-right corner, pivot on it, 20 in",
       {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100}},
       {{780, 1880}, {980, 1980}}},
      {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100}}, {{350, 950}, {650, 1050}}},
      {"bottom strip, full width, 150 high", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 150}}, {{0, 10}, {1000, 160}}},
      {"pivot at left, moved 40 down",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, -40}, {100, 100}},
       {{500, 910}, {600, 1010}}},
  };
  for (const Case& c : cases) {
    const UiRect r = RectInParent(c.layout, parent);
    ExpectNear(r.min, c.expected.min);
    ExpectNear(r.max, c.expected.max);
    EXPECT_EQ(RectSize(c.layout, parent.Size()), c.expected.Size()) << c.what;
  }
}

TEST(ProjectToWindow, MapsClipSpaceToTopLeftPixelsAndRejectsPointsBehind) {
  // The camera stands at z = 10 looking towards the origin, so z = 20 below lies behind it. There
  // w is negative and dividing by it would yield a mirrored point that looks valid, hence no
  // result.
  const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
  const glm::mat4 proj = glm::perspective(glm::radians(60.0f), 0.5f, 0.1f, 100.0f);
  const glm::mat4 vp = proj * view;
  const auto centre = ProjectToWindow(vp, {0, 0, 0}, {500, 1000});
  ASSERT_TRUE(centre.has_value());
  ExpectNear(*centre, {250, 500});
  const auto above = ProjectToWindow(vp, {0, 1, 0}, {500, 1000});
  ASSERT_TRUE(above.has_value());
  EXPECT_LT(above->y, 500.0f);  // world up is screen up: a smaller pixel row
  EXPECT_FALSE(ProjectToWindow(vp, {0, 0, 20}, {500, 1000}).has_value());
}

using RectTransformScene = testkit::UiScene;

TEST_F(RectTransformScene, NestedRectanglesInCanvasUnitsAndWindowPixels) {
  Panel& outer = Place<Panel>("Outer", {100, 200}, {700, 1000});
  Panel& inner = Place<Panel>("Inner", {50, 50}, {250, 150}, &outer.GetTransform());
  canvas->Layout();
  EXPECT_EQ(inner.Rect().CanvasRect(), (UiRect{{150, 250}, {350, 350}}));
  // Window pixels: half the canvas units, y from the top of the 960 px window.
  const UiRect px = inner.Rect().WindowRect();
  // The flip swaps the edges: the window's min y comes from the canvas top, 960 - 350 / 2, and its
  // max y from the canvas bottom, 960 - 250 / 2.
  ExpectNear(px.min, {75, 960 - 175});
  ExpectNear(px.max, {175, 960 - 125});
  // The transform's world position is the pivot in canvas units.
  ExpectNear(glm::vec2(inner.GetTransform().Position()), {250, 300});
}

TEST_F(RectTransformScene, TopAnchoredWidgetStaysAtTheTopWhenTheWindowGrowsTaller) {
  GameObject& object = engine.CreateObject("Gold", &Root());
  RectTransform& rect = object.AddComponent<RectTransform>();
  rect.SetAnchors({0.5f, 1}, {0.5f, 1});
  rect.pivot = {0.5f, 1};
  rect.sizeDelta = {400, 100};
  rect.SetAnchoredPosition({0, -30});
  canvas->Layout();
  EXPECT_NEAR(rect.CanvasRect().max.y, 1890.0f, 1e-3f);
  // The width still decides the scale, 540 / 1080 = 0.5, so the extra height goes to the canvas
  // and its top edge moves from 1920 to 2340.
  engine.GetInput().SetScreenSize({540.0f, 1170.0f});  // 1080 x 2340 canvas
  canvas->Layout();
  EXPECT_NEAR(rect.CanvasRect().max.y, 2310.0f, 1e-3f);
  EXPECT_NEAR(rect.WindowRect().min.y, 15.0f, 1e-3f);  // still 30 units = 15 px from the top
  ExpectNear(rect.AnchoredPosition(), {0, -30});
}

TEST_F(RectTransformScene, ADirectMoveOfTheTransformBecomesTheAnchoredPosition) {
  UiImage& coin = Place<UiImage>("Coin", {500, 900}, {580, 980});
  coin.GetTransform().SetPosition({200, 300, 0});          // a world-position tween of a flying coin
  ExpectNear(coin.Rect().AnchoredPosition(), {200, 300});  // anchored at the canvas's bottom-left
  coin.Rect().SetAnchoredPosition({10, 20});
  ExpectNear(glm::vec2(coin.GetTransform().Position()), {10, 20});
}

TEST_F(RectTransformScene, ScaleAndRotationOfTheTransformApplyAroundThePivot) {
  Panel& button = Place<Panel>("Boost", {400, 400}, {600, 500});
  canvas->Layout();
  button.GetTransform().SetLocalScale({1.05f, 1.05f, 1});
  const UiRect pulsed = button.Rect().CanvasRect();
  ExpectNear(pulsed.min, {395, 397.5f});
  ExpectNear(pulsed.max, {605, 502.5f});
  EXPECT_TRUE(button.Rect().ContainsCanvasPoint({603, 450}));

  button.GetTransform().SetLocalScale({1, 1, 1});
  button.GetTransform().SetLocalEulerAngles({0, 0, 90});
  EXPECT_TRUE(button.Rect().ContainsCanvasPoint({500, 540}));  // upright now: 100 wide, 200 high
  EXPECT_FALSE(button.Rect().ContainsCanvasPoint({590, 450}));

  button.GetTransform().SetLocalScale({0, 0, 1});
  EXPECT_FALSE(button.Rect().ContainsCanvasPoint({500, 450}));  // a collapsed widget takes nothing
}

}  // namespace
}  // namespace platform
