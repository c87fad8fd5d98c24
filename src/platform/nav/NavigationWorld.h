#pragma once
// The navigation world: one navigation mesh for the scene, path queries on it, and the steering
// that moves every NavMeshAgent (docs/architecture.md, "Navigation"). Installed once per engine as a service and a system:
//   auto& nav = engine.AddService(std::make_unique<NavigationWorld>(engine));
//   engine.AddSystem(&nav);
// and found with engine.GetService<NavigationWorld>(). Agents advance in OnFrameUpdate (after
// Update, routines and tweens), each writing its position (and, if it turns, its rotation)
// to its object's transform.
#include "platform/nav/NavMeshBuilder.h"
#include "platform/runtime/Engine.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class NavMeshAgent;
struct NavigationWorldImpl;  // Detour state (NavigationWorldImpl.h, inside platform/nav only)

struct NavRaycastHit {
  bool blocked = false;      // the ray met the edge of the mesh before its end
  glm::vec3 position{0.0f};  // where it stopped (the end point when not blocked)
  glm::vec3 normal{0.0f};    // the edge's normal, in the x-z plane (zero when not blocked)
  float distance = 0.0f;     // [m] from the start (on the mesh) to position
};

class NavigationWorld : public EngineSystem {
 public:
  explicit NavigationWorld(Engine& engine);
  ~NavigationWorld() override;
  NavigationWorld(const NavigationWorld&) = delete;
  NavigationWorld& operator=(const NavigationWorld&) = delete;

  // Mesh. A failed rebuild logs one error line naming the cause and keeps the previous mesh.
  // After a rebuild every agent is placed again at its object's position and, if it had a
  // destination, heads for it again on the new mesh. An input built before in this process
  // (the same layout loaded again) reuses that mesh (NavMeshCache).
  bool Rebuild(const NavBuildInput& input);
  // Collects every active, enabled NavMeshSource of the scene and rebuilds from them.
  bool RebuildFromScene(const NavBuildSettings& settings);
  static NavBuildInput CollectSceneInput(const Engine& engine, const NavBuildSettings& settings);
  void Clear();  // no mesh; agents stay registered and are placed by the next rebuild
  bool HasMesh() const;
  const NavMeshData* Mesh() const;
  uint64_t BuildCount() const;  // successful rebuilds so far (reused meshes included)

  // Queries. Points off the mesh are taken to the nearest point of the mesh within
  // destinationReach (FindPath) or the given distance (SamplePosition).
  // Corners of the shortest path, start and end included; empty without a mesh or a path.
  std::vector<glm::vec3> FindPath(glm::vec3 from, glm::vec3 to) const;
  std::optional<glm::vec3> SamplePosition(glm::vec3 point, float maxDistance) const;
  // Walks a straight line over the mesh from the mesh point nearest to `from` towards `to`.
  NavRaycastHit Raycast(glm::vec3 from, glm::vec3 to) const;

  // Agents
  size_t AgentCount() const;        // agents on active objects (placed or waiting for a mesh)
  size_t PlacedAgentCount() const;  // those standing on the mesh

  // Tuning
  float placementReach = 2.0f;      // [m] > 0; how far off the mesh an agent may be put and still find it
  float destinationReach = 100.0f;  // [m] > 0; how far off the mesh a destination may lie

  // EngineSystem
  void OnFrameUpdate(float deltaTime) override;
  void OnComponentReleased(Component& component) override;

  NavigationWorldImpl& Internal() const { return *impl_; }  // for NavMeshAgent

 private:
  Engine& engine_;
  std::unique_ptr<NavigationWorldImpl> impl_;
};

}  // namespace platform
