#pragma once
// NavMeshTester: a test-scene rig that sends the navigation agent on its object to the point the primary
// pointer presses (a ray from the main camera through the pointer, no distance limit, default layers; a
// press that hits nothing changes nothing) and keeps the object's measured velocity for inspection. The
// agent moves the object but does not turn it.
//
// Velocity is measured every frame from the object's movement: (position - lastPosition) / frame time, with
// lastPosition starting at the origin, so the first frame's figure is large unless the object starts there.
#include "platform/runtime/Component.h"

#include <glm/vec3.hpp>

namespace platform {
class CameraSystem;
class NavMeshAgent;
}  // namespace platform

namespace emberfrost {

class NavMeshTester : public platform::Component {
 public:
  platform::CameraSystem* cam = nullptr;    // the scene's main camera, looked up on the first frame
  platform::NavMeshAgent* agent = nullptr;  // on the same object, looked up on the first frame
  glm::vec3 currentVel{0.0f};               // [m/s]
  glm::vec3 currentDir{0.0f};               // unit length, or zero
  float currentSpeed = 0.0f;                // [m/s]
  glm::vec3 lastPosition{0.0f};
  glm::vec3 raycastHitPos{0.0f};

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace emberfrost
