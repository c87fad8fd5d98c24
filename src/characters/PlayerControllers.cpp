/*
 * Turns trigger contacts and stick steering of the player's own character into events and speed
 * changes. Both controllers run the base Initialize first, then look up their character component
 * and set dynamicSpeed and initialSpeed to the same configured value. On the fire side
 * initialSpeed stays the reference from then on, while candle boosts, ice-field contacts and the
 * decay routine all write dynamicSpeed, so the latest write decides the speed. The ice side keeps
 * its speed as set and mainly passes contacts and attacks on.
 */
#include "characters/PlayerControllers.h"

#include "characters/FireChar.h"
#include "characters/Frostgaze.h"
#include "match/ILevelObjects.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <algorithm>

namespace emberfrost {

// --- Fire side -------------------------------------------------------------------------------------

void FirePlayerController::Initialize(const GameData& data, PlayerStick* joystick, bool startWithBoost) {
  IPlayerController::Initialize(data, joystick, startWithBoost);
  fireChar = Object().GetComponent<FireChar>();
  if (fireChar) {
    // The character's freeze and thaw are raised again as the controller's own events, so a
    // listener needs only the controller.
    fireChar->onFreeze.Subscribe([this] { onFreeze.Raise(); }, LifeToken());
    fireChar->onUnFreeze.Subscribe([this] { onUnFreeze.Raise(); }, LifeToken());
    fireChar->SetAsPlayer();
    fireChar->EnableOutline();
  }
  dynamicSpeed = initialSpeed = data.firePlayerSpeed;
}

void FirePlayerController::FixedUpdate() {
  if (!isInitialized || !fireChar || fireChar->IsFrozen()) return;
  Steer();
}

void FirePlayerController::OnTriggerEnter(platform::Collider& other) {
  platform::GameObject& o = other.Object();
  if (o.CompareTag("Candle")) {
    ICandle* candle = o.GetComponent<ICandle>();
    if (!candle) return;
    if (candle->IsLit()) {
      GiveBoost();
      return;
    }
    // The candle may already have an entry here. Its old subscription goes first, because two live
    // ones would give two boosts for a single lighting.
    auto it = candleSubscriptions_.find(candle);
    if (it != candleSubscriptions_.end()) candle->onLit.Unsubscribe(it->second);
    candleSubscriptions_[candle] = candle->onLit.Subscribe([this] { CandleLitCallback(); }, LifeToken());
    if (fireChar) fireChar->AnimateFire();
  } else if (o.CompareTag("FireChar")) {
    FireChar* friendChar = o.GetComponent<FireChar>();
    if (friendChar && friendChar != fireChar && friendChar->IsFrozen() && fireChar && !fireChar->IsFrozen()) {
      friendChar->UnFreeze();
      onHelpOthers.Raise();
    }
  } else if (o.CompareTag("Coin")) {
    onCollectCoin.Raise();
  } else if (o.CompareTag("IceField")) {
    if (fireChar) fireChar->EnterIceField();
  } else if (o.CompareTag("TrailObject")) {
    if (actor) actor->CollectTrail();
    if (auto* pickup = o.GetComponent<ITrailPickup>()) pickup->AnimateCollect();
    onCollectTrail.Raise();
  }
}

void FirePlayerController::OnTriggerStay(platform::Collider& other) {
  // Taken from initialSpeed rather than the current speed, so repeated stay contacts do not
  // compound: 4 gives 3 on every step. This also replaces a boosted speed, and since 3 is below
  // normal, a running decay routine then leaves its loop.
  if (other.Object().CompareTag("IceField")) dynamicSpeed = initialSpeed * kIceFieldFactor;
}

void FirePlayerController::OnTriggerExit(platform::Collider& other) {
  platform::GameObject& o = other.Object();
  if (o.CompareTag("Candle")) {
    if (fireChar) fireChar->StopLighting();
    if (ICandle* candle = o.GetComponent<ICandle>()) {
      auto it = candleSubscriptions_.find(candle);
      // A candle that was already lit on entry was never subscribed to, so finding no entry is
      // normal.
      if (it != candleSubscriptions_.end()) {
        candle->onLit.Unsubscribe(it->second);
        candleSubscriptions_.erase(it);
      }
    }
  } else if (o.CompareTag("IceField")) {
    dynamicSpeed = initialSpeed;
    if (fireChar) fireChar->ExitIceField();
  }
}

// Runs from the candle's onLit while the player is in contact. The map entry stays in place;
// leaving the candle removes it.
void FirePlayerController::CandleLitCallback() {
  if (fireChar) fireChar->StopLighting();
  GiveBoost();
  onLitCandle.Raise();
}

void FirePlayerController::GiveBoost() {
  onGetBoost.Raise();
  if (fireChar) fireChar->GiveBoost();
  // Without gameData the factor is 1, so the speed equals initialSpeed and the routine has nothing
  // to decay.
  dynamicSpeed = initialSpeed * (gameData ? gameData->fireBoostSpeedMultiplier : 1.0f);
  StartRoutine(NormalizeSpeedBoost());
}

// The speed falls in equal steps, one per physics step, from the boosted value back to normal over
// fireBoostDuration. Each boost runs its own routine; a boost during a decay lifts the speed to the
// peak again and both routines then subtract their step, so the decay runs faster.
platform::Routine FirePlayerController::NormalizeSpeedBoost() {
  ++runningBoosts_;
  const float normal = initialSpeed;
  const float duration = gameData ? gameData->fireBoostDuration : 1.0f;
  // With a normal speed of 4, a boosted speed of 6, a duration of 2 s and a physics step of 0.02
  // s, this gives 100 steps of 0.02 each. The step is fixed here and does not change if a later
  // boost lifts the speed.
  const float stepsInDuration = duration / GetEngine().GetTime().FixedDeltaTime();
  const float step = (dynamicSpeed - initialSpeed) / stepsInDuration;
  while (dynamicSpeed > normal) {
    // Clamping makes the last step land exactly on normal, which ends the loop for every routine
    // still running.
    dynamicSpeed = std::max(dynamicSpeed - step, normal);
    co_await platform::NextPhysicsStep{};
  }
  if (fireChar) fireChar->StopBoost();
  --runningBoosts_;
}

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
  if (o.CompareTag("Coin")) {
    onCollectCoin.Raise();
  } else if (o.CompareTag("TrailObject")) {
    if (actor) actor->CollectTrail();
    if (auto* pickup = o.GetComponent<ITrailPickup>()) pickup->AnimateCollect();
    onCollectTrail.Raise();
  }
}

}  // namespace emberfrost
