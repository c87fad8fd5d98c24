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
// How many markers have left the registry so far: while it stands still, a snapshot is all alive.
uint64_t& RegistryDepartures() {
  static uint64_t departures = 0;
  return departures;
}
void LeaveRegistry(VisionTarget* marker) {
  if (std::erase(MutableRegistry(), marker) > 0) ++RegistryDepartures();
}
}  // namespace

const std::vector<VisionTarget*>& VisionTarget::Registry() { return MutableRegistry(); }

void VisionTarget::Awake() { MutableRegistry().push_back(this); }

void VisionTarget::OnDestroy() { LeaveRegistry(this); }

VisionTarget::~VisionTarget() { LeaveRegistry(this); }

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

Frostgaze::View Frostgaze::CurrentView() const {
  return {EyePosition(), GetTransform().Forward(), GetEngine().GetService<platform::PhysicsWorld>()};
}

bool Frostgaze::IsSeen(const platform::GameObject& target) const {
  if (!target.ActiveInHierarchy()) return false;
  return Sees(CurrentView(), target, target.GetTransform().Position());
}

bool Frostgaze::Sees(const View& view, const platform::GameObject& target, glm::vec3 targetPosition) const {
  const glm::vec3 d = targetPosition - view.eye;
  const glm::vec3 f(d.x, 0.0f, d.z);
  const float flat = glm::length(f);
  // The angle last: it is the dearest of the four.
  const bool inSector = flat < vision_range && d.y < vision_height_above && d.y > -vision_height_below &&
                        platform::AngleDegrees(view.forward, f) < vision_angle * 0.5f;
  const bool inTouch = glm::length(d) < touch_range;
  if (!inSector && !inTouch) return false;
  if (!view.physics || flat <= 0.0f) return true;
  const auto hit = view.physics->Raycast(view.eye, f, flat, vision_mask);
  if (!hit) return true;
  return hit->object && hit->object->GetTransform().IsChildOf(target.GetTransform());
}

void Frostgaze::Sense() {
  const glm::vec3 own = GetTransform().Position();
  platform::Engine* engine = &GetEngine();
  scan_.assign(VisionTarget::Registry().begin(), VisionTarget::Registry().end());
  const uint64_t departuresAtSnapshot = RegistryDepartures();
  auto alive = [engine, departuresAtSnapshot](VisionTarget* m) {
    if (RegistryDepartures() != departuresAtSnapshot) {  // an attack destroyed some: look it up
      const auto& reg = VisionTarget::Registry();
      if (std::find(reg.begin(), reg.end(), m) == reg.end()) return false;
    }
    return &m->GetEngine() == engine;
  };
  // Touch pass
  for (VisionTarget* marker : scan_) {
    if (!alive(marker)) continue;
    if (glm::length(marker->GetTransform().Position() - own) < touch_range) Attack(*marker);
  }
  // Sight pass
  View view = CurrentView();
  for (VisionTarget* marker : scan_) {
    if (!alive(marker) || !marker->visible) continue;
    const glm::vec3 at = marker->GetTransform().Position();
    const bool touching = glm::length(at - own) < touch_range;
    if (touching || (marker->Object().ActiveInHierarchy() && Sees(view, marker->Object(), at)))
      if (Attack(*marker)) view = CurrentView();
  }
}

bool Frostgaze::Attack(VisionTarget& marker) {
  FireChar* fireChar = marker.Object().GetComponent<FireChar>();
  if (!fireChar || fireChar->IsFrozen()) return false;
  fireChar->Freeze();
  onAttack.Raise(*fireChar);
  return true;
}

}  // namespace emberfrost
