#include "platform/render/Meshes.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace platform {

namespace {

constexpr float kTau = glm::two_pi<float>();

// Appends vertices and triangles; each triangle is wound so that it faces the way its vertex normals point,
// which keeps every generator free of winding bookkeeping.
class MeshBuilder {
 public:
  std::uint32_t Vertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec4& colour = glm::vec4(1.0f)) {
    mesh_.vertices.push_back({position, normal, normal, colour});
    return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
  }

  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const auto& v = mesh_.vertices;
    const glm::vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    if (glm::dot(face, face) < 1e-14f) return;  // pole slivers and repeated points
    const glm::vec3 normal = v[a].normal + v[b].normal + v[c].normal;
    if (glm::dot(face, normal) < 0.0f) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }

  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  MeshData Finish() {
    ComputeOutlineNormals(mesh_);
    return std::move(mesh_);
  }

 private:
  MeshData mesh_;
};

// Connects ring r (first index start + r * stride) to ring r + 1 for `rings` rings of `segments + 1` vertices.
void StitchRings(MeshBuilder& builder, std::uint32_t start, int rings, int segments) {
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = start + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(s);
      builder.Quad(a, a + 1, a + stride + 1, a + stride);
    }
  }
}

glm::vec3 Ring(float angle) { return {std::cos(angle), 0.0f, std::sin(angle)}; }

void Disc(MeshBuilder& builder, float radius, float y, float normalY, int segments) {
  const std::uint32_t centre = builder.Vertex({0.0f, y, 0.0f}, {0.0f, normalY, 0.0f});
  const std::uint32_t first = centre + 1;
  for (int s = 0; s <= segments; ++s) {
    builder.Vertex(
        Ring(kTau * static_cast<float>(s) / static_cast<float>(segments)) * radius + glm::vec3(0.0f, y, 0.0f),
        {0.0f, normalY, 0.0f});
  }
  for (int s = 0; s < segments; ++s) {
    builder.Triangle(centre, first + static_cast<std::uint32_t>(s), first + static_cast<std::uint32_t>(s + 1));
  }
}

}  // namespace

glm::vec3 MeshData::BoundsMin() const {
  glm::vec3 result(std::numeric_limits<float>::max());
  for (const auto& v : vertices) result = glm::min(result, v.position);
  return vertices.empty() ? glm::vec3(0.0f) : result;
}

glm::vec3 MeshData::BoundsMax() const {
  glm::vec3 result(std::numeric_limits<float>::lowest());
  for (const auto& v : vertices) result = glm::max(result, v.position);
  return vertices.empty() ? glm::vec3(0.0f) : result;
}

void ComputeOutlineNormals(MeshData& mesh) {
  using Cell = std::tuple<long, long, long>;
  const auto cellOf = [](const glm::vec3& p) {
    return Cell{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
  };
  // Sum each distinct normal once per position so seams (two copies of one normal) do not bias it.
  std::map<Cell, std::vector<glm::vec3>> normals;
  for (const auto& v : mesh.vertices) {
    auto& list = normals[cellOf(v.position)];
    const bool seen =
        std::any_of(list.begin(), list.end(), [&](const glm::vec3& n) { return glm::dot(n, v.normal) > 0.999f; });
    if (!seen) list.push_back(v.normal);
  }
  for (auto& v : mesh.vertices) {
    glm::vec3 sum(0.0f);
    for (const auto& n : normals[cellOf(v.position)]) sum += n;
    v.outlineNormal = glm::dot(sum, sum) > 1e-12f ? glm::normalize(sum) : v.normal;
  }
}

MeshData MakeBox(const glm::vec3& size) {
  MeshBuilder builder;
  const glm::vec3 half = size * 0.5f;
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.0f, -1.0f}) {
      const glm::vec3 n = axes[axis] * sign;
      const glm::vec3 u = axes[(axis + 1) % 3];
      const glm::vec3 v = axes[(axis + 2) % 3];
      const auto corner = [&](float a, float b) { return (n + u * a + v * b) * half; };
      const std::uint32_t i0 = builder.Vertex(corner(-1, -1), n);
      const std::uint32_t i1 = builder.Vertex(corner(1, -1), n);
      const std::uint32_t i2 = builder.Vertex(corner(1, 1), n);
      const std::uint32_t i3 = builder.Vertex(corner(-1, 1), n);
      builder.Quad(i0, i1, i2, i3);
    }
  }
  return builder.Finish();
}

