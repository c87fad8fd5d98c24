#include "platform/ui/UiLayout.h"

#include <glm/common.hpp>
#include <glm/vec4.hpp>

#include <algorithm>

namespace platform {

namespace {
constexpr float kMinimumScale = 0.05f;  // a minimised window still maps to finite canvas points
}

glm::vec2 OrientedReference(glm::vec2 windowSize, glm::vec2 referenceSize) {
  const float longSide = std::max(referenceSize.x, referenceSize.y),
              shortSide = std::min(referenceSize.x, referenceSize.y);
  return IsLandscape(windowSize) ? glm::vec2(longSide, shortSide) : glm::vec2(shortSide, longSide);
}

CanvasScaling ComputeCanvasScaling(glm::vec2 windowSize, glm::vec2 referenceSize) {
  CanvasScaling out;
  const glm::vec2 reference = glm::max(OrientedReference(windowSize, referenceSize), glm::vec2(1.0f));
  if (windowSize.x <= 0.0f || windowSize.y <= 0.0f) {
    out.scale = kMinimumScale;
    out.size = reference;
    return out;
  }
  out.scale = std::max(kMinimumScale, std::min(windowSize.x / reference.x, windowSize.y / reference.y));
  out.size = windowSize / out.scale;
  return out;
}

glm::vec2 CanvasToWindow(glm::vec2 canvasPoint, const CanvasScaling& scaling, glm::vec2 windowSize) {
  return {canvasPoint.x * scaling.scale, windowSize.y - canvasPoint.y * scaling.scale};
}

glm::vec2 WindowToCanvas(glm::vec2 windowPoint, const CanvasScaling& scaling, glm::vec2 windowSize) {
  return {windowPoint.x / scaling.scale, (windowSize.y - windowPoint.y) / scaling.scale};
}

glm::vec2 RectSize(const RectLayout& layout, glm::vec2 parentSize) {
  // Example: anchors 0 and 1 in a parent 300 wide with sizeDelta -20 give a width of 280.
  return (layout.anchorMax - layout.anchorMin) * parentSize + layout.sizeDelta;
}

UiRect LocalRect(glm::vec2 size, glm::vec2 pivot) {
  const glm::vec2 min = -pivot * size;
  return {min, min + size};
}

glm::vec2 AnchorReference(const RectLayout& layout, glm::vec2 parentSize, glm::vec2 parentPivot) {
  const glm::vec2 anchorPoint = glm::mix(layout.anchorMin, layout.anchorMax, layout.pivot);
  return (anchorPoint - parentPivot) * parentSize;
}

UiRect RectInParent(const RectLayout& layout, const UiRect& parentRect) {
  const glm::vec2 parentSize = parentRect.Size();
  const glm::vec2 size = RectSize(layout, parentSize);
  const glm::vec2 pivotPoint = parentRect.min +
                               glm::mix(layout.anchorMin, layout.anchorMax, layout.pivot) * parentSize +
                               layout.anchoredPosition;
  const UiRect local = LocalRect(size, layout.pivot);
  return {pivotPoint + local.min, pivotPoint + local.max};
}

std::optional<glm::vec2> ProjectToWindow(const glm::mat4& viewProjection, glm::vec3 worldPoint, glm::vec2 windowSize) {
  const glm::vec4 clip = viewProjection * glm::vec4(worldPoint, 1.0f);
  // The division below needs a positive w; a point behind the eye would come out mirrored.
  if (clip.w <= 1e-6f) return std::nullopt;
  const glm::vec2 ndc = glm::vec2(clip.x, clip.y) / clip.w;
  // Points outside the view are not clamped and land beyond the window's edges.
  return glm::vec2((ndc.x * 0.5f + 0.5f) * windowSize.x, (0.5f - ndc.y * 0.5f) * windowSize.y);
}

}  // namespace platform
