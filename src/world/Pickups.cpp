#include "world/Pickups.h"

#include "core/Tags.h"
#include "platform/anim/Animator.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

namespace emberfrost {

// --- Coin ------------------------------------------------------------------------------------------

void Coin::Awake() {
  if (!coinFeedbacks) coinFeedbacks = Object().GetComponent<platform::FeedbackPlayer>();
}

void Coin::OnTriggerEnter(platform::Collider& other) {
  const platform::GameObject& o = other.Object();
  if (isCollected_ || !(o.CompareTag(tags::kFireChar) || o.CompareTag(tags::kIceChar))) return;
  isCollected_ = true;
  if (coinFeedbacks) coinFeedbacks->PlayFeedbacks();
  if (child) child->SetActive(false);
  if (shadow) shadow->SetActive(false);
  platform::GameObject* self = &Object();
  GetEngine().Tweens().DelayedCall(kHideDelay, [self] { self->SetActive(false); })->SetLink(Object().LifeToken());
}

// --- Trail pickup ----------------------------------------------------------------------------------

void PickableTrailObject::Awake() { trigger_ = Object().GetComponent<platform::SphereCollider>(); }

void PickableTrailObject::AnimateCollect() {
  if (collectFeedback) collectFeedback->PlayFeedbacks();
  if (modelParent) modelParent->SetActive(false);
  if (trigger_) trigger_->SetEnabled(false);
  if (isCollected_) return;
  // Set before the event is raised, so a handler that calls back in cannot raise it twice.
  isCollected_ = true;
  if (textAnimator) textAnimator->SetTrigger("Show");
  if (text) text->SetActive(true);
  onCollect.Raise();
}

}  // namespace emberfrost
