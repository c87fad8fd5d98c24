#pragma once
// Exact ray, sphere and shape-pair tests on the world-space shapes of colliders. Internal to
// physics/: contacts, ray casts and overlap queries use these after the broadphase has culled by
// bounds. They answer yes or no (and where a ray enters), never how deep: that is all the
// triggers need, and it is several times cheaper than the library's penetration solvers.
#include "platform/physics/Collider.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <optional>

namespace platform::physics_detail {

// A collider's shape as it stands in the world after its object's scale is applied.
struct WorldShape {
  ColliderShape kind = ColliderShape::Box;
  glm::vec3 position{0.0f};  // world centre
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 halfExtents{0.5f};  // box
  float radius = 0.5f;          // sphere, capsule
  float halfSegment = 0.0f;     // capsule: half length of the core segment (local Y)
};

struct RayShapeHit {
  float distance = 0.0f;
  glm::vec3 normal{0.0f};
};

// The entry point of a ray (unit direction) into the shape within maxDistance. A ray that
// starts inside the shape does not hit it.
std::optional<RayShapeHit> IntersectRay(const WorldShape& shape, glm::vec3 origin, glm::vec3 direction,
                                        float maxDistance);

// Whether the shape and the sphere overlap (touching counts).
bool OverlapsSphere(const WorldShape& shape, glm::vec3 center, float radius);

// Whether two shapes overlap (touching counts): the exact test behind trigger contacts.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);

}  // namespace platform::physics_detail
