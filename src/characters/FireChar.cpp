#include "characters/FireChar.h"

#include "platform/fx/FeedbackPlayer.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <algorithm>
#include <memory>

namespace emberfrost {

namespace {
void Play(platform::FeedbackPlayer* f) {
  if (f) f->PlayFeedbacks();
}
void StopPlaying(platform::FeedbackPlayer* f) {
  if (f) f->StopFeedbacks();
}
}  // namespace

void FireChar::Start() {
  // A freeze may come before Start; the bubble must then stay up.
  if (helpBubble && !isFrozen_) helpBubble->SetActive(false);
}

// At an engine's tear-down (no destroy calls) the list goes with the engine.
void FireChar::OnDestroy() {
  if (auto* frozen = GetEngine().GetService<FrozenFireChars>()) frozen->Remove(*this);
}

FrozenFireChars& FrozenFireChars::Of(platform::Engine& engine) {
  if (auto* frozen = engine.GetService<FrozenFireChars>()) return *frozen;
  return engine.AddService(std::make_unique<FrozenFireChars>());
}

void FrozenFireChars::Add(FireChar& fireChar) {
  if (!frozen_.empty() && frozen_.back()->Object().Id() > fireChar.Object().Id()) ordered_ = false;
  frozen_.push_back(&fireChar);
}

void FrozenFireChars::Remove(FireChar& fireChar) { std::erase(frozen_, &fireChar); }

const std::vector<FireChar*>& FrozenFireChars::InCreationOrder() {
  if (!ordered_) {
    std::sort(frozen_.begin(), frozen_.end(),
              [](const FireChar* a, const FireChar* b) { return a->Object().Id() < b->Object().Id(); });
    ordered_ = true;
  }
  return frozen_;
}

void FireChar::Freeze() {
  if (isFrozen_) return;
  if (Agent()) Agent()->isStopped = true;
  Stop();
  SetAnimBool("Frozen", true);
  isFrozen_ = true;
  FrozenFireChars::Of(GetEngine()).Add(*this);
  Play(freezeFeedback);
  if (helpBubble) helpBubble->SetActive(true);
  onFreeze.Raise();
  // No path survives the thaw of a computer character.
  if (!IsPlayer() && Agent() && Agent()->IsOnNavMesh()) Agent()->SetDestination(GetPosition());
}

void FireChar::UnFreeze() {
  if (Agent()) Agent()->isStopped = false;
  isFrozen_ = false;
  if (auto* frozen = GetEngine().GetService<FrozenFireChars>()) frozen->Remove(*this);
  SetAnimBool("Frozen", false);
  Play(unFreezeFeedback);
  if (helpBubble) helpBubble->SetActive(false);
  onUnFreeze.Raise();
}

void FireChar::FriendInteraction() {
  if (isFrozen_) UnFreeze();
}

void FireChar::AnimateFire() {
  isLighting_ = true;
  SetAnimBool("CandleLighting", true);
  if (Agent()) Agent()->isStopped = true;
  Stop();
}

void FireChar::StopLighting() {
  isLighting_ = false;
  SetAnimBool("CandleLighting", false);
  if (Agent()) Agent()->isStopped = false;
}

void FireChar::GiveBoost() {
  isBoosted_ = true;
  SetAnimBool("Boosted", true);
  Play(boostFeedback);
}

void FireChar::StopBoost() {
  isBoosted_ = false;
  SetAnimBool("Boosted", false);
  StopPlaying(boostFeedback);
}

void FireChar::EnterIceField() {
  inIceField_ = true;
  Play(iceFieldFeedback);
}

void FireChar::ExitIceField() {
  inIceField_ = false;
  StopPlaying(iceFieldFeedback);
}

void IceChar::Attack() {
  ++attackCount_;
  SetAnimTrigger("Attack");
  Play(attackFeedback);
}

}  // namespace emberfrost
