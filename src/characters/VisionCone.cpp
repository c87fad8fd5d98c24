#include "characters/VisionCone.h"

#include "characters/Frostgaze.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/scene/Renderable.h"

namespace emberfrost {

void VisionCone::Awake() {
  renderer_ = &Object().AddComponent<platform::DynamicMeshRenderable>();
  renderer_->colour = cone_material;
  if (show_two_levels) {
    platform::GameObject& far = GetEngine().CreateObject("FarCone", &GetTransform());
    farRenderer_ = &far.AddComponent<platform::DynamicMeshRenderable>();
    farRenderer_->colour = cone_far_material;
  }
}

void VisionCone::Follow(Frostgaze& sensor, float angle, float range, float nearRange) {
  target = &sensor;
  targetLife_ = sensor.LifeToken();
  vision_angle = angle;
  vision_range = range;
  vision_near_range = nearRange;
  following_ = true;
  Rebuild();
}

void VisionCone::Update() {
  timer += GetEngine().GetTime().DeltaTime();
  if (!following_) return;
  // The raw pointer stays non-null after its sensor dies; only the weak token tells, so this test
  // must come before target is used.
  if (targetLife_.expired() || !target) {
    GetEngine().Destroy(Object());
    return;
  }
  GetTransform().SetPosition(target->EyePosition());
  GetTransform().SetRotation(target->GetTransform().Rotation());
  // The fan only shows the sector (the sensor does its own sight tests): nothing to reshape when no
  // host draws.
  if (timer > refresh_rate && GetEngine().IsDrawing()) {
    timer = 0.0f;
    Rebuild();
  }
}

void VisionCone::Rebuild() {
  if (!target) return;
  platform::SectorFanParams params;
  glm::vec3 origin = target->EyePosition();
  params.forward = target->GetTransform().Forward();
  params.angle = vision_angle;
  params.range = vision_range;
  params.nearRange = show_two_levels ? vision_near_range : vision_range;
  params.precision = precision;
  params.twoLevels = show_two_levels;
  params.origin = origin;
  auto* physics = GetEngine().GetService<platform::PhysicsWorld>();
  const platform::LayerMask mask = obstacle_mask;
  platform::ObstacleCaster caster = [physics, mask](glm::vec3 o, glm::vec3 d,
                                                    float maxDistance) -> std::optional<float> {
    if (!physics) return std::nullopt;
    auto hit = physics->Raycast(o, d, maxDistance, mask);
    if (!hit) return std::nullopt;
    return hit->distance;
  };
  platform::BuildSectorFan(params, caster, fan_);
  // Rays are cast at the eye; the fan is laid on the floor under it.
  const float drop = origin.y - (target->GetTransform().Position().y + groundHeight);
  std::vector<glm::vec3> vertices = fan_.vertices;
  for (glm::vec3& v : vertices) v.y -= drop;
  renderer_->SetGeometry(std::move(vertices), fan_.triangles);
  if (farRenderer_) {
    std::vector<glm::vec3> far = fan_.farVertices;
    for (glm::vec3& v : far) v.y -= drop;
    farRenderer_->SetGeometry(std::move(far), fan_.farTriangles);
  }
}

}  // namespace emberfrost
