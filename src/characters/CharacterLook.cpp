#include "characters/CharacterLook.h"

#include "platform/anim/Animator.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <cmath>

namespace emberfrost {

void CharacterLook::LateUpdate() {
  if (!animator || !model) return;
  const float dt = GetEngine().GetTime().DeltaTime();
  if (slotsOf_ != animator) {
    slotsOf_ = animator;
    frozen_ = animator->BoolSlot("Frozen");
    boosted_ = animator->BoolSlot("Boosted");
    lighting_ = animator->BoolSlot("CandleLighting");
    speed_ = animator->FloatSlot("Speed");
  }
  const bool frozen = animator->GetBool(frozen_);
  if (iceBlock && iceBlock->ActiveSelf() != frozen) iceBlock->SetActive(frozen);
  const bool boosted = animator->GetBool(boosted_);
  if (boostGlow && boostGlow->ActiveSelf() != boosted) boostGlow->SetActive(boosted);
  // With a state machine the trigger is taken by its transition; without one it waits for us.
  const bool attacking = animator->HasController() ? animator->CurrentState() == "Attack" && attackTimer_ <= 0.0f &&
                                                          animator->NormalizedTime() < 0.1f
                                                    : animator->ConsumeTrigger("Attack");
  if (attacking) attackTimer_ = 0.3f;

  const float speed = frozen ? 0.0f : animator->GetFloat(speed_);
  glm::vec3 pos(0.0f), scale(1.0f), euler(0.0f);
  if (speed > 0.1f) {
    phase_ += dt * (6.0f + speed * 1.2f);
    pos.y = 0.08f * std::fabs(std::sin(phase_));
    euler.z = 6.0f * std::sin(phase_);
  } else {
    phase_ = 0.0f;
  }
  if (animator->GetBool(lighting_) && !frozen) euler.x = 18.0f;
  if (attackTimer_ > 0.0f) {
    attackTimer_ -= dt;
    const float k = std::sin(attackTimer_ / 0.3f * 3.14159f);
    scale = glm::vec3(1.0f + 0.25f * k, 1.0f - 0.2f * k, 1.0f + 0.25f * k);
  }
  platform::Transform& t = model->GetTransform();
  t.SetLocalPosition(pos);
  t.SetLocalScale(scale);
  t.SetLocalEulerAngles(euler);
}

}  // namespace emberfrost
