/*
 * Reads the stick on demand and hands the actor a velocity or a stop, and runs the timed start
 * boost. Initialize comes first and leaves the stick off; EnableJoystick then opens it and starts
 * the clock of a boost already granted. The boost flag is shared: GetFinalSpeed reads it, and the
 * routine clears it when time is up.
 */
#include "characters/IPlayerController.h"

#include "characters/Actor.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace emberfrost {

void IPlayerController::Awake() { actor = Object().GetComponent<Actor>(); }

void IPlayerController::Initialize(const GameData& data, PlayerStick* joystick, bool startWithBoost) {
  gameData = &data;
  dynamicJoystick = joystick;
  if (dynamicJoystick) {
    // Each call to Initialize adds a subscription, so a second call with the same stick would
    // raise onFirstTap twice per tap.
    dynamicJoystick->OnFirstTap().Subscribe([this] { onFirstTap.Raise(); }, LifeToken());
    dynamicJoystick->SetStickEnabled(false);
  }
  joystickEnabled_ = false;
  isInitialized = true;
  isBoostActive = startWithBoost;
}

void IPlayerController::EnableJoystick() {
  joystickEnabled_ = true;
  if (dynamicJoystick) dynamicJoystick->SetStickEnabled(true);
  if (isBoostActive) StartBoostEnd();
}

void IPlayerController::GrantStartBoost() {
  isBoostActive = true;
  // With the stick still off only the flag is set; EnableJoystick starts the countdown, so waiting
  // costs no boost time.
  if (joystickEnabled_) StartBoostEnd();
}

void IPlayerController::StartBoostEnd() {
  if (actor) actor->PlayInitialBoostFeedback();
  boostRoutine_ = StartRoutine(BoostEndRoutine(gameData ? gameData->rewardedBoostDuration : 0.0f));
}

platform::Routine IPlayerController::BoostEndRoutine(float duration) {
  co_await platform::WaitSeconds{duration};
  isBoostActive = false;
  if (actor) actor->StopInitialBoostFeedback();
}

void IPlayerController::DisableJoystick() {
  isInitialized = false;
  joystickEnabled_ = false;
  if (dynamicJoystick) dynamicJoystick->SetStickEnabled(false);
  if (actor) {
    actor->StopWalkAnimation();
    // EnableJoystick does not undo this: the body stays kinematic until something else changes it.
    if (actor->Body()) actor->Body()->SetKinematic(true);
  }
}

bool IPlayerController::HasInput() const {
  if (!dynamicJoystick) return false;
  // The absolute values, not the plain sum: a stick held on the down-right or up-left diagonal
  // (S+D, W+A) is input too.
  return std::fabs(dynamicJoystick->Horizontal()) + std::fabs(dynamicJoystick->Vertical()) > kInputThreshold;
}

glm::vec3 IPlayerController::GetDirection() const {
  if (!dynamicJoystick) return glm::vec3(0.0f);
  const glm::vec3 d = glm::vec3(0.0f, 0.0f, 1.0f) * dynamicJoystick->Vertical() +
                      glm::vec3(1.0f, 0.0f, 0.0f) * dynamicJoystick->Horizontal();
  const float len = glm::length(d);
  // A stick at (0.3, 0.4) has length 0.5 and gives (0.6, 0, 0.8). A centred stick gives zero
  // instead of a division by zero.
  return len > 0.0f ? d / len : glm::vec3(0.0f);
}

glm::vec3 IPlayerController::GetFinalSpeed() const {
  float s = dynamicSpeed;
  // The cap applies only while boosted: speed 5 with multiplier 1.5 and limit 7 gives 7, not 7.5.
  if (isBoostActive && gameData)
    s = std::min(dynamicSpeed * gameData->rewardedBoostMultiplier, gameData->playerSpeedUpperLimit);
  return GetDirection() * s;
}

void IPlayerController::Steer() {
  if (!actor) return;
  if (HasInput()) {
    actor->MoveDirection(GetFinalSpeed());
  } else {
    actor->Stop();
  }
}

}  // namespace emberfrost
