#include "characters/Actor.h"

#include "characters/ActorSkinHelper.h"
#include "characters/ActorTrailHelper.h"
#include "characters/NameText.h"
#include "match/ICosmeticCatalogue.h"
#include "platform/anim/Animator.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "platform/scene/Renderable.h"
#include "core/LevelRules.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace emberfrost {

void Actor::Awake() {
  agent_ = Object().GetComponent<platform::NavMeshAgent>();
  rb_ = Object().GetComponent<platform::Rigidbody>();
}

glm::vec3 Actor::GetPosition() const { return GetTransform().Position(); }

void Actor::MoveDirection(glm::vec3 velocity) {
  const float dt = GetEngine().GetTime().DeltaTime();
  const glm::vec3 offset = velocity * dt;
  if (agent_ && agent_->IsOnNavMesh()) {
    agent_->Move(offset);
  } else {
    // No mesh under the character (a bare test arena): it moves freely.
    GetTransform().Translate(offset);
  }
  const glm::vec3 flat(velocity.x, 0.0f, velocity.z);
  // Without a horizontal part atan2 would give 0 and snap the character to +Z, so the last facing
  // is kept. Yaw is measured from +Z: a velocity of (1, 0, 0) gives 90 degrees and faces +X.
  if (glm::length(flat) > 1e-6f) {
    const float yaw = std::atan2(flat.x, flat.z);
    GetTransform().SetRotation(glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
  }
  SetAnimFloat("Speed", glm::length(velocity));
  isRunning_ = true;
}

void Actor::SetDestination(glm::vec3 targetPosition) {
  if (agent_) {
    // Released before the new target is set, so an agent stopped earlier walks again.
    agent_->isStopped = false;
    agent_->SetDestination(targetPosition);
  }
  isRunning_ = true;
}

void Actor::SetSpeed(float speed) {
  if (agent_) agent_->speed = speed;
}

void Actor::SetAngularSpeed(float angularSpeed) {
  if (agent_) agent_->angularSpeed = angularSpeed;
}

void Actor::StopWalkAnimation() { SetAnimFloat("Speed", 0.0f); }

void Actor::LateUpdate() {
  // An AI character whose agent speed is 0.5 or less matches neither branch while running and
  // keeps its last "Speed" value.
  if (!isPlayer_ && isRunning_ && agent_ && agent_->speed > kAnimatedAgentSpeed) {
    SetAnimFloat("Speed", glm::length(agent_->Velocity()));
  } else if (!isRunning_) {
    SetAnimFloat("Speed", 0.0f);
  }
}

void Actor::ApplyLevelRules(const LevelRules& rules) {
  namesShown_ = rules.namesShown;
  randomSkinsAllowed_ = rules.randomSkins;
}

void Actor::SetAsPlayer() {
  isPlayer_ = true;
  SetName();
  // The player's own character stays in sight through a team-mate in his ice block, a wall or a crowd
  // in front of it: a pale silhouette where something solid hides it.
  for (platform::Renderable* part : bodyParts)
    if (part) part->seenThroughColour = kSeenThroughColour;
}

void Actor::SetName() {
  if (!namesShown_) return;
  if (nameText) nameText->SetName(isPlayer_);
}

void Actor::GiveRandomSkin(int probability) {
  if (!randomSkinsAllowed_) return;
  const int draw = GetEngine().GetRandom().Range(0, 100);
  if (draw >= probability) return;
  if (actorSkinHelper) actorSkinHelper->GiveRandomSkin();
}

void Actor::InitializePlayerSkins(ICosmeticCatalogue* cosmeticShopHelper) {
  if (actorSkinHelper && cosmeticShopHelper) actorSkinHelper->WearSelectedSkin(cosmeticShopHelper->GetSelectedSkin());
  if (!trailHelperPrefab) return;
  platform::GameObject& holder = GetEngine().Instantiate(trailHelperPrefab, &GetTransform(), "TrailHolder");
  // Local to the character, so the trail starts half a unit above its origin and moves with it.
  holder.GetTransform().SetLocalPosition({0.0f, 0.5f, 0.0f});
  actorTrailHelper = holder.GetComponent<ActorTrailHelper>();
  if (actorTrailHelper && cosmeticShopHelper) actorTrailHelper->Initialize(*cosmeticShopHelper);
}

void Actor::CollectTrail() {
  if (actorTrailHelper) actorTrailHelper->CollectTrail();
}

void Actor::EnableOutline() {
  outlineEnabled_ = true;
  for (platform::Renderable* part : outlinable) {
    // Width and colour are copied here, so later changes to the two fields show only after another
    // call. The list must hold no null entries.
    part->outlineWidth = outlineWidth;
    part->outlineColour = outlineColour;
  }
}

void Actor::PlayInitialBoostFeedback() {
  if (initialBoostFeedback) initialBoostFeedback->PlayFeedbacks();
}

void Actor::StopInitialBoostFeedback() {
  if (initialBoostFeedback) initialBoostFeedback->StopFeedbacks();
}

void Actor::SetAnimFloat(const char* name, float value) {
  if (animator) animator->SetFloat(name, value);
}
void Actor::SetAnimBool(const char* name, bool value) {
  if (animator) animator->SetBool(name, value);
}
void Actor::SetAnimTrigger(const char* name) {
  if (animator) animator->SetTrigger(name);
}

}  // namespace emberfrost
