/*
 * Adapts two input sources to the PlayerStick interface: an on-screen joystick, which keeps all
 * its own state, and the engine's input axes, where reading an axis is also what detects the first
 * tap.
 */
#include "characters/PlayerStick.h"

#include "platform/ui/DynamicJoystick.h"

namespace emberfrost {

namespace {
class JoystickStick final : public PlayerStick {
 public:
  explicit JoystickStick(platform::DynamicJoystick& joystick) : joystick_(joystick) {}
  float Horizontal() const override { return joystick_.Horizontal(); }
  float Vertical() const override { return joystick_.Vertical(); }
  void SetStickEnabled(bool enabled) override { joystick_.SetEnabled(enabled); }
  bool IsStickEnabled() const override { return joystick_.IsEnabled(); }
  platform::Event<>& OnFirstTap() override { return joystick_.onFirstTap; }

 private:
  // Held by reference and not owned, so the joystick must outlive this wrapper.
  platform::DynamicJoystick& joystick_;
};
}  // namespace

std::unique_ptr<PlayerStick> WrapJoystick(platform::DynamicJoystick* joystick) {
  if (!joystick) return nullptr;
  return std::make_unique<JoystickStick>(*joystick);
}

}  // namespace emberfrost

#include "platform/runtime/Input.h"

#include <cmath>

namespace emberfrost {

float InputAxesStick::Horizontal() const {
  if (!enabled_) return 0.0f;
  const glm::vec2 a = input_.Axes();
  // Both axes are passed on, so a purely vertical push is noticed even when just Horizontal() is
  // called.
  NoteTap(a.x, a.y);
  return a.x;
}

float InputAxesStick::Vertical() const {
  if (!enabled_) return 0.0f;
  const glm::vec2 a = input_.Axes();
  NoteTap(a.x, a.y);
  return a.y;
}

void InputAxesStick::NoteTap(float h, float v) const {
  if (tapped_ || (std::fabs(h) + std::fabs(v)) == 0.0f) return;
  // Set before raising, so a listener that reads the stick again cannot trigger a second first
  // tap.
  tapped_ = true;
  onFirstTap_.Raise();
}

}  // namespace emberfrost
