#include "world/WorldLooks.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/scene/Renderable.h"
#include "world/Candle.h"

#include <cmath>

namespace emberfrost {

void CandleLook::LateUpdate() {
  if (!candle) return;
  time_ += GetEngine().GetTime().DeltaTime();
  const float p = candle->IsLit() ? 1.0f : candle->DisplayedProgress();
  if (wax) wax->emissive = glm::vec3(0.9f, 0.45f, 0.1f) * (0.6f * p);
  if (flame) {
    const bool shown = p > 0.0f;
    if (flame->Object().ActiveSelf() != shown) flame->Object().SetActive(shown);
    const float flicker = candle->IsLit() ? 1.0f + 0.08f * std::sin(time_ * 17.0f) + 0.05f * std::sin(time_ * 29.0f) : 1.0f;
    const float s = candle->IsLit() ? 1.0f : 0.25f + 0.5f * p;
    flame->size = glm::vec3(0.26f, 0.5f, 0.26f) * s * flicker;
    flame->offset = glm::vec3(0.0f, 0.95f + 0.25f * s * flicker, 0.0f);
    flame->emissive = candle->IsLit() ? glm::vec3(1.0f, 0.6f, 0.15f) : glm::vec3(0.8f, 0.35f, 0.1f) * p;
    flame->glowRadius = candle->IsLit() ? 1.3f * flicker : 0.5f * p;
  }
  if (halo) {
    halo->colour.w = candle->IsLit() ? 0.35f : 0.2f * p;
  }
}

void PickupSpinner::LateUpdate() {
  time_ += GetEngine().GetTime().DeltaTime();
  platform::Transform& t = GetTransform();
  t.SetLocalEulerAngles({0.0f, std::fmod(time_ * degreesPerSecond, 360.0f), 0.0f});
  glm::vec3 p = t.LocalPosition();
  p.y = baseHeight + bobHeight * std::sin(time_ * 2.5f);
  t.SetLocalPosition(p);
}

}  // namespace emberfrost
