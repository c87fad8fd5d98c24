#include "world/Candle.h"

#include "characters/FireChar.h"
#include "core/Tags.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <algorithm>
#include <cmath>

namespace emberfrost {

namespace {
// Rounding matters: 0.02f is slightly under 0.02 and gives about 19999.9996, which truncation
// would turn into 19999 instead of 20000.
int64_t Microseconds(float seconds) { return std::llround(static_cast<double>(seconds) * 1e6); }
}  // namespace

void Candle::SetData(float reqTime) {
  requiredTimeToLit_ = reqTime;
  requiredUs_ = Microseconds(reqTime);
}

void Candle::ShowProgress() {
  const float p =
      requiredUs_ > 0 ? static_cast<float>(static_cast<double>(progressUs_) / static_cast<double>(requiredUs_)) : 1.0f;
  SetProgressAnimation(std::clamp(p, 0.0f, 1.0f));
}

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
  if (isLit_ || !other.Object().CompareTag(tags::kFireChar)) return;
  const FireChar* fireChar = other.Object().GetComponent<FireChar>();
  const uint64_t step = GetEngine().GetTime().physicsStepCount;
  if (fireChar && fireChar->IsFrozen()) {
    // A frozen character does not undo an unfrozen one lighting in this same step.
    if (lightingStep_ != step) isLoading_ = false;
    return;
  }
  isLoading_ = true;
  lightingStep_ = step;
  progressUs_ += Microseconds(GetEngine().GetTime().DeltaTime());
  ShowProgress();
  if (progressUs_ >= requiredUs_) {
    isLit_ = true;
    onLit.Raise();
    onLitContentEvent.Raise();
  }
}

void Candle::OnTriggerExit(platform::Collider& other) {
  if (!isLit_ && other.Object().CompareTag(tags::kFireChar)) isLoading_ = false;
}

void Candle::Update() {
  if (isLit_ || progressUs_ <= 0 || isLoading_) return;
  // With 5000 us left, a 16000 us frame ends at -11000; the display stays at 0 and the next
  // lighting starts from there.
  progressUs_ -= Microseconds(GetEngine().GetTime().DeltaTime());
  ShowProgress();
}

}  // namespace emberfrost
