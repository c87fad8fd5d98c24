#pragma once
// The arena's navigation surface: holds the build settings (the agent radius the character
// templates use, among them) and rebuilds the world's mesh from every NavMeshSource of the
// scene on request.
#include "platform/nav/NavMeshBuilder.h"
#include "platform/runtime/Component.h"

namespace platform {

class NavMeshSurface : public Component {
 public:
  NavBuildSettings settings;

  // False (with one error line) when the engine has no NavigationWorld or the build fails.
  bool BuildNavMesh();
};

}  // namespace platform
