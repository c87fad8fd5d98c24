#include "characters/PlayerControllers.h"

#include "characters/FireChar.h"
#include "characters/Frostgaze.h"
#include "core/Tags.h"
#include "match/ILevelObjects.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

namespace emberfrost {

// --- Fire side -------------------------------------------------------------------------------------

void FirePlayerController::Initialize(const GameData& data, PlayerStick* joystick, bool startWithBoost) {
  IPlayerController::Initialize(data, joystick, startWithBoost);
  fireChar = Object().GetComponent<FireChar>();
  if (fireChar) {
    fireChar->onFreeze.Subscribe([this] { onFreeze.Raise(); }, LifeToken());
    fireChar->onUnFreeze.Subscribe([this] { onUnFreeze.Raise(); }, LifeToken());
    fireChar->SetAsPlayer();
    fireChar->EnableOutline();
  }
  dynamicSpeed = initialSpeed = data.firePlayerSpeed;
  contacts_.SetCharacter(fireChar, &data);
}

void FirePlayerController::FixedUpdate() {
  if (!isInitialized || !fireChar || fireChar->IsFrozen()) return;
  Steer();
}

void FirePlayerController::OnTriggerEnter(platform::Collider& other) {
  platform::GameObject& o = other.Object();
  if (contacts_.Enter(o)) return;
  if (o.CompareTag(tags::kCoin)) {
    onCollectCoin.Raise();
  } else if (o.CompareTag(tags::kTrailObject)) {
    if (actor) actor->CollectTrail();
    if (auto* pickup = o.GetComponent<ITrailPickup>()) pickup->AnimateCollect();
    onCollectTrail.Raise();
  }
}

void FirePlayerController::OnTriggerStay(platform::Collider& other) { contacts_.Stay(other.Object()); }

void FirePlayerController::OnTriggerExit(platform::Collider& other) { contacts_.Exit(other.Object()); }

// --- Ice side --------------------------------------------------------------------------------------

void IcePlayerController::Initialize(const GameData& data, PlayerStick* joystick, bool startWithBoost) {
  IPlayerController::Initialize(data, joystick, startWithBoost);
  iceChar = Object().GetComponent<IceChar>();
  if (iceChar) iceChar->SetAsPlayer();
  // The sensor is optional: a king without one still moves and collects, but raises no onAttack
  // from here.
  if (auto* sensor = Object().GetComponent<Frostgaze>())
    sensor->onAttack.Subscribe([this](FireChar& f) { OnAttack(f); }, LifeToken());
  dynamicSpeed = initialSpeed = data.icePlayerSpeed;
}

void IcePlayerController::OnAttack(FireChar& /*fireChar*/) {
  if (iceChar) iceChar->Attack();
  onAttack.Raise();
}

void IcePlayerController::FixedUpdate() {
  if (!isInitialized) return;
  Steer();
}

void IcePlayerController::OnTriggerEnter(platform::Collider& other) {
  platform::GameObject& o = other.Object();
  if (o.CompareTag(tags::kCoin)) {
    onCollectCoin.Raise();
  } else if (o.CompareTag(tags::kTrailObject)) {
    if (actor) actor->CollectTrail();
    if (auto* pickup = o.GetComponent<ITrailPickup>()) pickup->AnimateCollect();
    onCollectTrail.Raise();
  }
}

}  // namespace emberfrost
