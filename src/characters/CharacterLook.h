#pragma once
// CharacterLook: shows a character's animation state on its procedural model, after every frame's
// updates: the ice block while "Frozen", the glow while "Boosted", a walking bob with "Speed", a
// lean while "CandleLighting", and a squash when "Attack" was triggered.
#include "platform/anim/Animator.h"
#include "platform/runtime/Component.h"

#include <glm/vec3.hpp>

namespace emberfrost {

class CharacterLook : public platform::Component {
 public:
  platform::Animator* animator = nullptr;
  platform::GameObject* model = nullptr;
  platform::GameObject* iceBlock = nullptr;
  platform::GameObject* boostGlow = nullptr;

 protected:
  void LateUpdate() override;

 private:
  float phase_ = 0.0f;
  float attackTimer_ = 0.0f;
  // The parameters' slots in `slotsOf_` (looked up again when the animator is another).
  const platform::Animator* slotsOf_ = nullptr;
  platform::Animator::BoolParameter frozen_, boosted_, lighting_;
  platform::Animator::FloatParameter speed_;
};

}  // namespace emberfrost
