/*
 * Turns a sector and an obstacle test into triangle lists. The inputs are first reduced to a flat
 * direction, a ray step and two distances. Each ray is then cast once and yields its vertices, and
 * neighbouring rays are joined by index afterwards. The returning overload runs the same code on a
 * new fan.
 */
#include "platform/indicators/SectorFan.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace platform {

void BuildSectorFan(const SectorFanParams& params, const ObstacleCaster& obstacles, SectorFan& out) {
  out.vertices.clear();
  out.triangles.clear();
  out.farVertices.clear();
  out.farTriangles.clear();

  glm::vec3 forward(params.forward.x, 0.0f, params.forward.z);
  forward = glm::length(forward) > 1e-6f ? glm::normalize(forward) : glm::vec3(0.0f, 0.0f, 1.0f);
  const glm::vec3 right(forward.z, 0.0f, -forward.x);  // forward turned 90 degrees clockwise from above

  // An angle below 1 degree rounds to 0 and leaves one ray and no triangles. Otherwise half is at
  // least 1, which keeps the clamp bounds below in order. The defaults (30 degrees, precision 60)
  // give half 15, step 0.5 and 61 rays.
  const float half = std::round(std::max(params.angle, 0.0f) * 0.5f);
  const int precision = std::max(params.precision, 1);
  const float step = half > 0.0f ? std::clamp(params.angle / static_cast<float>(precision), 0.01f, half) : 0.0f;
  // Count the rays in whole steps so rounding in the sum cannot add or drop the last one.
  const int rays = step > 0.0f ? static_cast<int>(std::floor(2.0f * half / step + 1e-4f)) + 1 : 1;
  out.rayCount = rays;
  out.stepDegrees = step;

  const float range = std::max(params.range, 0.0f);
  const float nearRange = params.twoLevels ? std::clamp(params.nearRange, 0.0f, range) : range;
  // An empty caster means open ground, so the ray gets its full length.
  const auto reach = [&](glm::vec3 dir, float limit) {
    if (!obstacles || limit <= 0.0f) return limit;
    const std::optional<float> hit = obstacles(params.origin, dir, limit);
    return hit ? std::clamp(*hit, 0.0f, limit) : limit;
  };

  out.vertices.reserve(static_cast<size_t>(rays) + 1);
  out.vertices.push_back(params.origin);
  if (params.twoLevels) out.farVertices.reserve(static_cast<size_t>(rays) * 2);
  for (int i = 0; i < rays; ++i) {
    const float a = glm::radians(-half + step * static_cast<float>(i));
    const glm::vec3 dir = forward * std::cos(a) + right * std::sin(a);
    if (!params.twoLevels) {
      out.vertices.push_back(params.origin + dir * reach(dir, range));
      continue;
    }
    // One cast to the far range serves both levels.
    const float d = reach(dir, range);
    // With nearRange 3 and range 5, a hit at 4 ends the near fan at 3 and the band at 4.
    out.vertices.push_back(params.origin + dir * std::min(d, nearRange));
    out.farVertices.push_back(params.origin + dir * std::min(d, nearRange));
    out.farVertices.push_back(params.origin + dir * d);
  }

  out.triangles.reserve(static_cast<size_t>(std::max(rays - 1, 0)) * 3);
  for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(rays); ++i) {
    out.triangles.insert(out.triangles.end(), {0u, 1u + i, 2u + i});
    if (params.twoLevels) {
      const uint32_t in0 = 2 * i, out0 = 2 * i + 1, in1 = 2 * i + 2, out1 = 2 * i + 3;
      // Step 1 gives (2, 3, 5) and (2, 5, 4).
      out.farTriangles.insert(out.farTriangles.end(), {in0, out0, out1, in0, out1, in1});
    }
  }
}

SectorFan BuildSectorFan(const SectorFanParams& params, const ObstacleCaster& obstacles) {
  SectorFan fan;
  BuildSectorFan(params, obstacles, fan);
  return fan;
}

}  // namespace platform
