#pragma once
// What the player did this frame, as the host (window or headless input script) reports it.
// Pointer positions are in window pixels, origin top-left.
#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Key : uint8_t {
  W,
  A,
  S,
  D,
  Up,
  Down,
  Left,
  Right,
  Escape,
  Space,
  Enter,
  F1,
  F2,
  F3,
  F4,
  F11,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Backspace,
  Tab,
  // A game controller's buttons, as the window reports them (the stick is SetStick).
  PadA,
  PadB,
  PadStart,
  PadUp,
  PadDown,
  PadLeft,
  PadRight,
  Count
};

struct PointerEvent {
  enum class Kind : uint8_t { Press, Move, Release };
  Kind kind = Kind::Press;
  glm::vec2 position{0.0f};
  int pointerId = 0;
  // Pressed beside the picture (on a bar where a thumb rests): only the on-screen stick takes it, for
  // the whole of its drag; buttons never see it.
  bool stickOnly = false;
};

// One thing the host told the input layer, as recorded for replays.
struct InputChange {
  enum class Kind : uint8_t { Pointer, Key, Stick };
  Kind kind = Kind::Pointer;
  PointerEvent pointer;
  Key key = Key::W;
  bool down = false;
  glm::vec2 stick{0.0f};
};

// The kind of input the player used last, for hints that name it. A pointer (touch or mouse) until a key
// or a controller is used.
enum class InputDevice : uint8_t { Pointer, Keyboard, Controller };

class Input {
 public:
  // Host side: called before each frame.
  void BeginFrame();  // clears the per-frame edges (presses, releases, pointer events)
  void PushPointer(const PointerEvent& e);
  void SetKey(Key key, bool down);
  void SetStick(glm::vec2 value);
  void SetScreenSize(glm::vec2 size) { screenSize_ = size; }
  void PushText(std::string_view utf8) { text_ += utf8; }  // typed text (an input field takes it)
  // A controller's stick was moved (its buttons count through SetKey). The stick values themselves come
  // from scripts and the autopilot as well, so SetStick alone says nothing of the device.
  void NoteControllerUsed() { lastDevice_ = InputDevice::Controller; }
  // What the movement keys are labelled on the player's keyboard layout (WASD on QWERTY, ZQSD on AZERTY).
  void SetMovementKeyLabels(std::string labels) { movementKeys_ = std::move(labels); }

  // Game side.
  const std::vector<PointerEvent>& PointerEvents() const { return pointerEvents_; }
  bool IsPointerDown() const { return pointerDown_; }
  glm::vec2 PointerPosition() const { return pointerPosition_; }
  bool IsKeyDown(Key key) const { return keys_[Index(key)]; }
  bool WasKeyPressed(Key key) const { return pressed_[Index(key)]; }
  bool WasKeyReleased(Key key) const { return released_[Index(key)]; }
  // Keyboard arrows/WASD combined with the controller stick, each axis in -1..1.
  glm::vec2 Axes() const;
  glm::vec2 Stick() const { return stick_; }
  glm::vec2 ScreenSize() const { return screenSize_; }
  // Everything set since BeginFrame, in order (what a recording keeps).
  const std::vector<InputChange>& FrameChanges() const { return changes_; }
  const std::string& TextInput() const { return text_; }  // UTF-8 typed this frame
  // A press of a pointer, a key pressed (a controller's button keys: the controller), NoteControllerUsed.
  InputDevice LastDevice() const { return lastDevice_; }
  const std::string& MovementKeyLabels() const { return movementKeys_; }

 private:
  static size_t Index(Key k) { return static_cast<size_t>(k); }
  std::vector<PointerEvent> pointerEvents_;
  std::vector<InputChange> changes_;
  bool pointerDown_ = false;
  glm::vec2 pointerPosition_{0.0f};
  std::array<bool, static_cast<size_t>(Key::Count)> keys_{};
  std::array<bool, static_cast<size_t>(Key::Count)> pressed_{};
  std::array<bool, static_cast<size_t>(Key::Count)> released_{};
  glm::vec2 stick_{0.0f};
  glm::vec2 screenSize_{540.0f, 960.0f};
  std::string text_;
  InputDevice lastDevice_ = InputDevice::Pointer;
  std::string movementKeys_ = "WASD";
};

}  // namespace platform
