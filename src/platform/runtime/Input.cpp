#include "platform/runtime/Input.h"

#include <algorithm>

namespace platform {

void Input::BeginFrame() {
  pointerEvents_.clear();
  changes_.clear();
  text_.clear();
  pressed_.fill(false);
  released_.fill(false);
}

void Input::PushPointer(const PointerEvent& e) {
  pointerEvents_.push_back(e);
  changes_.push_back({InputChange::Kind::Pointer, e, Key::W, false, {}});
  pointerPosition_ = e.position;
  if (e.kind == PointerEvent::Kind::Press) {
    pointerDown_ = true;
    lastDevice_ = InputDevice::Pointer;
  }
  if (e.kind == PointerEvent::Kind::Release) pointerDown_ = false;
}

void Input::SetKey(Key key, bool down) {
  const size_t i = Index(key);
  if (keys_[i] != down) changes_.push_back({InputChange::Kind::Key, {}, key, down, {}});
  if (down && !keys_[i]) {
    pressed_[i] = true;
    lastDevice_ = key >= Key::PadA && key <= Key::PadRight ? InputDevice::Controller : InputDevice::Keyboard;
  }
  if (!down && keys_[i]) released_[i] = true;
  keys_[i] = down;
}

void Input::SetStick(glm::vec2 value) {
  if (value != stick_) changes_.push_back({InputChange::Kind::Stick, {}, Key::W, false, value});
  stick_ = value;
}

glm::vec2 Input::Axes() const {
  glm::vec2 axes = stick_;
  if (IsKeyDown(Key::A) || IsKeyDown(Key::Left)) axes.x -= 1.0f;
  if (IsKeyDown(Key::D) || IsKeyDown(Key::Right)) axes.x += 1.0f;
  if (IsKeyDown(Key::S) || IsKeyDown(Key::Down)) axes.y -= 1.0f;
  if (IsKeyDown(Key::W) || IsKeyDown(Key::Up)) axes.y += 1.0f;
  // Stick 0.6 plus D gives 1.6, cut to 1.
  axes.x = std::clamp(axes.x, -1.0f, 1.0f);
  axes.y = std::clamp(axes.y, -1.0f, 1.0f);
  return axes;
}

}  // namespace platform
