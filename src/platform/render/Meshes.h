#pragma once
// Procedural low-poly geometry, built on the CPU so it can be checked without a GPU. Every shape is
// unit-sized and centred on the origin unless noted; the model matrix of a draw item places and scales it.
// Triangles wind counter-clockwise seen from outside (GL's front faces).

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec3 outlineNormal{0.0f, 1.0f, 0.0f};  // averaged over vertices sharing a position: silhouettes stay closed
  glm::vec4 colour{1.0f};                     // multiplied with the draw item's colour
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle

  std::size_t TriangleCount() const { return indices.size() / 3; }
  glm::vec3 BoundsMin() const;
  glm::vec3 BoundsMax() const;
};

// Fills outlineNormal from the normals of all vertices at the same position (within 1e-4 m).
void ComputeOutlineNormals(MeshData& mesh);

MeshData MakeBox(const glm::vec3& size = glm::vec3(1.0f));
MeshData MakeCylinder(float radius = 0.5f, float height = 1.0f, int segments = 16);
MeshData MakeCone(float radius = 0.5f, float height = 1.0f, int segments = 16);  // base at -height/2, tip at +height/2
MeshData MakeSphere(float radius = 0.5f, int segments = 16, int rings = 10);
// Capsule along y: total height includes both caps (height >= 2 radius), like a character collider.
MeshData MakeCapsule(float radius = 0.5f, float height = 2.0f, int segments = 16, int capRings = 4);
MeshData MakePlane(float sizeX = 1.0f, float sizeZ = 1.0f);  // in xz, facing +y
// A surface of revolution about y through the profile's points (radius >= 0, y), listed from top to bottom;
// a point of radius 0 closes the surface there.
MeshData MakeLathe(std::span<const glm::vec2> profile, int segments = 16);
// Character shapes, each 1 m tall (y from -0.5 to 0.5) and at most 1 m across:
MeshData MakeTeardrop(int segments = 16, int rings = 12);  // round bottom tapering to a tip at the top (flames)
MeshData MakeBell(int segments = 16, int rings = 8);       // narrow rounded top flaring to a wide hem (robes)
// A ring lying in xz, outer diameter 1 m, of a tube `tube` thick (radius, m).
MeshData MakeTorus(float tube = 0.08f, int segments = 24, int sides = 6);

// A flat polygon fan (for instance a view sector) from vertices and triangle indices. Triangles are turned to
// face `up`; indices that point outside `vertices` and incomplete triangles are dropped.
MeshData MakeFan(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> triangles,
                 const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f));

// One point of a trail: centre line position, full width across, and colour (alpha fades the tail).
struct RibbonPoint {
  glm::vec3 position{0.0f};
  float width = 0.3f;  // [m] > 0
  glm::vec4 colour{1.0f};
};

// A strip through the points whose flat side faces `facing` (the camera direction, or up for ground trails).
// Fewer than two distinct points give an empty mesh.
MeshData MakeRibbon(std::span<const RibbonPoint> points, const glm::vec3& facing = glm::vec3(0.0f, 1.0f, 0.0f));

}  // namespace platform
