/*
 * Steers a fire character through a shared target position and decision timer. Decisions, and the
 * delayed help for the player, write both; Update counts the timer down and sends the target to
 * the character. Touching the chosen candle sets isLightingCandle, which holds back both frame
 * methods until the candle is lit, the character leaves it or a new decision is made. Speed
 * changes go through dynamicSpeed and ApplySpeed. SetTutorialConfig must run before SetData, and
 * SetData before Run.
 */
#include "ai/SimpleFireCharAI.h"

#include "characters/FireChar.h"
#include "characters/Target.h"
#include "core/GameData.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "world/Candle.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace emberfrost {

void SimpleFireCharAI::Start() { FindIndicator(); }

// Called from both Start and SetData, so the marker is found whichever runs first; one already set
// is kept.
void SimpleFireCharAI::FindIndicator() {
  if (!indicatorTarget) indicatorTarget = Object().GetComponent<Target>();
}

void SimpleFireCharAI::SetData(const GameData& data, GameMode mode) {
  gameData = &data;
  // The halved speed becomes initialSpeed, so later factors build on it: a configured 4 gives a
  // zombie 2, and 1.5 inside an ice field.
  const float speed = isZombieBot ? data.fireAISpeed * 0.5f : data.fireAISpeed;
  initialSpeed = dynamicSpeed = speed;
  candles = GetEngine().FindObjectsOfType<Candle>();
  fireChar = Object().GetComponent<FireChar>();
  if (fireChar) {
    fireChar->SetSpeed(speed);
    // Each call subscribes again, so SetData is meant to run once per character.
    fireChar->onFreeze.Subscribe([this] { OnFreeze(); }, LifeToken());
    fireChar->onUnFreeze.Subscribe([this] { OnUnFreeze(); }, LifeToken());
  }
  gameMode = mode;
  FindIndicator();
  if (indicatorTarget) {
    indicatorTarget->gameMode = mode;
    if (mode == GameMode::ICE) indicatorTarget->SetEnabled(true);
  }
}

void SimpleFireCharAI::SetPlayer(FireChar* playerChar) {
  actualPlayer = playerChar;
  if (!playerChar) return;
  playerChar->onFreeze.Subscribe(
      [this] {
        if (fireChar && !fireChar->IsFrozen()) TryToHelpPlayer();
      },
      LifeToken());
}

// --- Every frame -----------------------------------------------------------------------------------

void SimpleFireCharAI::Update() {
  if (!isInitialized || isLightingCandle || standStill || !fireChar || fireChar->IsFrozen()) return;
  decisionTimer -= GetEngine().GetTime().DeltaTime();
  // A frame that decides sends no destination; the new target goes out with the next Update. A
  // timer at exactly 0 still moves.
  if (decisionTimer < 0.0f) {
    MakeNewDecision();
  } else {
    MoveToTarget();
  }
}

void SimpleFireCharAI::LateUpdate() {
  // Frozen or standing-still characters pass this check and may pick a new target, but they stay
  // put because Update is what turns a target into movement.
  if (!isInitialized || isLightingCandle) return;
  if (glm::distance(targetPosition, GetTransform().Position()) < kArrivalDistance) MakeNewDecision();
}

void SimpleFireCharAI::MoveToTarget() {
  if (fireChar) fireChar->SetDestination(targetPosition);
}

// --- Decisions -------------------------------------------------------------------------------------

glm::vec3 SimpleFireCharAI::RandomTarget() {
  // Separate statements fix the draw order, x before z, which a seeded or forced sequence depends
  // on.
  const float x = Draws().Range(-kRandomTargetExtent, kRandomTargetExtent);
  const float z = Draws().Range(-kRandomTargetExtent, kRandomTargetExtent);
  return {x, 0.0f, z};
}