MeshData MakeCylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  MeshBuilder builder;
  const float half = height * 0.5f;
  std::uint32_t start = 0;
  for (int ring = 0; ring < 2; ++ring) {
    for (int s = 0; s <= segments; ++s) {
      const glm::vec3 dir = Ring(kTau * static_cast<float>(s) / static_cast<float>(segments));
      const std::uint32_t index = builder.Vertex(dir * radius + glm::vec3(0.0f, ring == 0 ? half : -half, 0.0f), dir);
      if (ring == 0 && s == 0) start = index;
    }
  }
  StitchRings(builder, start, 2, segments);
  Disc(builder, radius, half, 1.0f, segments);
  Disc(builder, radius, -half, -1.0f, segments);
  return builder.Finish();
}

MeshData MakeCone(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  MeshBuilder builder;
  const float half = height * 0.5f;
  // The slant normal leans up by radius/height; the tip gets one vertex per segment so each facet keeps
  // its own normal.
  const auto slant = [&](float angle) { return glm::normalize(Ring(angle) + glm::vec3(0.0f, radius / height, 0.0f)); };
  for (int s = 0; s < segments; ++s) {
    const float a0 = kTau * static_cast<float>(s) / static_cast<float>(segments);
    const float a1 = kTau * static_cast<float>(s + 1) / static_cast<float>(segments);
    const std::uint32_t b0 = builder.Vertex(Ring(a0) * radius - glm::vec3(0, half, 0), slant(a0));
    const std::uint32_t b1 = builder.Vertex(Ring(a1) * radius - glm::vec3(0, half, 0), slant(a1));
    const std::uint32_t tip = builder.Vertex({0.0f, half, 0.0f}, slant(0.5f * (a0 + a1)));
    builder.Triangle(b0, b1, tip);
  }
  Disc(builder, radius, -half, -1.0f, segments);
  return builder.Finish();
}

MeshData MakeSphere(float radius, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  MeshBuilder builder;
  std::uint32_t start = 0;
  for (int r = 0; r <= rings; ++r) {
    const float phi = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      const float theta = kTau * static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      const std::uint32_t index = builder.Vertex(n * radius, n);
      if (r == 0 && s == 0) start = index;
    }
  }
  StitchRings(builder, start, rings + 1, segments);
  return builder.Finish();
}

MeshData MakeLathe(std::span<const glm::vec2> profile, int segments) {
  segments = std::max(segments, 3);
  MeshBuilder builder;
  if (profile.size() < 2) return builder.Finish();
  const std::size_t n = profile.size();
  std::uint32_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The profile's normal from its neighbours: outward (away from the axis) for a wall drawn downwards.
    const glm::vec2 tangent = profile[std::min(i + 1, n - 1)] - profile[i > 0 ? i - 1 : 0];
    glm::vec2 normal2(-tangent.y, tangent.x);
    const float length = glm::length(normal2);
    normal2 = length > 1e-8f ? normal2 / length : glm::vec2(0.0f, 1.0f);
    for (int s = 0; s <= segments; ++s) {
      const float theta = kTau * static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 around{std::cos(theta), 0.0f, std::sin(theta)};
      const glm::vec3 position = around * profile[i].x + glm::vec3(0.0f, profile[i].y, 0.0f);
      const glm::vec3 normal = glm::normalize(around * normal2.x + glm::vec3(0.0f, normal2.y, 0.0f));
      const std::uint32_t index = builder.Vertex(position, normal);
      if (i == 0 && s == 0) start = index;
    }
  }
  StitchRings(builder, start, static_cast<int>(n), segments);
  return builder.Finish();
}

MeshData MakeTeardrop(int segments, int rings) {
  rings = std::max(rings, 4);
  std::vector<glm::vec2> profile;
  // From the tip (top) down: a taper that swells to the full width at 60 % of the height (a ring of its
  // own, so the width is exact), then a round bottom.
  const int taper = std::max(2, static_cast<int>(std::lround(0.6f * static_cast<float>(rings))));
  const int bottom = std::max(2, rings - taper);
  for (int r = 0; r <= taper; ++r) {
    const float u = static_cast<float>(r) / static_cast<float>(taper);  // 0 tip .. 1 widest
    profile.emplace_back(0.5f * std::sin(u * glm::half_pi<float>()) * (0.35f + 0.65f * u), 0.5f - 0.6f * u);
  }
  for (int r = 1; r <= bottom; ++r) {
    const float u = static_cast<float>(r) / static_cast<float>(bottom);  // 0 widest .. 1 bottom pole
    const float a = u * glm::half_pi<float>();
    profile.emplace_back(0.5f * std::cos(a), -0.1f - 0.4f * std::sin(a));
  }
  return MakeLathe(profile, segments);
}

MeshData MakeBell(int segments, int rings) {
  rings = std::max(rings, 4);
  std::vector<glm::vec2> profile;
  // A rounded shoulder, then a skirt that flares out to the full width at the hem, closed underneath.
  profile.emplace_back(0.0f, 0.5f);
  for (int r = 0; r <= rings; ++r) {
    const float t = static_cast<float>(r) / static_cast<float>(rings);
    profile.emplace_back(0.2f + 0.3f * t * t * (1.6f - 0.6f * t), 0.5f - t);
  }
  profile.emplace_back(0.42f, -0.5f);
  profile.emplace_back(0.0f, -0.5f);
  return MakeLathe(profile, segments);
}

