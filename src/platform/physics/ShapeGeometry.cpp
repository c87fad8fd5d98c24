#include "platform/physics/ShapeGeometry.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::physics_detail {
namespace {

constexpr float kParallel = 1e-12f;

std::optional<RayShapeHit> RaySphere(glm::vec3 center, float radius, glm::vec3 o, glm::vec3 d, float maxDistance) {
  const glm::vec3 m = o - center;
  const float c = glm::dot(m, m) - radius * radius;
  if (c < 0.0f) return std::nullopt;  // starts inside
  const float b = glm::dot(m, d);
  if (b > 0.0f) return std::nullopt;  // outside and pointing away
  const float disc = b * b - c;
  if (disc < 0.0f) return std::nullopt;
  const float t = std::max(0.0f, -b - std::sqrt(disc));
  if (t > maxDistance) return std::nullopt;
  const glm::vec3 n = o + d * t - center;
  const float len = glm::length(n);
  return RayShapeHit{t, len > 0.0f ? n / len : -d};
}

std::optional<RayShapeHit> RayBox(const WorldShape& s, glm::vec3 o, glm::vec3 d, float maxDistance) {
  const glm::quat inv = glm::conjugate(s.rotation);
  const glm::vec3 lo = inv * (o - s.position);
  const glm::vec3 ld = inv * d;
  const glm::vec3 h = s.halfExtents;
  if (std::abs(lo.x) < h.x && std::abs(lo.y) < h.y && std::abs(lo.z) < h.z) return std::nullopt;
  float tMin = -std::numeric_limits<float>::infinity();
  float tMax = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 1.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(ld[i]) < kParallel) {
      if (std::abs(lo[i]) > h[i]) return std::nullopt;
      continue;
    }
    float t1 = (-h[i] - lo[i]) / ld[i];
    float t2 = (h[i] - lo[i]) / ld[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tMin) {
      tMin = t1;
      axis = i;
      sign = ld[i] > 0.0f ? -1.0f : 1.0f;
    }
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return std::nullopt;
  }
  if (axis < 0 || tMin < 0.0f || tMin > maxDistance) return std::nullopt;
  glm::vec3 n(0.0f);
  n[axis] = sign;
  return RayShapeHit{tMin, s.rotation * n};
}

glm::vec3 ClosestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  const glm::vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  if (len2 <= 0.0f) return a;
  const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

std::optional<RayShapeHit> RayCapsule(const WorldShape& s, glm::vec3 o, glm::vec3 d, float maxDistance) {
  const glm::vec3 axis = s.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::vec3 p0 = s.position - axis * s.halfSegment;
  const glm::vec3 p1 = s.position + axis * s.halfSegment;
  const glm::vec3 closest = ClosestOnSegment(o, p0, p1);
  if (glm::dot(o - closest, o - closest) < s.radius * s.radius) return std::nullopt;  // inside

  std::optional<RayShapeHit> best;
  auto keep = [&best](std::optional<RayShapeHit> h) {
    if (h && (!best || h->distance < best->distance)) best = h;
  };
  // The side: an infinite cylinder about the local Y axis, cut to the segment.
  const glm::quat inv = glm::conjugate(s.rotation);
  const glm::vec3 lo = inv * (o - s.position);
  const glm::vec3 ld = inv * d;
  const float a = ld.x * ld.x + ld.z * ld.z;
  if (a > kParallel) {
    const float b = lo.x * ld.x + lo.z * ld.z;
    const float c = lo.x * lo.x + lo.z * lo.z - s.radius * s.radius;
    const float disc = b * b - a * c;
    if (disc >= 0.0f) {
      const float t = (-b - std::sqrt(disc)) / a;
      const float y = lo.y + ld.y * t;
      if (t >= 0.0f && t <= maxDistance && std::abs(y) <= s.halfSegment) {
        const glm::vec3 ln(lo.x + ld.x * t, 0.0f, lo.z + ld.z * t);
        const float len = glm::length(ln);
        keep(RayShapeHit{t, len > 0.0f ? s.rotation * (ln / len) : -d});
      }
    }
  }
  keep(RaySphere(p0, s.radius, o, d, maxDistance));
  keep(RaySphere(p1, s.radius, o, d, maxDistance));
  return best;
}

}  // namespace

std::optional<RayShapeHit> IntersectRay(const WorldShape& shape, glm::vec3 origin, glm::vec3 direction,
                                        float maxDistance) {
  switch (shape.kind) {
    case ColliderShape::Box:
      return RayBox(shape, origin, direction, maxDistance);
    case ColliderShape::Sphere:
      return RaySphere(shape.position, shape.radius, origin, direction, maxDistance);
    case ColliderShape::Capsule:
      return RayCapsule(shape, origin, direction, maxDistance);
  }
  return std::nullopt;
}

bool OverlapsSphere(const WorldShape& shape, glm::vec3 center, float radius) {
  switch (shape.kind) {
    case ColliderShape::Box: {
      const glm::vec3 local = glm::conjugate(shape.rotation) * (center - shape.position);
      const glm::vec3 clamped = glm::clamp(local, -shape.halfExtents, shape.halfExtents);
      const glm::vec3 delta = local - clamped;
      return glm::dot(delta, delta) <= radius * radius;
    }
    case ColliderShape::Sphere: {
      const glm::vec3 delta = center - shape.position;
      const float r = radius + shape.radius;
      return glm::dot(delta, delta) <= r * r;
    }
    case ColliderShape::Capsule: {
      const glm::vec3 axis = shape.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
      const glm::vec3 closest = ClosestOnSegment(center, shape.position - axis * shape.halfSegment,
                                                 shape.position + axis * shape.halfSegment);
      const glm::vec3 delta = center - closest;
      const float r = radius + shape.radius;
      return glm::dot(delta, delta) <= r * r;
    }
  }
  return false;
}

}  // namespace platform::physics_detail
