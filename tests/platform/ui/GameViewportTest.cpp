#include "platform/ui/GameViewport.h"
#include "platform/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform {
namespace {

std::string Name(glm::vec2 size) { return std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)); }

TEST(GameViewport, FillsPortraitWindowsAndLetterboxesWiderOnes) {
  struct Case {
    glm::vec2 window;
    GameViewport expected;
  };
  const Case cases[] = {
      {{540, 960}, {{0, 0}, {540, 960}}},       // the default window
      {{720, 960}, {{0, 0}, {720, 960}}},       // exactly the widest shape: still filled
      {{1080, 2340}, {{0, 0}, {1080, 2340}}},   // a taller phone: filled, the canvas grows upwards
      {{1920, 1080}, {{555, 0}, {810, 1080}}},  // landscape fullscreen: bars of 555 at both sides
      {{1280, 1024}, {{256, 0}, {768, 1024}}},
      {{721, 960}, {{0, 0}, {720, 960}}},        // one pixel too wide: the odd pixel goes to the right bar
      {{2561, 1440}, {{740, 0}, {1080, 1440}}},  // odd bar widths land on whole pixels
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
      {{1920, 1080}, {1920, 1080}, {{555, 0}, {810, 1080}}},
      {{1920, 1080}, {3840, 2160}, {{1110, 0}, {1620, 2160}}},  // a high-density screen, twice the pixels
      {{1281, 1024}, {1281, 1024}, {{256, 0}, {768, 1024}}},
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
      {{540, 960}, {270, 480}, glm::vec2(540, 960)},         // centre of the default window
      {{540, 960}, {0, 960}, std::nullopt},                  // the bottom edge itself is outside
      {{1920, 1080}, {960, 540}, glm::vec2(720, 960)},       // centre of the letterboxed picture (1440 wide)
      {{1920, 1080}, {555, 1079}, glm::vec2(0, 1.777f)},     // its bottom-left pixel
      {{1920, 1080}, {1364, 0}, glm::vec2(1438.22f, 1920)},  // its top-right pixel
      {{1920, 1080}, {554, 540}, std::nullopt},              // left bar
      {{1920, 1080}, {1365, 540}, std::nullopt},             // right bar
      {{1920, 1080}, {100, 100}, std::nullopt},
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
  const GameViewport viewport = FitGameViewport({1920, 1080});  // picture from x 555 to 1365
  ViewportPointers pointers;
  using K = PointerEvent::Kind;
  // Finger 1 lands on the left bar, 255 px left of the picture, and slides 400 px right: it reaches the
  // game for the stick alone, put down on the picture's left edge and moved by as far as the finger went.
  struct Step {
    PointerEvent event;
    glm::vec2 position;
  };
  const Step leftBar[] = {
      {{K::Press, {300, 500}, 1}, {0, 500}},
      {{K::Move, {700, 520}, 1}, {400, 520}},
      {{K::Move, {200, 520}, 1}, {-100, 520}},  // back out over the bar: followed
      {{K::Release, {700, 500}, 1}, {400, 500}},
  };
  for (const Step& s : leftBar) {
    const auto got = pointers.Map(s.event, viewport);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->position, s.position);
    EXPECT_TRUE(got->stickOnly);
    EXPECT_EQ(got->kind, s.event.kind);
  }
  // The right bar puts it on the last column of the picture.
  const auto right = pointers.Map({K::Press, {1900, 100}, 4}, viewport);
  ASSERT_TRUE(right);
  EXPECT_EQ(right->position, glm::vec2(809, 100));
  EXPECT_TRUE(right->stickOnly);
  ASSERT_TRUE(pointers.Map({K::Release, {1900, 100}, 4}, viewport));
  // Its next press inside counts as an ordinary press again.
  const auto press = pointers.Map({K::Press, {700, 500}, 1}, viewport);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->position, glm::vec2(145, 500));
  EXPECT_EQ(press->pointerId, 1);
  EXPECT_FALSE(press->stickOnly);
  EXPECT_FALSE(pointers.Map({K::Move, {800, 500}, 1}, viewport)->stickOnly);
  // Finger 2 starts inside and is dragged out over the right bar: followed all the way, then released.
  ASSERT_TRUE(pointers.Map({K::Press, {1300, 800}, 2}, viewport));
  const auto out = pointers.Map({K::Move, {1700, 800}, 2}, viewport);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->position, glm::vec2(1145, 800));
  const auto release = pointers.Map({K::Release, {1700, 800}, 2}, viewport);
  ASSERT_TRUE(release);
  EXPECT_EQ(release->kind, K::Release);
  // The mouse hovering over a bar is passed on (no press, nothing to press).
  EXPECT_TRUE(pointers.Map({K::Move, {100, 100}, 0}, viewport));
}

}  // namespace
}  // namespace platform
