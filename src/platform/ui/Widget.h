#pragma once
// Widget: a visible part of an interface tree under a Canvas; Selectable: a widget the player can
// press (buttons, switches, drop-down lists, input fields).
//
// Pointer routing (UiSystem): a press goes to the topmost active widget under it that is a raycast
// target; from there it goes up the hierarchy to the first active, enabled widget that handles
// pointers (a tap on a button's label reaches the button). That handler keeps the pointer until
// its release. A handler that is not interactable swallows the press and does nothing, so a
// disabled button takes no tap and lets nothing behind it take one either.
#include "platform/runtime/Component.h"
#include "platform/ui/UiLayout.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace platform {

class Canvas;
class RectTransform;

// One pointer as a widget sees it.
struct UiPointer {
  int pointerId = 0;
  glm::vec2 position{0.0f};       // [canvas units] now
  glm::vec2 pressPosition{0.0f};  // [canvas units] where it went down
};

class Widget : public Component {
 public:
  glm::vec4 colour{1.0f};     // RGBA 0..1
  bool raycastTarget = true;  // takes part in hit testing
  // While shown, texts placed in the scene (names over characters) are kept out of its box (of the
  // words themselves for a text), so it stays readable over a crowd.
  bool keepsSceneTextsOut = false;

  RectTransform& Rect();
  Canvas* GetCanvas();

  // Takes part in hit testing: a disabled graphic does not (it is not drawn).
  virtual bool IsRaycastTarget() const { return raycastTarget && IsEnabled(); }
  // True when a press at this canvas point lands on the widget.
  virtual bool HitTest(glm::vec2 canvasPoint);
  // Pointer handlers are the widgets a press can be routed to.
  virtual bool HandlesPointer() const { return false; }
  // Whether a routed press does anything (a handler that says no swallows the press).
  virtual bool AcceptsPointer() const { return IsActiveAndEnabled(); }

 protected:
  friend class UiSystem;
  void Awake() override;
  virtual void OnPointerDown(const UiPointer& /*pointer*/) {}
  virtual void OnPointerDrag(const UiPointer& /*pointer*/) {}
  virtual void OnPointerUp(const UiPointer& /*pointer*/, bool /*over*/) {}
  // The pointer was taken away (the widget was hidden, disabled or destroyed while held).
  virtual void OnPointerCancel() {}

 private:
  RectTransform* rect_ = nullptr;
};

class Selectable : public Widget {
 public:
  bool interactable = true;

  bool HandlesPointer() const override { return true; }
  // A disabled control is still drawn, so it still covers what lies behind it.
  bool IsRaycastTarget() const override { return raycastTarget; }
  bool AcceptsPointer() const override { return interactable && IsActiveAndEnabled(); }
  // A pointer that went down on it is held and still over it (the pressed look).
  bool IsPressed() const { return held_ && over_; }
  bool IsHeld() const { return held_; }

 protected:
  void OnPointerDown(const UiPointer& pointer) override;
  void OnPointerDrag(const UiPointer& pointer) override;
  void OnPointerUp(const UiPointer& pointer, bool over) override;
  void OnPointerCancel() override;
  void OnDisable() override;
  // Release over itself after a press on itself, while still interactable.
  virtual void OnClick(const UiPointer& /*pointer*/) {}

 private:
  bool held_ = false;
  bool over_ = false;
};

}  // namespace platform
