#pragma once
// IPlayerController: the base of the two player controllers. It turns the joystick into a velocity
// along the world axes at full speed whatever the deflection, owns the rewarded start boost, and
// declares the nine events the match controller listens to.
//
//   HasInput()      |Horizontal| + |Vertical| > 0.001 (a diagonal stick counts as input)
//   GetDirection()  (Horizontal, 0, Vertical) normalised, world axes (+Z forward, +X right)
//   GetFinalSpeed() GetDirection() * s, s = dynamicSpeed, or while the start boost lasts
//                   min(dynamicSpeed * rewardedBoostMultiplier, playerSpeedUpperLimit)
// The subclasses move in their physics step: if HasInput() MoveDirection(GetFinalSpeed()) else Stop().
#include "characters/PlayerStick.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Event.h"
#include "core/GameData.h"
#include "match/IPlayerControl.h"

#include <glm/vec3.hpp>

namespace emberfrost {

class Actor;

class IPlayerController : public platform::Component, public PlayerEvents, public IPlayerControl {
 public:
  static constexpr float kInputThreshold = 0.001f;

  // State
  bool isInitialized = false;
  const GameData* gameData = nullptr;
  float dynamicSpeed = 0.0f;  // [units/s] current base speed
  float initialSpeed = 0.0f;  // [units/s] the side's normal speed
  bool isBoostActive = false;
  PlayerStick* dynamicJoystick = nullptr;
  Actor* actor = nullptr;

  // Stores the record and stick, forwards the stick's first tap, disables the stick; initialised.
  virtual void Initialize(const GameData& data, PlayerStick* joystick, bool startWithBoost);

  void EnableJoystick() override;
  void DisableJoystick() override;
  void GrantStartBoost() override;
  PlayerEvents& Events() override { return *this; }
  platform::Transform& PlayerTransform() override { return GetTransform(); }

  bool HasInput() const;
  glm::vec3 GetDirection() const;
  glm::vec3 GetFinalSpeed() const;
  bool IsJoystickEnabled() const { return joystickEnabled_; }

 protected:
  void Awake() override;
  // One physics step of steering (the fire side skips it while frozen).
  void Steer();

 private:
  platform::Routine BoostEndRoutine(float duration);
  void StartBoostEnd();
  bool joystickEnabled_ = false;
  platform::RoutineHandle boostRoutine_;
};

}  // namespace emberfrost