MeshData MakeTorus(float tube, int segments, int sides) {
  sides = std::max(sides, 3);
  tube = std::clamp(tube, 0.01f, 0.25f);
  const float centre = 0.5f - tube;  // the outer edge is at radius 0.5
  std::vector<glm::vec2> profile;
  for (int i = 0; i <= sides; ++i) {
    const float a = kTau * static_cast<float>(i) / static_cast<float>(sides);  // from the top, outside first
    profile.emplace_back(centre + tube * std::sin(a), tube * std::cos(a));
  }
  return MakeLathe(profile, segments);
}

MeshData MakeCapsule(float radius, float height, int segments, int capRings) {
  segments = std::max(segments, 3);
  capRings = std::max(capRings, 1);
  height = std::max(height, 2.0f * radius);
  MeshBuilder builder;
  const float offset = height * 0.5f - radius;  // centre of each cap
  std::uint32_t start = 0;
  int rings = 0;
  // Top cap from the pole down to its equator, then the bottom cap from its equator to the pole; the
  // stitch between the two equators is the cylinder wall.
  for (int cap = 0; cap < 2; ++cap) {
    for (int r = 0; r <= capRings; ++r) {
      const float phi =
          glm::half_pi<float>() * (static_cast<float>(r) / static_cast<float>(capRings) + static_cast<float>(cap));
      const float centreY = cap == 0 ? offset : -offset;
      for (int s = 0; s <= segments; ++s) {
        const float theta = kTau * static_cast<float>(s) / static_cast<float>(segments);
        const glm::vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
        const std::uint32_t index = builder.Vertex(n * radius + glm::vec3(0.0f, centreY, 0.0f), n);
        if (rings == 0 && s == 0) start = index;
      }
      ++rings;
    }
  }
  StitchRings(builder, start, rings, segments);
  return builder.Finish();
}

MeshData MakePlane(float sizeX, float sizeZ) {
  MeshBuilder builder;
  const float hx = sizeX * 0.5f;
  const float hz = sizeZ * 0.5f;
  const glm::vec3 up{0.0f, 1.0f, 0.0f};
  builder.Quad(builder.Vertex({-hx, 0, -hz}, up), builder.Vertex({hx, 0, -hz}, up), builder.Vertex({hx, 0, hz}, up),
               builder.Vertex({-hx, 0, hz}, up));
  return builder.Finish();
}

MeshData MakeFan(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> triangles, const glm::vec3& up) {
  MeshBuilder builder;
  const glm::vec3 normal = glm::dot(up, up) > 1e-12f ? glm::normalize(up) : glm::vec3(0.0f, 1.0f, 0.0f);
  for (const auto& v : vertices) builder.Vertex(v, normal);
  const auto count = static_cast<std::uint32_t>(vertices.size());
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    if (triangles[i] >= count || triangles[i + 1] >= count || triangles[i + 2] >= count) continue;
    builder.Triangle(triangles[i], triangles[i + 1], triangles[i + 2]);
  }
  return builder.Finish();
}

MeshData MakeRibbon(std::span<const RibbonPoint> points, const glm::vec3& facing) {
  std::vector<RibbonPoint> path;
  for (const auto& p : points) {
    if (path.empty() || glm::distance(path.back().position, p.position) > 1e-5f) path.push_back(p);
  }
  MeshBuilder builder;
  if (path.size() < 2) return builder.Finish();
  const glm::vec3 face = glm::dot(facing, facing) > 1e-12f ? glm::normalize(facing) : glm::vec3(0.0f, 1.0f, 0.0f);
  glm::vec3 lastSide{1.0f, 0.0f, 0.0f};
  for (std::size_t i = 0; i < path.size(); ++i) {
    const glm::vec3 ahead = path[std::min(i + 1, path.size() - 1)].position;
    const glm::vec3 behind = path[i == 0 ? 0 : i - 1].position;
    const glm::vec3 side = glm::cross(ahead - behind, face);
    // Where the path runs straight along `facing` the side is undefined; keep the previous one.
    if (glm::dot(side, side) > 1e-12f) lastSide = glm::normalize(side);
    const float halfWidth = std::max(path[i].width, 0.0f) * 0.5f;
    builder.Vertex(path[i].position + lastSide * halfWidth, face, path[i].colour);
    builder.Vertex(path[i].position - lastSide * halfWidth, face, path[i].colour);
  }
  for (std::uint32_t i = 0; i + 1 < path.size(); ++i) builder.Quad(2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2);
  return builder.Finish();
}

}  // namespace platform
