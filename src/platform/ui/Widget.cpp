/*
 * Finds each widget's RectTransform on demand and turns the pointer calls routed by UiSystem into
 * clicks: a press sets held_, drags keep over_ current, and a release or cancel clears both.
 */
#include "platform/ui/Widget.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void Widget::Awake() { Rect(); }

RectTransform& Widget::Rect() {
  // A destroyed rect is looked up again, and one is added when the object has none.
  if (!rect_ || rect_->IsDestroyed()) {
    rect_ = Object().GetComponent<RectTransform>();
    if (!rect_) rect_ = &Object().AddComponent<RectTransform>();
  }
  return *rect_;
}

Canvas* Widget::GetCanvas() { return Rect().RootCanvas(); }

bool Widget::HitTest(glm::vec2 canvasPoint) { return Rect().ContainsCanvasPoint(canvasPoint); }

void Selectable::OnPointerDown(const UiPointer& /*pointer*/) {
  held_ = true;
  over_ = true;
}

void Selectable::OnPointerDrag(const UiPointer& pointer) { over_ = HitTest(pointer.position); }

void Selectable::OnPointerUp(const UiPointer& pointer, bool over) {
  // Read before the reset: OnClick already sees IsHeld() false, and a release after a cancel
  // clicks nothing.
  const bool wasHeld = held_;
  held_ = false;
  over_ = false;
  if (wasHeld && over && AcceptsPointer()) OnClick(pointer);
}

void Selectable::OnPointerCancel() {
  held_ = false;
  over_ = false;
}

void Selectable::OnDisable() { OnPointerCancel(); }

}  // namespace platform
