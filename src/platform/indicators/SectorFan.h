#pragma once
// The view-sector fan: the ground display of a sensor's field of view, as a triangle fan clipped by
// obstacles. A pure function of its inputs, so it runs and is tested without a renderer.
//
// Rays leave the origin in its horizontal plane at angles from -h to +h around the forward direction,
// h being half the sector angle rounded to the nearest whole degree, in steps of angle / precision
// (clamped to [0.01 deg, h]); positive angles turn from forward towards the right (+X when forward is
// +Z). Each ray stops at the first obstacle the caster reports. With two levels the near fan reaches
// nearRange and a second band goes from nearRange out to range; otherwise the one fan reaches range.
//
// Layout: the fan's vertex 0 is the origin, vertex 1 + i the end of ray i; triangle i is
// (0, 1 + i, 2 + i). The band has two vertices per ray (2i inner, 2i + 1 outer) and two triangles per
// step. Every triangle's normal (right-handed cross product of its edges) points up (+Y). Vertices are
// in world space. A ray blocked before nearRange collapses its band vertices onto the hit point.
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// Distance to the first obstacle along a unit direction within maxDistance, or nothing. The caller
// binds the layer mask (e.g. [&](o, d, m) { return physics.Raycast(o, d, m, mask) ... }).
using ObstacleCaster = std::function<std::optional<float>(glm::vec3 origin, glm::vec3 direction, float maxDistance)>;

struct SectorFanParams {
  glm::vec3 origin{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};  // its horizontal part is used
  float angle = 30.0f;                  // [deg] full width of the sector, >= 0
  float range = 5.0f;                   // [m] > 0
  float nearRange = 3.0f;               // [m] in (0, range], used with twoLevels
  int precision = 60;                   // steps across the sector, > 0
  bool twoLevels = false;
};

struct SectorFan {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> triangles;
  std::vector<glm::vec3> farVertices;  // the band, only with twoLevels
  std::vector<uint32_t> farTriangles;
  int rayCount = 0;
  float stepDegrees = 0.0f;
};

// Same layout into existing buffers (no allocation once they are big enough).
void BuildSectorFan(const SectorFanParams& params, const ObstacleCaster& obstacles, SectorFan& out);
SectorFan BuildSectorFan(const SectorFanParams& params, const ObstacleCaster& obstacles);

}  // namespace platform
