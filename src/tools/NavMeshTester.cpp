/*
 * Steers the agent by pointer and measures how the object really moves. Start finds the camera and
 * the agent; each Update first turns a press into a destination, then derives velocity, speed and
 * direction from the change in position since the previous frame.
 */
#include "tools/NavMeshTester.h"

#include "platform/camera/CameraSystem.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Engine.h"

#include <glm/geometric.hpp>

#include <limits>

namespace emberfrost {

void NavMeshTester::Start() {
  cam = GetEngine().GetService<platform::CameraSystem>();
  agent = Object().GetComponent<platform::NavMeshAgent>();
  if (agent) agent->updateRotation = false;
}

void NavMeshTester::Update() {
  // Without a camera the whole update is skipped, the velocity measurement included.
  if (!cam) return;
  platform::Engine& engine = GetEngine();
  platform::Input& input = engine.GetInput();
  for (const platform::PointerEvent& e : input.PointerEvents()) {
    if (e.kind != platform::PointerEvent::Kind::Press || e.pointerId != 0) continue;
    const platform::Ray ray = cam->ScreenPointToRay(e.position);
    auto* physics = engine.GetService<platform::PhysicsWorld>();
    if (!physics) break;
    if (auto hit = physics->Raycast(ray.origin, ray.direction, std::numeric_limits<float>::infinity(),
                                    platform::LayerMask::DefaultRaycastLayers())) {
      if (agent) agent->SetDestination(hit->point);
      raycastHitPos = hit->point;
    }
    // Reached after a miss too, so at most one primary press is handled per frame.
    break;  // the press of this frame
  }

  const glm::vec3 position = GetTransform().Position();
  const float dt = engine.GetTime().DeltaTime();
  // Moving 0.1 m in 0.02 s gives 5 m/s. A frame of zero length gives zero instead of a division by
  // zero.
  currentVel = dt > 0.0f ? (position - lastPosition) / dt : glm::vec3(0.0f);
  lastPosition = position;
  currentSpeed = glm::length(currentVel);
  // An object at rest has no direction, and dividing by its zero speed would give NaN.
  currentDir = currentSpeed > 0.0f ? currentVel / currentSpeed : glm::vec3(0.0f);
}

}  // namespace emberfrost
