#pragma once
// Marks a box of the placed layout for the navigation mesh: a walkable floor (its upward face
// is walked on) or an obstacle (cut out of the floor, the agent radius around it too). The box
// is given in the object's local space, so it moves, turns and scales with the object.
#include "platform/runtime/Component.h"

#include <glm/vec3.hpp>

namespace platform {

enum class NavSourceKind { Walkable, Obstacle };

class NavMeshSource : public Component {
 public:
  NavMeshSource() = default;
  NavMeshSource(NavSourceKind k, glm::vec3 boxSize, glm::vec3 boxCenter = glm::vec3(0.0f))
      : kind(k), size(boxSize), center(boxCenter) {}

  NavSourceKind kind = NavSourceKind::Walkable;
  glm::vec3 size{1.0f};    // [m] local box size, each > 0
  glm::vec3 center{0.0f};  // [m] local box centre
};

}  // namespace platform
