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
  const auto bar = onBars_.find(event.pointerId);
  switch (event.kind) {
    case PointerEvent::Kind::Press: {
      if (viewport.Contains(event.position)) {
        if (bar != onBars_.end()) onBars_.erase(bar);
        return mapped;
      }
      // Above or below the picture (a window of no size) there is nothing to steer.
      if (!(viewport.size.x >= 1.0f) || mapped.position.y < 0.0f || mapped.position.y >= viewport.size.y)
        return std::nullopt;
      const float inside = std::clamp(mapped.position.x, 0.0f, viewport.size.x - 1.0f);
      onBars_[event.pointerId] = inside - mapped.position.x;
      mapped.position.x = inside;
      mapped.stickOnly = true;
      return mapped;
    }
    case PointerEvent::Kind::Move:
      if (bar == onBars_.end()) return mapped;
      mapped.position.x += bar->second;
      mapped.stickOnly = true;
      return mapped;
    case PointerEvent::Kind::Release:
      if (bar == onBars_.end()) return mapped;
      mapped.position.x += bar->second;
      mapped.stickOnly = true;
      onBars_.erase(bar);
      return mapped;
  }
  return mapped;
}

}  // namespace platform
