#pragma once
// Builds a navigation mesh from boxes in world space: walkable boxes give the floor (their
// upward faces), obstacle boxes are cut out of it, and the walkable area is shrunk by the agent
// radius so an agent's centre may stand anywhere on the result. One tile, deterministic.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

class dtNavMesh;

namespace platform {

// A box: local half extents about the origin, placed by a world matrix (rotation, translation,
// and any scale of the object it comes from).
struct NavBox {
  glm::mat4 world{1.0f};
  glm::vec3 halfExtents{0.5f};  // [m] each > 0
};

struct NavBuildSettings {
  float agentRadius = 0.5f;    // [m] >= 0; the walkable area keeps this far from walls and edges
  float agentHeight = 2.0f;    // [m] > 0; clearance an agent needs under a ceiling
  float agentClimb = 0.4f;     // [m] >= 0; highest step an agent walks up
  float maxSlope = 45.0f;      // [deg] 0..89; steepest walkable surface
  float cellSize = 1.0f / 6;   // [m] > 0; horizontal voxel size (finer is slower: the time grows
                               // with the cell count); walls stand up to a cell closer than
                               // agentRadius unless they lie on the grid; best a whole
                               // fraction of agentRadius
  float cellHeight = 0.1f;     // [m] > 0; vertical voxel size
  float minRegionArea = 0.5f;  // [m^2] >= 0; islands smaller than this are dropped
};

struct NavBuildInput {
  NavBuildSettings settings;
  std::vector<NavBox> walkable;   // floors, ramps, platforms
  std::vector<NavBox> obstacles;  // walls, props: never walkable, the agent radius away from them
};

// A built mesh. Owns the Detour mesh; created only by NavMeshBuilder.
class NavMeshData {
 public:
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  int PolygonCount() const { return polygonCount_; }
  int VertexCount() const { return vertexCount_; }
  glm::vec3 BoundsMin() const { return boundsMin_; }
  glm::vec3 BoundsMax() const { return boundsMax_; }
  const NavBuildSettings& Settings() const { return settings_; }
  dtNavMesh* Detour() const { return mesh_; }
  // The packed Detour data the mesh was made from, byte for byte (what a store keeps of it).
  std::vector<unsigned char> PackedData() const;

 private:
  friend class NavMeshBuilder;
  friend class NavMeshCache;
  NavMeshData() = default;
  dtNavMesh* mesh_ = nullptr;
  int polygonCount_ = 0;
  int vertexCount_ = 0;
  glm::vec3 boundsMin_{0.0f};
  glm::vec3 boundsMax_{0.0f};
  NavBuildSettings settings_;
};

class NavMeshBuilder {
 public:
  // Returns null and sets *error (one line naming the setting or box at fault) when the input
  // is unusable or nothing walkable is left.
  static std::unique_ptr<NavMeshData> Build(const NavBuildInput& input, std::string* error);

  // The first problem with the settings, or empty when they are usable.
  static std::string CheckSettings(const NavBuildSettings& settings);
};

}  // namespace platform
