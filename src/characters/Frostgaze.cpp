#include "characters/Frostgaze.h"

#include "characters/FireChar.h"
#include "characters/VisionCone.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Transform.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace emberfrost {

namespace {
std::vector<VisionTarget*>& MutableRegistry() {
  static std::vector<VisionTarget*> registry;
  return registry;
}
}  // namespace

const std::vector<VisionTarget*>& VisionTarget::Registry() { return MutableRegistry(); }

void VisionTarget::Awake() { MutableRegistry().push_back(this); }

void VisionTarget::OnDestroy() { std::erase(MutableRegistry(), this); }

VisionTarget::~VisionTarget() { std::erase(MutableRegistry(), this); }

glm::vec3 Frostgaze::EyePosition() const { return eye ? eye->Position() : GetTransform().Position(); }

void Frostgaze::Start() {
  if (!vision_prefab) return;
  platform::GameObject& display = GetEngine().Instantiate(vision_prefab, nullptr, "VisionCone");
  display.GetTransform().SetPosition(EyePosition());
  display.GetTransform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  display.GetTransform().SetParent(&GetTransform(), true);
  vision = display.GetComponent<VisionCone>();
  if (vision) vision->Follow(*this, vision_angle, vision_range, vision_near_range);
}

bool Frostgaze::IsSeen(const platform::GameObject& target) const {
  if (!target.ActiveInHierarchy()) return false;
  const glm::vec3 eyePos = EyePosition();
  const glm::vec3 d = target.GetTransform().Position() - eyePos;
  const glm::vec3 f(d.x, 0.0f, d.z);
  const float flat = glm::length(f);
  const bool inSector = platform::AngleDegrees(GetTransform().Forward(), f) < vision_angle * 0.5f &&
                        flat < vision_range && d.y < vision_height_above && d.y > -vision_height_below;
  const bool inTouch = glm::length(d) < touch_range;
  if (!inSector && !inTouch) return false;
  auto* physics = GetEngine().GetService<platform::PhysicsWorld>();
  if (!physics || flat <= 0.0f) return true;
  const auto hit = physics->Raycast(eyePos, f, flat, vision_mask);
  if (!hit) return true;
  return hit->object && hit->object->GetTransform().IsChildOf(target.GetTransform());
}

void Frostgaze::Sense() {
  const glm::vec3 own = GetTransform().Position();
  platform::Engine* engine = &GetEngine();
  scan_.assign(VisionTarget::Registry().begin(), VisionTarget::Registry().end());
  auto alive = [engine](VisionTarget* m) {
    const auto& reg = VisionTarget::Registry();
    return std::find(reg.begin(), reg.end(), m) != reg.end() && &m->GetEngine() == engine;
  };
  // Touch pass
  for (VisionTarget* marker : scan_) {
    if (!alive(marker)) continue;
    if (glm::length(marker->GetTransform().Position() - own) < touch_range) Attack(*marker);
  }
  // Sight pass
  for (VisionTarget* marker : scan_) {
    if (!alive(marker) || !marker->visible) continue;
    const bool touching = glm::length(marker->GetTransform().Position() - own) < touch_range;
    if (touching || IsSeen(marker->Object())) Attack(*marker);
  }
}

void Frostgaze::Attack(VisionTarget& marker) {
  FireChar* fireChar = marker.Object().GetComponent<FireChar>();
  if (!fireChar || fireChar->IsFrozen()) return;
  fireChar->Freeze();
  onAttack.Raise(*fireChar);
}

}  // namespace emberfrost