void SimpleFireCharAI::MakeNewDecision() {
  AiDraws& draws = Draws();
  // Zombies never get a target candle, so touching an unlit one does not start lighting.
  if (isZombieBot) {
    targetPosition = RandomTarget();
    decisionTimer = draws.Range(kMinWanderTime, kMaxWanderTime);
    return;
  }
  const int chance = gameMode == GameMode::FIRE ? kFireSideCandleChance : kIceSideCandleChance;
  for (int attempt = 1;; ++attempt) {
    currentTargetCandle = nullptr;
    // Drawn even when every candle is lit. With a chance of 15 the draws 0 to 14 pass, 15 outcomes
    // of 100.
    const int draw = draws.Range(0, 100);
    const bool anyUnlit = std::any_of(candles.begin(), candles.end(), [](Candle* c) { return !c->IsLit(); });
    if (draw < chance && anyUnlit) {
      // Shuffling and taking the first unlit entry picks among the unlit candles at random without
      // a filtered copy. The member list itself is reordered.
      draws.Shuffle(candles);
      for (Candle* c : candles) {
        if (!c->IsLit()) {
          currentTargetCandle = c;
          break;
        }
      }
    }
    if (currentTargetCandle) {
      targetPosition = currentTargetCandle->GetPosition();
      decisionTimer = draws.Range(kMinCandleTime, kMaxCandleTime);
    } else {
      targetPosition = RandomTarget();
      decisionTimer = draws.Range(kMinWanderTime, kMaxWanderTime);
    }
    // Without this, a character frozen while lighting would thaw with Update still held back.
    isLightingCandle = false;
    // The tenth attempt ends the loop before the king is tested, so a king who blocks every
    // direction cannot keep it running.
    if (attempt >= kMaxAttempts || !IsTheKingOnMyWay()) break;
  }
}

// The angle between the way to the target and the way to the king, around the up axis. A zero-length
// direction has no angle to speak of and counts as 0 (straight at the king).
bool SimpleFireCharAI::IsTheKingOnMyWay() const {
  if (!iceChar) return false;
  const glm::vec3 p = GetTransform().Position();
  glm::vec3 v = targetPosition - p;
  glm::vec3 k = iceChar->GetPosition() - p;
  v.y = 0.0f;
  k.y = 0.0f;
  // Only k is scaled, and the guard avoids dividing by zero; v may keep its length because atan2
  // depends on the ratio alone. For v = (0, 0, 5) and a king diagonally at (1, 0, 1), cross and
  // dot are both about 3.54, giving 45 degrees: not in the way.
  const float kLength = glm::length(k);
  if (kLength > 0.0f) k /= kLength;
  const float cross = v.z * k.x - v.x * k.z;  // up component of v x k
  const float dot = v.x * k.x + v.z * k.z;
  const float angle = std::atan2(cross, dot) * (180.0f / 3.14159265358979f);
  return angle > -kKingAngle && angle < kKingAngle;
}

// --- Helping the frozen player ---------------------------------------------------------------------

void SimpleFireCharAI::TryToHelpPlayer() {
  if (Draws().Range(0.0f, 100.0f) >= kHelpChance) return;
  const float delay = Draws().Range(kMinHelpDelay, kMaxHelpDelay);
  StartRoutine(HelpPlayerAfter(delay));
}

platform::Routine SimpleFireCharAI::HelpPlayerAfter(float delay) {
  co_await platform::WaitSeconds{delay};
  // With no target candle, unlit candles touched on the way do not stop the character. The
  // player's position is read once, after the delay, and not followed.
  currentTargetCandle = nullptr;
  if (actualPlayer) targetPosition = actualPlayer->GetPosition();
  decisionTimer = Draws().Range(kMinHelpTime, kMaxHelpTime);
}

// --- Contacts --------------------------------------------------------------------------------------

void SimpleFireCharAI::OnTriggerEnter(platform::Collider& other) {
  if (!isInitialized || !fireChar) return;
  platform::GameObject& o = other.Object();
  if (o.CompareTag("Candle")) {
    Candle* candle = o.GetComponent<Candle>();
    if (!candle) return;
    if (candle == currentTargetCandle && !candle->IsLit()) {
      // If the character leaves before the candle is lit, the spent timer makes the next Update
      // decide anew.
      decisionTimer = 0.0f;
      isLightingCandle = true;
      // Entering the same candle again replaces the old subscription, so one lighting runs the
      // callback once.
      auto it = candleSubscriptions_.find(candle);
      if (it != candleSubscriptions_.end()) candle->onLit.Unsubscribe(it->second);
      candleSubscriptions_[candle] = candle->onLit.Subscribe([this] { CandleLitCallback(); }, LifeToken());
      fireChar->AnimateFire();
    }
    if (candle->IsLit()) GiveBoost();
  } else if (o.CompareTag("FireChar")) {
    FireChar* friendChar = o.GetComponent<FireChar>();
    if (friendChar && friendChar != fireChar && friendChar->IsFrozen() && !fireChar->IsFrozen())
      friendChar->FriendInteraction();
  } else if (o.CompareTag("IceField")) {
    fireChar->EnterIceField();
  }
}

