#pragma once
// What an object looks like: the game attaches these to objects (usually one per child part) and
// the window host's renderer draws every active, enabled one at its object's world transform.
// Headless runs ignore them, so they cost nothing there but their memory.
#include "platform/runtime/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace platform {

enum class Shape : uint8_t { Box, Cylinder, Cone, Sphere, Capsule, Plane, Teardrop, Bell, Torus };

// A built-in unit shape (1 m box, 1 m diameter sphere/cylinder/capsule of 1 m height, 1 m plane
// facing +Y; a teardrop, a bell and a ring 1 m tall or across), scaled by size and placed by offset/rotation
// in the object's local space.
class Renderable : public Component {
 public:
  Shape shape = Shape::Box;
  glm::vec3 size{1.0f};
  glm::vec3 offset{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec4 colour{1.0f};    // alpha < 1 is drawn transparent
  glm::vec3 emissive{0.0f};  // light of its own (embers, lit flames)
  bool unlit = false;
  bool additive = false;
  bool castsShadow = false;      // soft blob under the object
  float shadowRadius = 0.5f;     // [m] > 0
  glm::vec2 shadowExtent{0.0f};  // [m] >= 0; set: a long soft shade of these half-widths along x and z
  bool groundPattern = false;    // the ground's grain and patches over the colour
  float outlineWidth = 0.0f;     // [m] >= 0; the player's outline
  glm::vec4 outlineColour{1.0f, 1.0f, 1.0f, 1.0f};
  // Alpha > 0: kept in sight through what stands in front of it, as a silhouette of this colour where it
  // is hidden (the player's character).
  glm::vec4 seenThroughColour{0.0f};
  float glowRadius = 0.0f;  // [m] >= 0; a camera-facing halo
  glm::vec4 glowColour{1.0f, 0.6f, 0.2f, 0.8f};
  // Stands still with the same look for as long as it is shown (walls, scenery): the renderer draws such
  // parts together from one buffer. A change is still drawn right, only dearer for that frame.
  bool isStatic = false;
};

// Geometry the game rebuilds at run time (the freeze sensor's view sector, trails), in world space.
class DynamicMeshRenderable : public Component {
 public:
  void SetGeometry(std::vector<glm::vec3> vertices, std::vector<uint32_t> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    ++version_;
  }
  const std::vector<glm::vec3>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Triangles() const { return triangles_; }
  uint64_t Version() const { return version_; }

  glm::vec4 colour{1.0f, 1.0f, 1.0f, 0.35f};
  bool unlit = true;
  bool additive = false;

 private:
  std::vector<glm::vec3> vertices_;
  std::vector<uint32_t> triangles_;
  uint64_t version_ = 0;
};

}  // namespace platform
