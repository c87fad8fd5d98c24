#pragma once
// DynamicJoystick: the floating on-screen stick. Its rectangle is the touch area (usually the
// whole screen under the HUD); the stick itself appears where a finger goes down, follows the
// finger when it is dragged beyond moveThreshold times its radius, and is hidden on release.
// The finger that put it down owns it until that finger lifts: other fingers that land on it
// meanwhile do nothing (they neither move it nor let it go), and once the owner lifts the stick
// waits for a fresh press.
//  - Horizontal() and Vertical(): the stick vector, length at most 1, zero while the finger is
//    inside the dead zone or lifted. +Vertical is up on the screen.
//  - Enabled or disabled as a component; while disabled it takes no touches (a touch on it goes
//    to what lies behind) and reads zero; disabling it lets go of a held finger.
//  - onFirstTap: raised at its first press, once in its lifetime (isTapped).
// Keyboard (WASD, arrows) and the controller stick (Input::Axes()) drive the axes too while no
// finger holds it, and their first deflection counts as the first tap. A touch that starts on a
// pressable widget goes to that widget, even one the joystick's rectangle covers.
#include "platform/runtime/Event.h"
#include "platform/ui/Widget.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace platform {

class DynamicJoystick : public Widget {
 public:
  DynamicJoystick() { colour = {1.0f, 1.0f, 1.0f, 0.85f}; }

  float radius = 140.0f;       // [canvas units] > 0, finger travel for full deflection
  float handleRange = 1.0f;    // [0..1] of radius the knob travels on screen
  float deadZone = 0.1f;       // [0..1) of full deflection read as zero
  float moveThreshold = 1.0f;  // [>= 0] of radius; beyond it the stick follows the finger
  glm::vec4 knobColour{1.0f, 0.55f, 0.20f, 0.95f};

  Event<> onFirstTap;

  // Axes
  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  glm::vec2 Direction() const;
  bool IsTapped() const { return isTapped_; }

  // The graphic (for the drawer): shown while a finger holds it; base and knob in canvas units.
  bool IsShown() const { return fingerDown_ && IsActiveAndEnabled(); }
  glm::vec2 BasePosition() const { return base_; }
  glm::vec2 KnobPosition() const { return base_ + touchInput_ * radius * handleRange; }

  bool HandlesPointer() const override { return true; }

  // Keyboard and controller stick, fed by the UI system every frame before the frame's updates.
  void FeedDevices(glm::vec2 axes);

 protected:
  void Awake() override;  // registers with the UI system, which feeds it the devices every frame
  void OnPointerDown(const UiPointer& pointer) override;
  void OnPointerDrag(const UiPointer& pointer) override;
  void OnPointerUp(const UiPointer& pointer, bool over) override;
  void OnPointerCancel() override;
  void OnDisable() override;

 private:
  glm::vec2 ApplyDeadZone(glm::vec2 raw) const;
  void MarkTapped();

  glm::vec2 base_{0.0f};
  glm::vec2 touchInput_{0.0f};
  glm::vec2 deviceInput_{0.0f};
  bool fingerDown_ = false;
  int owner_ = 0;  // the pointer that holds it, while fingerDown_
  bool isTapped_ = false;
};

}  // namespace platform