void SimpleFireCharAI::OnTriggerStay(platform::Collider& other) {
  if (!isInitialized) return;
  if (other.Object().CompareTag("IceField")) {
    // This is below normal speed, so a boost decay still running ends at its next step.
    dynamicSpeed = initialSpeed * kIceFieldFactor;
    ApplySpeed();
  }
}

void SimpleFireCharAI::OnTriggerExit(platform::Collider& other) {
  if (!isInitialized || !fireChar) return;
  platform::GameObject& o = other.Object();
  if (o.CompareTag("Candle")) {
    if (Candle* candle = o.GetComponent<Candle>()) {
      // Dropping the subscription keeps a candle lit later by somebody else from calling
      // CandleLitCallback here.
      auto it = candleSubscriptions_.find(candle);
      if (it != candleSubscriptions_.end()) {
        candle->onLit.Unsubscribe(it->second);
        candleSubscriptions_.erase(it);
      }
    }
    fireChar->StopLighting();
    isLightingCandle = false;
  } else if (o.CompareTag("IceField")) {
    dynamicSpeed = initialSpeed;
    ApplySpeed();
    fireChar->ExitIceField();
  }
}

void SimpleFireCharAI::CandleLitCallback() {
  if (fireChar) fireChar->StopLighting();
  isLightingCandle = false;
  MakeNewDecision();
  GiveBoost();
}

// --- Boost -----------------------------------------------------------------------------------------

void SimpleFireCharAI::GiveBoost() {
  if (fireChar) fireChar->GiveBoost();
  // Without game data the factor is 1, so NormalizeSpeed finds nothing to decay and ends the boost
  // at once.
  dynamicSpeed = initialSpeed * (gameData ? gameData->fireBoostSpeedMultiplier : 1.0f);
  ApplySpeed();
  StartRoutine(NormalizeSpeed());
}

// The speed falls in equal steps, one per physics step, back to normal over fireBoostDuration. Each boost
// runs its own routine; a boost during a decay lifts the speed to the peak again and both routines then
// subtract their step.
platform::Routine SimpleFireCharAI::NormalizeSpeed() {
  const float normal = initialSpeed;
  const float duration = gameData ? gameData->fireBoostDuration : 1.0f;
  // The divisor is the number of physics steps in the boost. From a peak of 6 to a normal 4 over 2
  // s at 0.02 s per step, that is 100 steps of 0.02.
  const float step = (dynamicSpeed - normal) / (duration / GetEngine().GetTime().FixedDeltaTime());
  while (dynamicSpeed > normal) {
    // Clamping lands exactly on normal despite rounding, which ends the loop.
    dynamicSpeed = std::max(dynamicSpeed - step, normal);
    ApplySpeed();
    co_await platform::NextPhysicsStep{};
  }
  if (fireChar) fireChar->StopBoost();
}

void SimpleFireCharAI::ApplySpeed() {
  if (fireChar) fireChar->SetSpeed(dynamicSpeed);
}

// --- Freeze and thaw -------------------------------------------------------------------------------

void SimpleFireCharAI::OnFreeze() {
  if (!indicatorTarget) return;
  if (gameMode == GameMode::ICE) {
    // On the ice side a frozen character needs no marker; on the fire side it does, and tutorial
    // levels leave the marker unchanged.
    indicatorTarget->SetEnabled(false);
  } else if (!isForTutorial) {
    indicatorTarget->SetEnabled(true);
  }
}

void SimpleFireCharAI::OnUnFreeze() {
  if (indicatorTarget) indicatorTarget->SetEnabled(gameMode == GameMode::ICE);
  // The target from before the freeze may be out of date, so a fresh one is chosen.
  MakeNewDecision();
}

}  // namespace emberfrost
