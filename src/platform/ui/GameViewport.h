#pragma once
// Where the game's picture sits in a window, and pointers from window pixels to the picture's pixels.
//
// The picture fills the window, portrait or landscape (the interface lays itself out for either), up to
// the widest shape the game takes: a wider window (an ultra-wide monitor in fullscreen) shows the picture
// at that widest shape, centred, with bars at both sides. A taller window is filled too.
// Everything the game sees (Input::ScreenSize, pointer positions, the cameras' screen) is in the picture's
// own pixels, origin at its top-left corner; only the host deals in window pixels.
#include "platform/runtime/Input.h"

#include <glm/vec2.hpp>

#include <optional>
#include <unordered_map>

namespace platform {

// Width over height of the widest window the picture fills; wider windows are letterboxed to it. Phones
// held sideways reach about 2.3; past 2.4 the follow camera's view would bend too wide at its sides.
inline constexpr float kWidestGameAspect = 12.0f / 5.0f;

struct GameViewport {
  glm::vec2 origin{0.0f};  // [window px] top-left corner of the picture
  glm::vec2 size{0.0f};    // [window px] >= 0

  bool Contains(glm::vec2 windowPoint) const;
  glm::vec2 ToGame(glm::vec2 windowPoint) const { return windowPoint - origin; }
  bool operator==(const GameViewport&) const = default;
};

// The picture's rectangle in a window of windowSize pixels: the whole window unless it is wider than
// widestAspect, then the widest rectangle of that shape, centred. Edges land on whole pixels. A window
// of no size (minimised) gives a picture of no size.
GameViewport FitGameViewport(glm::vec2 windowSize, float widestAspect = kWidestGameAspect);

// The same rectangle in another pixel grid of the window (a framebuffer on a high-density screen), as
// whole pixels with the origin at the bottom-left corner, as the drawing API counts them.
struct PixelRect {
  glm::ivec2 origin{0};
  glm::ivec2 size{0};
  bool operator==(const PixelRect&) const = default;
};
PixelRect ToFramebuffer(const GameViewport& viewport, glm::vec2 windowSize, glm::ivec2 framebufferSize);

// Turns the window's pointer events into the picture's. A press on the bars, where thumbs may rest,
// presses no button: it is passed on marked stickOnly, moved sideways onto the
// picture's nearest edge, and that pointer's moves and release keep the same shift (so a drag steers
// by just as far as the finger went) and the mark. A pointer pressed inside the picture keeps being
// followed when it is dragged out over the bars (a stick pushed far), in picture pixels outside the
// picture. Hover moves of the mouse (no press) pass through mapped.
class ViewportPointers {
 public:
  std::optional<PointerEvent> Map(const PointerEvent& event, const GameViewport& viewport);

 private:
  std::unordered_map<int, float> onBars_;  // pointers pressed on the bars and not yet released: x shift
};

}  // namespace platform
