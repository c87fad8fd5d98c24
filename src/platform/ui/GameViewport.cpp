/*
 * Fits the picture into the window, converts that rectangle to framebuffer pixels and filters
 * pointer events against it. The fit and the conversion keep no state; only the pointer filter
 * remembers something, the pointers whose press fell on the bars.
 */
#include "platform/ui/GameViewport.h"

#include <algorithm>
#include <cmath>

namespace platform {

bool GameViewport::Contains(glm::vec2 windowPoint) const {
  // The right and bottom edges are outside, so a point on a shared edge belongs to one side only.
  return windowPoint.x >= origin.x && windowPoint.y >= origin.y && windowPoint.x < origin.x + size.x &&
         windowPoint.y < origin.y + size.y;
}

GameViewport FitGameViewport(glm::vec2 windowSize, float widestAspect) {
  GameViewport out;
  if (!(windowSize.x > 0.0f) || !(windowSize.y > 0.0f)) return out;
  out.size = windowSize;
  if (!(widestAspect > 0.0f)) return out;
  // A 1920 by 1080 window at 3:4 gives a width of 810 and a left edge at 555.
  const float widest = std::floor(windowSize.y * widestAspect + 0.5f);
  if (windowSize.x > widest) {
    out.size.x = std::max(1.0f, widest);
    out.origin.x = std::floor((windowSize.x - out.size.x) * 0.5f);
  }
  return out;
}

PixelRect ToFramebuffer(const GameViewport& viewport, glm::vec2 windowSize, glm::ivec2 framebufferSize) {
  PixelRect out;
  if (!(windowSize.x > 0.0f) || !(windowSize.y > 0.0f)) return out;
  const glm::vec2 ratio = glm::vec2(framebufferSize) / windowSize;
  // Both edges rounded, so neighbouring rectangles (picture and bars) share their edges exactly.
  const glm::vec2 minCorner = glm::round(viewport.origin * ratio);
  const glm::vec2 maxCorner = glm::round((viewport.origin + viewport.size) * ratio);
  out.size = glm::max(glm::ivec2(maxCorner - minCorner), glm::ivec2(0));
  // Window y runs down and framebuffer y runs up, so the picture's lower edge, maxCorner.y,
  // becomes the origin.
  out.origin = {static_cast<int>(minCorner.x), framebufferSize.y - static_cast<int>(maxCorner.y)};
  return out;
}

std::optional<PointerEvent> ViewportPointers::Map(const PointerEvent& event, const GameViewport& viewport) {
  PointerEvent mapped = event;
  mapped.position = viewport.ToGame(event.position);
  switch (event.kind) {
    case PointerEvent::Kind::Press:
      if (!viewport.Contains(event.position)) {
        onBars_.insert(event.pointerId);
        return std::nullopt;
      }
      // Clears a mark left by an earlier press whose release never arrived, which would otherwise
      // swallow this pointer's moves.
      onBars_.erase(event.pointerId);
      return mapped;
    case PointerEvent::Kind::Move:
      if (onBars_.count(event.pointerId)) return std::nullopt;
      return mapped;
    case PointerEvent::Kind::Release:
      if (onBars_.erase(event.pointerId) > 0) return std::nullopt;
      return mapped;
  }
  return mapped;
}

}  // namespace platform
