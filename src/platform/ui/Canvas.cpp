#include "platform/ui/Canvas.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"

namespace platform {

namespace {}  // namespace

// Parents first; each level hands its rectangle (the one on its object, or none) and that rectangle's
// size down, which is what every child's own look-up up the chain would find.
void Canvas::LayoutBelow(Transform& transform, const RectTransform* rect, glm::vec2 size) {
  for (Transform* child : transform.Children()) {
    GameObject& object = child->Object();
    if (!object.ActiveInHierarchy() || object.IsDestroyed()) continue;
    RectTransform* childRect = object.GetComponent<RectTransform>();
    // An object without a rectangle hands down null and a zero size, so rectangles under it do not
    // measure themselves against a grandparent.
    glm::vec2 childSize(0.0f);
    if (childRect) {
      const glm::vec2 parentSize = rect ? size : glm::vec2(0.0f);
      childRect->SyncUnder(rect, parentSize);
      childSize = childRect->SizeUnder(parentSize);
    }
    LayoutBelow(*child, childRect, childSize);
  }
}

namespace {

void Collect(const GameObject& object, std::vector<Widget*>& out) {
  if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
  for (const auto& component : object.Components())
    if (auto* widget = dynamic_cast<Widget*>(component.get()); widget && !widget->IsDestroyed()) out.push_back(widget);
  for (Transform* child : object.GetTransform().Children()) Collect(child->Object(), out);
}

}  // namespace

void Canvas::Awake() {
  rect_ = Object().GetComponent<RectTransform>();
  if (!rect_) rect_ = &Object().AddComponent<RectTransform>();
  // The back link lets the rectangle know its canvas. Zero anchors and pivot put the origin at the
  // bottom-left corner and overwrite whatever the content had set.
  rect_->canvas_ = this;
  rect_->anchorMin = rect_->anchorMax = rect_->pivot = glm::vec2(0.0f);
  UiSystem::Of(GetEngine()).Register(*this);
}

void Canvas::OnDestroy() {
  // The link is cleared only while it still names this canvas, so another canvas that took over
  // the rectangle keeps its own.
  if (rect_ && rect_->canvas_ == this) rect_->canvas_ = nullptr;
  if (UiSystem* ui = GetEngine().GetService<UiSystem>()) ui->Unregister(*this);
}

// Usable before Awake has run: it finds or adds the rectangle, but leaves the back link and the
// anchors to Awake.
RectTransform& Canvas::Rect() {
  if (!rect_) {
    rect_ = Object().GetComponent<RectTransform>();
    if (!rect_) rect_ = &Object().AddComponent<RectTransform>();
  }
  return *rect_;
}

CanvasScaling Canvas::Scaling() const {
  return ComputeCanvasScaling(GetEngine().GetInput().ScreenSize(), referenceResolution);
}

glm::vec2 Canvas::WindowSize() const { return GetEngine().GetInput().ScreenSize(); }

glm::vec2 Canvas::CanvasToWindow(glm::vec2 canvasPoint) const {
  return platform::CanvasToWindow(canvasPoint, Scaling(), WindowSize());
}

glm::vec2 Canvas::WindowToCanvas(glm::vec2 windowPoint) const {
  return platform::WindowToCanvas(windowPoint, Scaling(), WindowSize());
}

// On a canvas 1000 by 2000, the point (250, 1000) gives (0.25, 0.5).
glm::vec2 Canvas::CanvasToViewport(glm::vec2 canvasPoint) const { return canvasPoint / Size(); }

void Canvas::Layout() {
  laidOutFrame_ = GetEngine().GetTime().frameCount;
  const RectTransform* rect = Object().GetComponent<RectTransform>();
  LayoutBelow(GetTransform(), rect, rect ? rect->Size() : glm::vec2(0.0f));
}

void Canvas::LayoutIfStale() {
  Engine& engine = GetEngine();
  if (engine.IsDrawing() || laidOutFrame_ == engine.GetTime().frameCount || !IsActiveAndEnabled()) return;
  Layout();
}

void Canvas::CollectWidgets(std::vector<Widget*>& out) const { Collect(Object(), out); }

}  // namespace platform
