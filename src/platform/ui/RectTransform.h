#pragma once
// RectTransform: the rectangle of an interface object inside its parent's rectangle.
//
// The object's Transform stays the truth for scale and rotation (tweens of the scale, a spinning
// image) and carries the position too: its local position is the pivot relative to the parent's
// pivot, in canvas units. The anchored position is kept as the layout value; the transform's local
// position follows it whenever the layout is brought up to date (each frame before the frame's
// input, before drawing, and at every anchored-position read or write; with nothing drawn, at the
// first read of a place in the canvas in each frame instead of at the frame's start). A transform moved directly
// (a world-position tween of a flying coin) is adopted as the new anchored position at that point.
// With the canvas at the world origin, world positions of interface objects are canvas points.
#include "platform/runtime/Component.h"
#include "platform/ui/UiLayout.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>

namespace platform {

class Canvas;
class LayoutRule;

class RectTransform final : public Component {
 public:
  glm::vec2 anchorMin{0.5f};    // [0..1] of the parent's rectangle
  glm::vec2 anchorMax{0.5f};    // [0..1]
  glm::vec2 pivot{0.5f};        // [0..1] of this rectangle; the object's local origin
  glm::vec2 sizeDelta{100.0f};  // [canvas units] size beyond the anchors' span

  // Layout
  glm::vec2 AnchoredPosition();
  void SetAnchoredPosition(glm::vec2 position);
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  // Anchors on the parent's corners, no offset: fills the parent.
  void Stretch();
  RectLayout Layout();
  // The layout values as they stand, without bringing the place up to date first (for layout rules).
  RectLayout LayoutAsSet() const { return {anchorMin, anchorMax, pivot, anchored_, sizeDelta}; }
  // Puts a whole layout in place; the transform follows at the next sync (for layout rules).
  void PutLayout(const RectLayout& layout);
  // A rule that changes the layout with the parent's shape (LayoutRules.h), applied before every
  // placing of this rectangle; none to keep the layout as set.
  void SetRule(std::shared_ptr<LayoutRule> rule);
  const LayoutRule* Rule() const { return rule_.get(); }

  // Size and own rectangle (canvas units, before the transform's scale).
  glm::vec2 Size() const;
  UiRect LocalRect() const;
  RectTransform* ParentRect() const;
  Canvas* RootCanvas() const;  // the nearest canvas up the hierarchy, this object included
  bool IsCanvasRoot() const { return canvas_ != nullptr; }

  // Where it is: canvas space (units, origin bottom-left) and window pixels (origin top-left).
  glm::mat4 LocalToCanvas() const;
  glm::vec2 CanvasPosition() const;  // the pivot
  void SetCanvasPosition(glm::vec2 point);
  UiRect CanvasRect() const;                        // bounds of the four corners after scale and rotation
  UiRect WindowRect() const;                        // the same in window pixels; min is the top-left corner
  bool ContainsCanvasPoint(glm::vec2 point) const;  // exact, in the rectangle's own space
  glm::vec2 CanvasToLocal(glm::vec2 point) const;

  // Brings the transform's local position in line with the layout (see the header comment).
  void Sync();

 protected:
  void Awake() override;

 private:
  friend class Canvas;
  // Sync and Size with the parent's rectangle (the one on the parent object, or none) and its size
  // already known: a layout pass hands them down instead of asking up the chain for each rectangle.
  void SyncUnder(const RectTransform* parent, glm::vec2 parentSize);
  glm::vec2 SizeUnder(glm::vec2 parentSize) const;
  glm::vec2 anchored_{0.0f};
  glm::vec3 written_{0.0f};
  bool hasWritten_ = false;
  Canvas* canvas_ = nullptr;  // set while a Canvas lives on this object
  std::shared_ptr<LayoutRule> rule_;
  mutable const Transform* cachedParent_ = nullptr;
  mutable RectTransform* cachedParentRect_ = nullptr;
  mutable std::weak_ptr<const void> cachedParentLife_;
};

}  // namespace platform
