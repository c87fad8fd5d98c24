#include "platform/ui/RectTransform.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutRules.h"

#include <glm/common.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <utility>

namespace platform {

void RectTransform::Awake() {
  // A move of the transform from here on, before the first layout, counts as a direct move.
  written_ = GetTransform().LocalPosition();
  hasWritten_ = true;
}

glm::vec2 RectTransform::AnchoredPosition() {
  Sync();
  return anchored_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
  anchored_ = position;
  hasWritten_ = false;  // the explicit value wins over a direct move of the transform
  Sync();
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
  // A pending direct move is adopted against the old anchors; after the change the same local
  // position would give a different anchored value.
  Sync();
  anchorMin = min;
  anchorMax = max;
  Sync();
}

void RectTransform::Stretch() {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  sizeDelta = glm::vec2(0.0f);
  SetAnchoredPosition(glm::vec2(0.0f));
}

void RectTransform::PutLayout(const RectLayout& layout) {
  anchorMin = layout.anchorMin;
  anchorMax = layout.anchorMax;
  pivot = layout.pivot;
  sizeDelta = layout.sizeDelta;
  anchored_ = layout.anchoredPosition;
  hasWritten_ = false;  // the layout put in place wins over a direct move of the transform
}

void RectTransform::SetRule(std::shared_ptr<LayoutRule> rule) {
  rule_ = std::move(rule);
  Sync();
}

RectLayout RectTransform::Layout() {
  Sync();
  return {anchorMin, anchorMax, pivot, anchored_, sizeDelta};
}

RectTransform* RectTransform::ParentRect() const {
  if (canvas_) return nullptr;
  const Transform* parent = GetTransform().Parent();
  // The look-up is cached per parent; the life token tells when the cached one went away.
  if (parent == cachedParent_ && cachedParentRect_ && !cachedParentLife_.expired()) return cachedParentRect_;
  // Only a found rectangle counts as a cache hit. A parent without one is asked again on each
  // call, so a RectTransform added to it later is found.
  cachedParent_ = parent;
  cachedParentRect_ = parent ? parent->Object().GetComponent<RectTransform>() : nullptr;
  cachedParentLife_ = cachedParentRect_ ? cachedParentRect_->LifeToken() : std::weak_ptr<const void>();
  return cachedParentRect_;
}

Canvas* RectTransform::RootCanvas() const {
  for (const RectTransform* r = this; r; r = r->ParentRect())
    if (r->canvas_) return r->canvas_;
  return nullptr;
}

glm::vec2 RectTransform::Size() const {
  if (canvas_) return canvas_->Size();
  const RectTransform* parent = ParentRect();
  // The recursion climbs to the canvas. With no parent rectangle the parent size is zero, which
  // leaves sizeDelta as the whole size.
  return SizeUnder(parent ? parent->Size() : glm::vec2(0.0f));
}

glm::vec2 RectTransform::SizeUnder(glm::vec2 parentSize) const {
  if (canvas_) return canvas_->Size();
  return RectSize({anchorMin, anchorMax, pivot, anchored_, sizeDelta}, parentSize);
}

// A canvas root has its local origin at the bottom-left corner, whatever its pivot field says.
UiRect RectTransform::LocalRect() const { return platform::LocalRect(Size(), canvas_ ? glm::vec2(0.0f) : pivot); }

glm::mat4 RectTransform::LocalToCanvas() const {
  Canvas* canvas = RootCanvas();
  if (canvas) canvas->LayoutIfStale();
  const glm::mat4 toWorld = GetTransform().LocalToWorld();
  if (!canvas) return toWorld;
  return canvas->GetTransform().WorldToLocal() * toWorld;
}

glm::vec2 RectTransform::CanvasPosition() const { return glm::vec2(LocalToCanvas() * glm::vec4(0, 0, 0, 1)); }

void RectTransform::SetCanvasPosition(glm::vec2 point) {
  const Canvas* canvas = RootCanvas();
  const glm::vec3 canvasPoint(point, 0.0f);
  const glm::vec3 world = canvas ? canvas->GetTransform().TransformPoint(canvasPoint) : canvasPoint;
  glm::vec3 target = world;
  // A canvas point carries no depth, so the object keeps its world z.
  target.z = GetTransform().Position().z;
  GetTransform().SetPosition(target);
  // The transform now differs from written_, so this Sync turns the new place into the anchored
  // position.
  Sync();
}

UiRect RectTransform::CanvasRect() const {
  const UiRect local = LocalRect();
  const glm::mat4 m = LocalToCanvas();
  const glm::vec2 corners[4] = {local.min, {local.max.x, local.min.y}, local.max, {local.min.x, local.max.y}};
  // Starts from a real corner, not from zero, which would stretch the bounds to the origin.
  UiRect out{glm::vec2(m * glm::vec4(corners[0], 0, 1)), glm::vec2(m * glm::vec4(corners[0], 0, 1))};
  for (const glm::vec2& c : corners) {
    const glm::vec2 p(m * glm::vec4(c, 0, 1));
    out.min = glm::min(out.min, p);
    out.max = glm::max(out.max, p);
  }
  return out;
}

UiRect RectTransform::WindowRect() const {
  const UiRect r = CanvasRect();
  const Canvas* canvas = RootCanvas();
  if (!canvas) return r;
  // Window y runs down, so the canvas rectangle's max.y becomes the window rectangle's min.y.
  const glm::vec2 topLeft = canvas->CanvasToWindow({r.min.x, r.max.y});
  const glm::vec2 bottomRight = canvas->CanvasToWindow({r.max.x, r.min.y});
  return {topLeft, bottomRight};
}

glm::vec2 RectTransform::CanvasToLocal(glm::vec2 point) const {
  return glm::vec2(glm::inverse(LocalToCanvas()) * glm::vec4(point, 0.0f, 1.0f));
}

bool RectTransform::ContainsCanvasPoint(glm::vec2 point) const {
  const glm::vec3 scale = GetTransform().LossyScale();
  if (std::abs(scale.x) < 1e-6f || std::abs(scale.y) < 1e-6f) return false;  // collapsed: nothing to hit
  return LocalRect().Contains(CanvasToLocal(point));
}

void RectTransform::Sync() {
  if (canvas_) return;  // the canvas root stays where its object is
  const RectTransform* parent = ParentRect();
  SyncUnder(parent, parent ? parent->Size() : glm::vec2(0.0f));
}

void RectTransform::SyncUnder(const RectTransform* parent, glm::vec2 parentSize) {
  if (canvas_) return;
  if (rule_) rule_->Adapt(*this, parentSize);
  Transform& transform = GetTransform();
  const glm::vec2 parentPivot = parent ? (parent->canvas_ ? glm::vec2(0.0f) : parent->pivot) : glm::vec2(0.5f);
  const glm::vec2 reference =
      AnchorReference({anchorMin, anchorMax, pivot, anchored_, sizeDelta}, parentSize, parentPivot);
  glm::vec3 local = transform.LocalPosition();
  if (hasWritten_ && local != written_) anchored_ = glm::vec2(local) - reference;  // moved directly: adopt
  local.x = reference.x + anchored_.x;
  local.y = reference.y + anchored_.y;
  transform.SetLocalPosition(local);
  written_ = local;
  hasWritten_ = true;
}

}  // namespace platform
