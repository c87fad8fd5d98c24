#pragma once
// The small components of a layout: the gold coin, the trail pickup and the player marker. Each handles only its own look and state; gold and trails are credited by the
// player's controller events.
//
// Coin: the first "FireChar" or "IceChar" to enter takes it: feedback, visible part hidden, and the
// whole object deactivated 1 s later. Any character takes it; only the player's controller credits it.
// PickableTrailObject: AnimateCollect() (called by the player's controller) plays the feedback, hides
// the model, disables the trigger; only the first pickup (not yet marked collected) shows its text
// and raises onCollect.
// PlayerPlaceholder: the marker where the player's fire character starts (tag "PlayerPlaceholder").
#include "match/ILevelObjects.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Event.h"

#include <glm/vec4.hpp>

namespace platform {
class Animator;
class FeedbackPlayer;
class SphereCollider;
}  // namespace platform

namespace emberfrost {

class Coin final : public platform::Component {
 public:
  static constexpr float kHideDelay = 1.0f;  // [s] from pickup to the object's deactivation
  platform::GameObject* child = nullptr;
  platform::GameObject* shadow = nullptr;  // the blob on the floor: goes with the coin it lies under
  platform::FeedbackPlayer* coinFeedbacks = nullptr;
  bool IsCollected() const { return isCollected_; }

 protected:
  void Awake() override;
  void OnTriggerEnter(platform::Collider& other) override;

 private:
  bool isCollected_ = false;
};

class PickableTrailObject final : public platform::Component, public ITrailPickup {
 public:
  platform::Event<> onCollect;
  platform::FeedbackPlayer* collectFeedback = nullptr;
  platform::GameObject* modelParent = nullptr;
  platform::Animator* textAnimator = nullptr;  // trigger "Show"
  platform::GameObject* text = nullptr;        // the text shown over the pickup when it is taken

  bool IsCollected() const { return isCollected_; }
  void AnimateCollect() override;
  void AlreadyCollected() { isCollected_ = true; }

 protected:
  void Awake() override;

 private:
  bool isCollected_ = false;
  platform::Collider* trigger_ = nullptr;
};

class PlayerPlaceholder : public platform::Component {
 public:
  glm::vec4 material{1.0f, 0.8f, 0.3f, 0.6f};
};

}  // namespace emberfrost
