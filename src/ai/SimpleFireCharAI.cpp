#include "ai/SimpleFireCharAI.h"

#include "characters/FireChar.h"
#include "characters/Target.h"
#include "core/GameData.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "world/Candle.h"

#include <glm/geometric.hpp>

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace emberfrost {

void SimpleFireCharAI::Start() { FindIndicator(); }

// Called from both Start and SetData, so the marker is found whichever runs first; one already set
// is kept.
void SimpleFireCharAI::FindIndicator() {
  if (!indicatorTarget) indicatorTarget = Object().GetComponent<Target>();
}

void SimpleFireCharAI::SetData(const GameData& data, GameMode mode) {
  gameData = &data;
  const float speed = isZombieBot ? data.fireAISpeed * 0.5f : data.fireAISpeed;
  initialSpeed = dynamicSpeed = speed;
  if (!candlesGiven_) candles = GetEngine().FindObjectsOfType<Candle>();
  fireChar = Object().GetComponent<FireChar>();
  contacts_.SetCharacter(fireChar, &data);
  if (fireChar) {
    fireChar->SetSpeed(speed);
    fireChar->onFreeze.Subscribe([this] { OnFreeze(); }, LifeToken());
    fireChar->onUnFreeze.Subscribe([this] { OnUnFreeze(); }, LifeToken());
  }
  gameMode = mode;
  aware = mode == GameMode::ICE && !isForTutorial;
  candleFocus = Rules().candleFocus;
  scanTimer = 0.0f;
  isFleeing = false;
  if (!fireCharsGiven_) fireChars_ = MakeFireCharSet(GetEngine().FindObjectsOfType<FireChar>());
  FindIndicator();
  if (indicatorTarget) {
    indicatorTarget->gameMode = mode;
    if (mode == GameMode::ICE) indicatorTarget->SetEnabled(true);
  }
}

SimpleFireCharAI::FireCharSet SimpleFireCharAI::MakeFireCharSet(std::vector<FireChar*> fireChars) {
  std::sort(fireChars.begin(), fireChars.end(), std::less<FireChar*>());
  return std::make_shared<const std::vector<FireChar*>>(std::move(fireChars));
}

bool SimpleFireCharAI::IsFriend(FireChar* f) const {
  return f != fireChar && fireChars_ &&
         std::binary_search(fireChars_->begin(), fireChars_->end(), f, std::less<FireChar*>());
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
  if (!isInitialized || standStill || !fireChar || fireChar->IsFrozen()) return;
  const float dt = GetEngine().GetTime().DeltaTime();
  if (aware) {
    scanTimer -= dt;
    if (scanTimer <= 0.0f) {
      scanTimer = kScanInterval;
      Scan();
    }
  }
  if (isLightingCandle) return;
  decisionTimer -= dt;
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
  isFleeing = false;
  if (isZombieBot) {
    targetPosition = RandomTarget();
    decisionTimer = draws.Range(kMinWanderTime, kMaxWanderTime);
    return;
  }
  int chance = gameMode == GameMode::FIRE ? kFireSideCandleChance : kIceSideCandleChance;
  if (aware && KingDistance() > kFocusKingClear) chance = candleFocus;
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

// --- Awareness of the king (ice side) --------------------------------------------------------------

float SimpleFireCharAI::KingDistance() const {
  if (!iceChar) return std::numeric_limits<float>::infinity();
  glm::vec3 d = iceChar->GetPosition() - GetTransform().Position();
  d.y = 0.0f;
  return glm::length(d);
}

// A king near and facing it (or very near) sends it away, whatever it was doing; otherwise, with the
// king well away from both, a frozen friend near by is gone to.
void SimpleFireCharAI::Scan() {
  if (!iceChar) return;
  const glm::vec3 p = GetTransform().Position();
  const glm::vec3 k = iceChar->GetPosition();
  glm::vec3 away = p - k;
  away.y = 0.0f;
  const float distance = glm::length(away);
  if (!isFleeing && distance < kSeenRange) {
    bool faced = false;
    glm::vec3 forward = iceChar->GetTransform().Forward();
    forward.y = 0.0f;
    if (distance > 1e-4f && glm::length(forward) > 1e-4f) {
      const float cosine = glm::dot(glm::normalize(forward), away / distance);
      faced = cosine > std::cos(glm::radians(kSeenAngle));
    }
    if (distance < kCloseRange || faced) {
      Flee(k);
      return;
    }
  }
  if (isFleeing || isLightingCandle || distance < kThawKingClear) return;
  FireChar* nearest = nullptr;
  float nearestDistance = kThawReach;
  // The frozen ones only, in the order a search of the scene finds them.
  for (FireChar* f : FrozenFireChars::Of(GetEngine()).InCreationOrder()) {
    const glm::vec3 at = f->GetPosition();
    glm::vec3 to = at - p;
    to.y = 0.0f;
    if (!(glm::length(to) < nearestDistance)) continue;  // the cheap test first: most are far
    if (!IsFriend(f) || !f->Object().ActiveInHierarchy()) continue;
    glm::vec3 fromKing = at - k;
    fromKing.y = 0.0f;
    if (glm::length(fromKing) >= kThawKingClear) {
      nearest = f;
      nearestDistance = glm::length(to);
    }
  }
  if (!nearest) return;
  const glm::vec3 at = nearest->GetPosition();
  if (!currentTargetCandle &&
      glm::distance(glm::vec3(at.x, 0.0f, at.z), glm::vec3(targetPosition.x, 0.0f, targetPosition.z)) < 0.5f)
    return;  // on its way there already
  currentTargetCandle = nullptr;
  targetPosition = at;
  decisionTimer = nearestDistance / std::max(initialSpeed, 0.1f) + 0.5f;
  MoveToTarget();
}

// Of kFleeHeadings directions, the one whose end (kFleeDistance away, or where the walkable area ends
// on the way) is farthest from the king.
void SimpleFireCharAI::Flee(glm::vec3 kingAt) {
  LeaveCandle();
  const glm::vec3 p = GetTransform().Position();
  const auto* nav = GetEngine().GetService<platform::NavigationWorld>();
  const bool onMesh = nav && nav->HasMesh();
  std::optional<glm::vec3> best;
  float bestScore = -std::numeric_limits<float>::infinity();
  for (int i = 0; i < kFleeHeadings; ++i) {
    const float a = glm::radians(360.0f / kFleeHeadings * static_cast<float>(i));
    const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
    float reach = kFleeDistance;
    if (onMesh) {
      const platform::NavRaycastHit hit = nav->Raycast(p, p + dir * kFleeDistance);
      if (hit.blocked) reach = hit.distance - 0.3f;
    }
    if (reach < 1.0f) continue;
    const glm::vec3 end = p + dir * reach;
    glm::vec3 fromKing = end - kingAt;
    fromKing.y = 0.0f;
    const float score = glm::length(fromKing);
    if (score > bestScore) {
      bestScore = score;
      best = end;
    }
  }
  if (!best) {  // hemmed in: straight away from him
    glm::vec3 away = p - kingAt;
    away.y = 0.0f;
    best = p + (glm::length(away) > 1e-4f ? glm::normalize(away) : glm::vec3(1.0f, 0.0f, 0.0f)) * kFleeDistance;
  }
  targetPosition = glm::vec3(best->x, 0.0f, best->z);
  decisionTimer = kFleeTime;
  isFleeing = true;
  MoveToTarget();
}

void SimpleFireCharAI::LeaveCandle() {
  currentTargetCandle = nullptr;
  if (!isLightingCandle) return;
  contacts_.AbandonLighting();
  isLightingCandle = false;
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
