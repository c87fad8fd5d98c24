#include "ai/SimpleKingAI.h"

#include "characters/FireChar.h"
#include "characters/Frostgaze.h"
#include "core/GameData.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "characters/DistanceTrigger.h"

#include <glm/geometric.hpp>

namespace emberfrost {

// --- SimpleKingAI ----------------------------------------------------------------------------------

void SimpleKingAI::Awake() {
  if (!distanceTrigger) distanceTrigger = Object().GetComponentInChildren<DistanceTrigger>(true);
}

void SimpleKingAI::SetData(const GameData& data, GameMode /*mode*/) {
  gameData = &data;
  fireChars = GetEngine().FindObjectsOfType<FireChar>();
  playerFireChar = nullptr;
  for (FireChar* f : fireChars) {
    if (f->IsPlayer()) {
      playerFireChar = f;
      break;
    }
  }
  // The loop's speed and sight (the tuning's speed when the level's rules came from elsewhere).
  const float speed = Rules().tuning ? Rules().kingSpeed : data.iceKingSpeed;
  initialSpeed = dynamicSpeed = speed;
  iceChar = Object().GetComponent<IceChar>();
  if (iceChar) {
    iceChar->SetSpeed(speed);
    iceChar->SetAngularSpeed(data.iceKingAngularSpeed);
  }
  if (auto* sensor = Object().GetComponent<Frostgaze>()) {
    sensor->vision_range *= Rules().kingSight;
    sensor->vision_near_range *= Rules().kingSight;
    sensor->onAttack.Subscribe([this](FireChar& f) { OnAttack(f); }, LifeToken());
  }
  if (distanceTrigger)
    distanceTrigger->onFireCharComeClose.Subscribe([this](FireChar& f) { OnFireCharComeClose(f); }, LifeToken());
}

void SimpleKingAI::Update() {
  // On tutorial levels Update never moves this king; MoveDownForTutorial commands the character
  // directly.
  if (!isInitialized || isForTutorial) return;
  const float dt = GetEngine().GetTime().DeltaTime();
  // Both timers run during the initial delay, so a decision may already be due when it ends.
  decisionTimer -= dt;
  initialDelay -= dt;
  if (initialDelay > 0.0f) return;
  if (decisionTimer < 0.0f || glm::distance(GetTransform().Position(), targetPosition) < kArrivalDistance) {
    MakeNewDecision();
  } else {
    MoveToTarget();
  }
}

void SimpleKingAI::MoveToTarget() {
  if (iceChar) iceChar->SetDestination(targetPosition);
}

void SimpleKingAI::MakeNewDecision() {
  AiDraws& draws = Draws();
  if (!fireChars.empty()) {
    FireChar* target = nullptr;
    const int chaseShare = Rules().playerChaseShare;
    if (chaseShare > 0 && playerFireChar && !playerFireChar->IsFrozen() && draws.Range(0, 100) >= 100 - chaseShare) {
      target = playerFireChar;
    } else {
      draws.Shuffle(fireChars);
      target = fireChars.front();
    }
    currentTargetFireChar = target;
    targetPosition = target->GetPosition();
  }
  decisionTimer = draws.Range(kMinDecisionTime, kMaxDecisionTime);
}

void SimpleKingAI::OnAttack(FireChar& /*fireChar*/) {
  if (iceChar) iceChar->Attack();
  // Turns to a new choice right after the attack instead of waiting for the timer.
  MakeNewDecision();
}

void SimpleKingAI::OnFireCharComeClose(FireChar& fireChar) {
  if (fireChar.IsFrozen()) return;
  currentTargetFireChar = &fireChar;
  // The timer is left alone, so this target lasts at most for the rest of the current decision.
  targetPosition = fireChar.GetPosition();
}

void SimpleKingAI::MoveDownForTutorial(float val) { StartRoutine(MoveDownAfterDelay(val)); }

platform::Routine SimpleKingAI::MoveDownAfterDelay(float val) {
  co_await platform::WaitSeconds{kTutorialMoveDelay};
  // The start point is read after the delay. From (0, 0, 3) a val of 2 leads to (0, 0, 1).
  if (iceChar) iceChar->SetDestination(iceChar->GetPosition() + val * glm::vec3(0.0f, 0.0f, -1.0f));
}

// --- TutorialKingAI --------------------------------------------------------------------------------

void TutorialKingAI::Awake() {
  if (!distanceTrigger) distanceTrigger = Object().GetComponentInChildren<DistanceTrigger>(true);
}

// Its own position counts as reached, so the first Update with both timers run out picks the first
// waypoint.
void TutorialKingAI::Start() { targetPosition = GetTransform().Position(); }

void TutorialKingAI::SetData(const GameData& data, GameMode /*mode*/) {
  gameData = &data;
  // overrideSpeed must be filled in before this call; the factory in RegisterAiComponents does so.
  dynamicSpeed = overrideSpeed;
  iceChar = Object().GetComponent<IceChar>();
  if (iceChar) {
    iceChar->SetSpeed(overrideSpeed);
    iceChar->SetAngularSpeed(data.iceKingAngularSpeed);
  }
  if (auto* sensor = Object().GetComponent<Frostgaze>())
    sensor->onAttack.Subscribe([this](FireChar& f) { OnAttack(f); }, LifeToken());
  if (distanceTrigger)
    distanceTrigger->onFireCharComeClose.Subscribe([this](FireChar& f) { OnFireCharComeClose(f); }, LifeToken());
}

void TutorialKingAI::Update() {
  if (!isInitialized) return;
  const float dt = GetEngine().GetTime().DeltaTime();
  decisionTimer -= dt;
  initialDelay -= dt;
  // Arriving early means waiting for the timer; a slower walk continues until the waypoint is
  // reached.
  if (initialDelay > 0.0f || decisionTimer > 0.0f) return;
  if (glm::distance(GetTransform().Position(), targetPosition) < kArrivalDistance) MakeNewDecision();
}

void TutorialKingAI::MakeNewDecision() {
  if (!destinationTransforms.empty()) {
    const size_t count = destinationTransforms.size();
    // The index keeps growing and the remainder wraps it: with three waypoints, index 4 selects
    // entry 1.
    targetPosition = destinationTransforms[static_cast<size_t>(destinationIndex) % count];
    if (iceChar) iceChar->SetDestination(targetPosition);
    ++destinationIndex;
  }
  decisionTimer = kDecisionTime;
}

// Makes no new decision, so an attack does not change the route.
void TutorialKingAI::OnAttack(FireChar& /*fireChar*/) {
  if (iceChar) iceChar->Attack();
}

}  // namespace emberfrost
