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

void SimpleFireCharAI::FindIndicator() {
  if (!indicatorTarget) indicatorTarget = Object().GetComponent<Target>();
}

void SimpleFireCharAI::SetData(const GameData& data, GameMode mode) {
  gameData = &data;
  const float speed = isZombieBot ? data.fireAISpeed * 0.5f : data.fireAISpeed;
  initialSpeed = dynamicSpeed = speed;
  candles = GetEngine().FindObjectsOfType<Candle>();
  fireChar = Object().GetComponent<FireChar>();
  contacts_.SetCharacter(fireChar, &data);
  if (fireChar) {
    fireChar->SetSpeed(speed);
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
  if (decisionTimer < 0.0f) {
    MakeNewDecision();
  } else {
    MoveToTarget();
  }
}

void SimpleFireCharAI::LateUpdate() {
  if (!isInitialized || isLightingCandle) return;
  if (glm::distance(targetPosition, GetTransform().Position()) < kArrivalDistance) MakeNewDecision();
}

void SimpleFireCharAI::MoveToTarget() {
  if (fireChar) fireChar->SetDestination(targetPosition);
}

// --- Decisions -------------------------------------------------------------------------------------

glm::vec3 SimpleFireCharAI::RandomTarget() {
  const float x = Draws().Range(-kRandomTargetExtent, kRandomTargetExtent);
  const float z = Draws().Range(-kRandomTargetExtent, kRandomTargetExtent);
  return {x, 0.0f, z};
}

void SimpleFireCharAI::MakeNewDecision() {
  AiDraws& draws = Draws();
  if (isZombieBot) {
    targetPosition = RandomTarget();
    decisionTimer = draws.Range(kMinWanderTime, kMaxWanderTime);
    return;
  }
  const int chance = gameMode == GameMode::FIRE ? kFireSideCandleChance : kIceSideCandleChance;
  for (int attempt = 1;; ++attempt) {
    currentTargetCandle = nullptr;
    const int draw = draws.Range(0, 100);
    const bool anyUnlit = std::any_of(candles.begin(), candles.end(), [](Candle* c) { return !c->IsLit(); });
    if (draw < chance && anyUnlit) {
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
    isLightingCandle = false;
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
  currentTargetCandle = nullptr;
  if (actualPlayer) targetPosition = actualPlayer->GetPosition();
  decisionTimer = Draws().Range(kMinHelpTime, kMaxHelpTime);
}

// --- Contacts --------------------------------------------------------------------------------------

void SimpleFireCharAI::OnTriggerEnter(platform::Collider& other) {
  if (isInitialized && fireChar) contacts_.Enter(other.Object());
}

void SimpleFireCharAI::OnTriggerStay(platform::Collider& other) {
  if (isInitialized) contacts_.Stay(other.Object());
}

void SimpleFireCharAI::OnTriggerExit(platform::Collider& other) {
  if (isInitialized && fireChar) contacts_.Exit(other.Object());
}

bool SimpleFireCharAI::WantsToLight(const ICandle& candle) const {
  return currentTargetCandle && &candle == static_cast<const ICandle*>(currentTargetCandle);
}

void SimpleFireCharAI::OnLightingStarted() {
  decisionTimer = 0.0f;
  isLightingCandle = true;
}

void SimpleFireCharAI::OnCandleLit() {
  isLightingCandle = false;
  MakeNewDecision();
}

void SimpleFireCharAI::OnSpeedChanged() {
  if (fireChar) fireChar->SetSpeed(dynamicSpeed);
}

// --- Freeze and thaw -------------------------------------------------------------------------------

void SimpleFireCharAI::OnFreeze() {
  if (!indicatorTarget) return;
  if (gameMode == GameMode::ICE) {
    indicatorTarget->SetEnabled(false);
  } else if (!isForTutorial) {
    indicatorTarget->SetEnabled(true);
  }
}

void SimpleFireCharAI::OnUnFreeze() {
  if (indicatorTarget) indicatorTarget->SetEnabled(gameMode == GameMode::ICE);
  MakeNewDecision();
}

}  // namespace emberfrost
