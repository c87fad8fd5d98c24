#pragma once
// Layout math of the interface, free of any scene: canvas scaling, rectangles from anchors, and the
// conversions between canvas units, window pixels and viewport coordinates.
//
// Canvas units: the reference canvas is 1080 x 1920 (portrait); origin at the bottom-left corner,
// +y up, so "40 units down" is (0, -40). A window wider than tall takes the reference turned on its
// side (1920 x 1080), so a phone held either way shows the interface at the same size. The canvas is
// scaled by the smaller of the two axis ratios of window to that reference, so the reference area
// always fits and the canvas grows on the other axis.
// Window pixels: origin top-left, +y down (what Input reports pointer positions in).
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>

namespace platform {

inline constexpr glm::vec2 kReferenceResolution{1080.0f, 1920.0f};  // [canvas units] portrait

// An axis-aligned rectangle; min is the bottom-left corner in canvas space.
struct UiRect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};

  glm::vec2 Size() const { return max - min; }
  glm::vec2 Centre() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool operator==(const UiRect&) const = default;
};

// Whether a window or canvas of this size is laid out as a landscape screen: wider than tall.
inline bool IsLandscape(glm::vec2 size) { return size.x > size.y; }

// The reference turned to the window's orientation: its long side along the window's long side.
glm::vec2 OrientedReference(glm::vec2 windowSize, glm::vec2 referenceSize = kReferenceResolution);

struct CanvasScaling {
  float scale = 1.0f;                    // [window px per canvas unit] > 0
  glm::vec2 size{kReferenceResolution};  // [canvas units] the window's extent in canvas units
};

// A window of zero or negative size (minimised) keeps a small positive scale so conversions stay finite.
CanvasScaling ComputeCanvasScaling(glm::vec2 windowSize, glm::vec2 referenceSize = kReferenceResolution);

// Canvas point <-> window pixel for a canvas scaled into a window of windowSize pixels.
glm::vec2 CanvasToWindow(glm::vec2 canvasPoint, const CanvasScaling& scaling, glm::vec2 windowSize);
glm::vec2 WindowToCanvas(glm::vec2 windowPoint, const CanvasScaling& scaling, glm::vec2 windowSize);

// Rectangle transform math, as retained-mode UIs define it:
//  - the rectangle's size is (anchorMax - anchorMin) * parentSize + sizeDelta;
//  - its pivot sits at anchoredPosition from the anchor reference point, the point between the two
//    anchors weighted by the pivot;
//  - the rectangle's own local space has its origin at the pivot.
struct RectLayout {
  glm::vec2 anchorMin{0.5f};         // [0..1] of the parent's rectangle
  glm::vec2 anchorMax{0.5f};         // [0..1]
  glm::vec2 pivot{0.5f};             // [0..1] of the own rectangle
  glm::vec2 anchoredPosition{0.0f};  // [canvas units]
  glm::vec2 sizeDelta{100.0f};       // [canvas units]
};

glm::vec2 RectSize(const RectLayout& layout, glm::vec2 parentSize);
// The own rectangle in own local space (pivot at the origin).
UiRect LocalRect(glm::vec2 size, glm::vec2 pivot);
// Where the anchor reference point lies, relative to the parent's pivot (the parent's local origin).
glm::vec2 AnchorReference(const RectLayout& layout, glm::vec2 parentSize, glm::vec2 parentPivot);
// The rectangle inside a parent rectangle given in the same space (no rotation or scale).
UiRect RectInParent(const RectLayout& layout, const UiRect& parentRect);

// Projects a world point through a view-projection matrix into window pixels (top-left origin).
// None when the point is behind the camera.
std::optional<glm::vec2> ProjectToWindow(const glm::mat4& viewProjection, glm::vec3 worldPoint, glm::vec2 windowSize);

}  // namespace platform
