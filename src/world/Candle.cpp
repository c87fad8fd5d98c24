#include "world/Candle.h"

#include "characters/FireChar.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <algorithm>

namespace emberfrost {

glm::vec3 Candle::GetPosition() const { return GetTransform().Position(); }

void Candle::SetProgressAnimation(float p) {
  displayed_ = p;
  if (animator) animator->SetFloat("Progress", p);
}

void Candle::LightManually() {
  isLit_ = true;
  onLit.Raise();
  SetProgressAnimation(1.0f);
}

void Candle::OnTriggerStay(platform::Collider& other) {
  if (isLit_ || !other.Object().CompareTag("FireChar")) return;
  const FireChar* fireChar = other.Object().GetComponent<FireChar>();
  if (fireChar && fireChar->IsFrozen()) {
    isLoading_ = false;
    return;
  }
  isLoading_ = true;
  progress_ += GetEngine().GetTime().DeltaTime();
  SetProgressAnimation(std::clamp(progress_ / requiredTimeToLit_, 0.0f, 1.0f));
  if (progress_ >= requiredTimeToLit_) {
    isLit_ = true;
    onLit.Raise();
    onLitContentEvent.Raise();
  }
}

void Candle::OnTriggerExit(platform::Collider& other) {
  if (!isLit_ && other.Object().CompareTag("FireChar")) isLoading_ = false;
}

void Candle::Update() {
  if (isLit_ || progress_ <= 0.0f || isLoading_) return;
  progress_ -= GetEngine().GetTime().DeltaTime();
  SetProgressAnimation(std::clamp(progress_ / requiredTimeToLit_, 0.0f, 1.0f));
}

}  // namespace emberfrost
