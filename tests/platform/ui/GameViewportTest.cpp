#include "platform/ui/GameViewport.h"
#include "platform/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform {
namespace {

std::string Name(glm::vec2 size) { return std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)); }

TEST(GameViewport, FillsPortraitAndLandscapeWindowsAndLetterboxesOnlyTheWidest) {
  struct Case {
    glm::vec2 window;
    GameViewport expected;
  };
  const Case cases[] = {
      {{540, 960}, {{0, 0}, {540, 960}}},        // the default window
      {{1080, 2340}, {{0, 0}, {1080, 2340}}},    // a taller phone: filled, the canvas grows upwards
      {{844, 390}, {{0, 0}, {844, 390}}},        // a phone on its side: the whole screen
      {{1920, 1080}, {{0, 0}, {1920, 1080}}},    // landscape fullscreen
      {{1000, 1000}, {{0, 0}, {1000, 1000}}},    // square
      {{2400, 1000}, {{0, 0}, {2400, 1000}}},    // exactly the widest shape: still filled
      {{2401, 1000}, {{0, 0}, {2400, 1000}}},    // one pixel too wide: the odd pixel goes to the right bar
      {{3440, 1000}, {{520, 0}, {2400, 1000}}},  // an ultra-wide monitor: bars of 520 at both sides
      {{3441, 1000}, {{520, 0}, {2400, 1000}}},  // odd bar widths land on whole pixels
      {{0, 0}, {{0, 0}, {0, 0}}},                // minimised
      {{800, 0}, {{0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitGameViewport(c.window), c.expected) << Name(c.window);
}

TEST(GameViewport, FramebufferRectangleFollowsTheDensityAndCountsFromTheBottom) {
  struct Case {
    glm::vec2 window;
    glm::ivec2 framebuffer;
    PixelRect expected;
  };
  const Case cases[] = {
      {{540, 960}, {540, 960}, {{0, 0}, {540, 960}}},
      {{844, 390}, {2532, 1170}, {{0, 0}, {2532, 1170}}},  // a phone on its side at three pixels a point
      {{3440, 1000}, {3440, 1000}, {{520, 0}, {2400, 1000}}},
      {{3440, 1000}, {6880, 2000}, {{1040, 0}, {4800, 2000}}},  // a high-density screen, twice the pixels
      {{3441, 1000}, {3441, 1000}, {{520, 0}, {2400, 1000}}},
  };
  for (const Case& c : cases) {
    const GameViewport viewport = FitGameViewport(c.window);
    EXPECT_EQ(ToFramebuffer(viewport, c.window, c.framebuffer), c.expected) << Name(c.window);
  }
  // A picture that does not start at the top (as no fit makes, but a host could ask for) counts from the bottom.
  EXPECT_EQ(ToFramebuffer({{10, 20}, {100, 200}}, {200, 300}, {200, 300}), (PixelRect{{10, 80}, {100, 200}}));
}

// A pointer at a window point, as the game's layout sees it: canvas units of the picture (origin bottom-left),
// or none when the press lands on a bar.
std::optional<glm::vec2> LayoutPoint(glm::vec2 window, glm::vec2 point) {
  const GameViewport viewport = FitGameViewport(window);
  ViewportPointers pointers;
  const auto mapped = pointers.Map({PointerEvent::Kind::Press, point, 0}, viewport);
  if (!mapped || mapped->stickOnly) return std::nullopt;  // a bar steers at most, it presses nothing
  return WindowToCanvas(mapped->position, ComputeCanvasScaling(viewport.size), viewport.size);
}

TEST(GameViewport, PressesMapToTheLayoutAndNotFromTheBars) {
  struct Case {
    glm::vec2 window;
    glm::vec2 point;
    std::optional<glm::vec2> layout;
  };
  const Case cases[] = {
      {{540, 960}, {270, 480}, glm::vec2(540, 960)},       // centre of the default window
      {{540, 960}, {0, 960}, std::nullopt},                // the bottom edge itself is outside
      {{844, 390}, {422, 195}, glm::vec2(1168.62f, 540)},  // a phone on its side: canvas 2337 x 1080
      {{844, 390}, {843, 0}, glm::vec2(2334.46f, 1080)},   // its top-right pixel, far right of a portrait layout
      // An ultra-wide window: the picture is 2400 wide from x 520, its canvas 2592 x 1080.
      {{3440, 1000}, {1720, 500}, glm::vec2(1296, 540)},     // centre of the letterboxed picture
      {{3440, 1000}, {520, 999}, glm::vec2(0, 1.08f)},       // its bottom-left pixel
      {{3440, 1000}, {2919, 0}, glm::vec2(2590.92f, 1080)},  // its top-right pixel
      {{3440, 1000}, {519, 500}, std::nullopt},              // left bar
      {{3440, 1000}, {2920, 500}, std::nullopt},             // right bar
      {{3440, 1000}, {100, 100}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = LayoutPoint(c.window, c.point);
    ASSERT_EQ(got.has_value(), c.layout.has_value()) << Name(c.window) << " at " << c.point.x << "," << c.point.y;
    if (!got) continue;
    EXPECT_NEAR(got->x, c.layout->x, 0.01f) << Name(c.window) << " at " << c.point.x << "," << c.point.y;
    EXPECT_NEAR(got->y, c.layout->y, 0.01f) << Name(c.window) << " at " << c.point.x << "," << c.point.y;
  }
}

TEST(GameViewport, APointerPressedOnABarOnlySteersUntilReleasedAndADragOutKeepsGoing) {
  const GameViewport viewport = FitGameViewport({3440, 1000});  // picture from x 520 to 2920
  ViewportPointers pointers;
  using K = PointerEvent::Kind;
  // Finger 1 lands on the left bar, 200 px left of the picture, and slides 400 px right: it reaches the
  // game for the stick alone, put down on the picture's left edge and moved by as far as the finger went.
  struct Step {
    PointerEvent event;
    glm::vec2 position;
  };
  const Step leftBar[] = {
      {{K::Press, {320, 500}, 1}, {0, 500}},
      {{K::Move, {720, 520}, 1}, {400, 520}},
      {{K::Move, {220, 520}, 1}, {-100, 520}},  // back out over the bar: followed
      {{K::Release, {720, 500}, 1}, {400, 500}},
  };
  for (const Step& s : leftBar) {
    const auto got = pointers.Map(s.event, viewport);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->position, s.position);
    EXPECT_TRUE(got->stickOnly);
    EXPECT_EQ(got->kind, s.event.kind);
  }
  // The right bar puts it on the last column of the picture.
  const auto right = pointers.Map({K::Press, {3300, 100}, 4}, viewport);
  ASSERT_TRUE(right);
  EXPECT_EQ(right->position, glm::vec2(2399, 100));
  EXPECT_TRUE(right->stickOnly);
  ASSERT_TRUE(pointers.Map({K::Release, {3300, 100}, 4}, viewport));
  // Its next press inside counts as an ordinary press again.
  const auto press = pointers.Map({K::Press, {700, 500}, 1}, viewport);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->position, glm::vec2(180, 500));
  EXPECT_EQ(press->pointerId, 1);
  EXPECT_FALSE(press->stickOnly);
  EXPECT_FALSE(pointers.Map({K::Move, {800, 500}, 1}, viewport)->stickOnly);
  // Finger 2 starts inside and is dragged out over the right bar: followed all the way, then released.
  ASSERT_TRUE(pointers.Map({K::Press, {2800, 800}, 2}, viewport));
  const auto out = pointers.Map({K::Move, {3200, 800}, 2}, viewport);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->position, glm::vec2(2680, 800));
  const auto release = pointers.Map({K::Release, {3200, 800}, 2}, viewport);
  ASSERT_TRUE(release);
  EXPECT_EQ(release->kind, K::Release);
  // The mouse hovering over a bar is passed on (no press, nothing to press).
  EXPECT_TRUE(pointers.Map({K::Move, {100, 100}, 0}, viewport));
}

}  // namespace
}  // namespace platform
