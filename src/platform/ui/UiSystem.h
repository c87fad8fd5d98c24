#pragma once
// UiSystem: routes the frame's pointer events and keys to the widgets of every canvas.
//
// When: in the engine's OnFrameBegin hook, after the frame's Start calls and before its physics
// steps and Update calls, so button handlers have run and the joystick's axes are current by the
// time any component reads them in this frame. Per frame: every canvas is laid out (an engine that
// draws nothing lays a canvas out when a place in it is first read, see Canvas::LayoutIfStale), then
// Input::PointerEvents() are routed in order, then the focused input field takes the typed text
// and keys, then the joysticks take Input::Axes() (not while a field has the keyboard).
//
// Routing: a press goes to the topmost canvas (sortingOrder, then creation order) that has a
// raycast target under it; see Widget.h for the choice of handler. An open drop-down list comes
// before everything: a press outside it only closes it. The handler keeps the pointer (moves are
// drags) until the release; a handler that is hidden, disabled or destroyed meanwhile loses it.
// The window size used for hit testing is Input::ScreenSize().
//
// Focus navigation (keyboard and controller): Tab, the arrow keys and the d-pad move a focus over the
// pressable widgets a tap could reach (a tap at the widget's centre would go to it: not covered by a
// panel above, enabled, interactable), Tab in reading order (top to bottom, left to right) and the
// arrows to the nearest one that way; Enter, Space and the controller's A press the focused widget as a
// tap at its centre does, through the same routing. The first move puts the focus on the first widget
// in reading order. Nothing moves while a text field has the keyboard. The focus is dropped when its
// widget can no longer be reached.
#include "platform/runtime/Engine.h"
#include "platform/runtime/Input.h"

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

namespace platform {

class Canvas;
class Dropdown;
class DynamicJoystick;
class InputField;
class Selectable;
class Widget;

class UiSystem : public EngineSystem {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The engine's UI system, installed (as a service and a system) on first use.
  static UiSystem& Of(Engine& engine);

  void OnFrameBegin(float deltaTime) override;
  // Paused: only canvases that take input while paused are laid out and routed to.
  void OnPausedFrame(float realDeltaTime) override;

  // One pointer event in window pixels (what OnFrameBegin does for each of the frame's events).
  void Route(const PointerEvent& event);
  // The widget a press at this window point would go to; none when nothing takes it.
  Widget* HandlerAt(glm::vec2 windowPoint);
  // The topmost raycast target at this window point.
  Widget* TopmostAt(glm::vec2 windowPoint);

  // Keyboard focus
  InputField* FocusedField() const;
  void SetFocus(InputField* field);  // ends the edit of the field that had it

  // Focus navigation (see above)
  enum class NavMove : uint8_t { Next, Up, Down, Left, Right };
  // The widgets the focus can go to, in reading order.
  std::vector<Selectable*> Focusable();
  // Whether a tap at the centre of this widget would go to it.
  bool IsReachable(Selectable& selectable);
  Selectable* NavFocus();  // none when nothing is focused or it can no longer be reached
  void SetNavFocus(Selectable* selectable);
  void Navigate(NavMove move);
  // A tap at the centre of the focused widget; false when nothing is focused.
  bool PressNavFocus();
  // A tap on the topmost reachable button that backs out; false when there is none.
  bool PressBackButton();
  // This frame's Escape or B was taken by a button that backs out.
  bool BackTakenThisFrame() const { return backFrame_ == engine_.GetTime().frameCount; }
  // A text field had the keyboard as this frame began: its keys were typing, not shortcuts.
  bool TypingThisFrame() const { return typingFrame_ == engine_.GetTime().frameCount; }

  // Canvases, bottom first.
  std::vector<Canvas*> Canvases() const;
  void Register(Canvas& canvas);
  void Unregister(Canvas& canvas);
  // Joysticks, fed the keyboard and controller axes every frame (each registers itself when it wakes).
  void Register(DynamicJoystick& joystick);

 private:
  struct Hit {
    Widget* topmost = nullptr;
    Widget* handler = nullptr;
    Canvas* canvas = nullptr;
  };
  struct Capture {
    int pointerId = 0;
    Widget* widget = nullptr;
    std::weak_ptr<const void> life;
    glm::vec2 pressPosition{0.0f};  // canvas units
  };

  struct CanvasWidgets {
    Canvas* canvas = nullptr;
    std::vector<Widget*> widgets;  // drawing order
  };
  // Active canvases (bottom first) with their widgets, collected again after anything that may
  // have changed the tree (a handler ran, a frame began).
  const std::vector<CanvasWidgets>& Snapshot();
  void Touch() { snapshotDirty_ = true; }

  Hit Resolve(glm::vec2 windowPoint);
  // The on-screen stick under a point, looking through buttons over it but not through a panel.
  DynamicJoystick* StickAt(glm::vec2 windowPoint);
  bool Alive(const Capture& capture) const;
  void Cancel(Capture& capture);
  void ValidateCaptures();
  void FeedKeyboard(const Input& input);
  void FeedJoysticks(const Input& input);
  void FeedNavigation(const Input& input);
  // As the public ones, on the snapshot as it is (inside the frame's routing).
  bool Reachable(Selectable& selectable);
  std::vector<Selectable*> CollectFocusable();
  Selectable* CurrentNavFocus();
  glm::vec2 WindowCentre(Selectable& selectable);
  void CloseDropdowns(Widget* except);

  Engine& engine_;
  std::vector<Canvas*> canvases_;  // registration order
  struct JoystickEntry {
    DynamicJoystick* joystick = nullptr;
    std::weak_ptr<const void> life;
  };
  std::vector<JoystickEntry> joysticks_;  // registration order
  std::vector<Capture> captures_;
  InputField* focused_ = nullptr;
  std::weak_ptr<const void> focusedLife_;
  uint64_t backFrame_ = UINT64_MAX;
  uint64_t typingFrame_ = UINT64_MAX;
  Selectable* navFocus_ = nullptr;
  std::weak_ptr<const void> navLife_;
  std::vector<CanvasWidgets> snapshot_;
  bool snapshotDirty_ = true;
  bool pausedOnly_ = false;  // routing a paused frame
};

}  // namespace platform
