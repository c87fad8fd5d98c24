#pragma once
// CharacterLook: shows a character's animation state on its procedural model, after every frame's
// updates: the ice block while "Frozen", the glow while "Boosted", a walking bob with "Speed", a
// lean while "CandleLighting", and a squash when "Attack" was triggered.
#include "platform/runtime/Component.h"

#include <glm/vec3.hpp>

namespace platform {
class Animator;
}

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
};

}  // namespace emberfrost
