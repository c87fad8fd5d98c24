#pragma once
// What a player controller reads of the on-screen joystick: two axes, an enable switch and the
// first-tap event. The game's stick is the scene's DynamicJoystick (JoystickStick wraps it); tests
// and tools can give any other.
#include "platform/runtime/Event.h"

#include <memory>

namespace platform {
class DynamicJoystick;
}

namespace emberfrost {

class PlayerStick {
 public:
  virtual ~PlayerStick() = default;
  virtual float Horizontal() const = 0;
  virtual float Vertical() const = 0;
  virtual void SetStickEnabled(bool enabled) = 0;
  virtual bool IsStickEnabled() const = 0;
  virtual platform::Event<>& OnFirstTap() = 0;
};

// A stick whose values are set by hand (tests, tools, autopilot).
class ManualStick : public PlayerStick {
 public:
  float horizontal = 0.0f;
  float vertical = 0.0f;
  bool enabled = true;
  bool tapped = false;
  platform::Event<> onFirstTap;

  float Horizontal() const override { return enabled ? horizontal : 0.0f; }
  float Vertical() const override { return enabled ? vertical : 0.0f; }
  void SetStickEnabled(bool on) override { enabled = on; }
  bool IsStickEnabled() const override { return enabled; }
  platform::Event<>& OnFirstTap() override { return onFirstTap; }
  // A press: the first one raises onFirstTap.
  void Press() {
    if (!enabled || tapped) return;
    tapped = true;
    onFirstTap.Raise();
  }
  void Set(float h, float v) {
    horizontal = h;
    vertical = v;
  }
};

// The scene's on-screen joystick as a stick; null for none. Its first tap is the joystick's own.
std::unique_ptr<PlayerStick> WrapJoystick(platform::DynamicJoystick* joystick);

}  // namespace emberfrost

namespace platform {
class Input;
}

namespace emberfrost {

// The keyboard and controller axes of the engine's input (Input::Axes), for a scene without an
// on-screen joystick; the first deflection read counts as the first tap.
class InputAxesStick final : public PlayerStick {
 public:
  explicit InputAxesStick(const platform::Input& input) : input_(input) {}
  float Horizontal() const override;
  float Vertical() const override;
  void SetStickEnabled(bool enabled) override { enabled_ = enabled; }
  bool IsStickEnabled() const override { return enabled_; }
  platform::Event<>& OnFirstTap() override { return onFirstTap_; }

 private:
  void NoteTap(float h, float v) const;
  const platform::Input& input_;
  bool enabled_ = true;
  mutable bool tapped_ = false;
  mutable platform::Event<> onFirstTap_;
};

}  // namespace emberfrost
