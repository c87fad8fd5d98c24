/*
 * Passes the component's settings to the engine's NavigationWorld, which collects the scene's
 * enabled sources, rebuilds the mesh and reports whether that worked.
 */
#include "platform/nav/NavMeshSurface.h"

#include "platform/nav/NavigationWorld.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"

namespace platform {

bool NavMeshSurface::BuildNavMesh() {
  auto* world = GetEngine().GetService<NavigationWorld>();
  if (!world) {
    LogError("NavMeshSurface on '" + Object().Name() + "': the engine has no NavigationWorld to build into");
    return false;
  }
  return world->RebuildFromScene(settings);
}

}  // namespace platform
