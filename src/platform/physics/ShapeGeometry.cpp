#include "platform/physics/ShapeGeometry.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace platform::physics_detail {
namespace {

// Compared with a single direction component in RayBox, but with a squared length in RayCapsule.
constexpr float kParallel = 1e-12f;

// Solves for the nearer point where the ray meets the surface; the direction must be unit length,
// as the quadratic's leading factor is taken as 1. From (-3, 0, 0) along +x at a unit sphere in
// the origin: c = 8, b = -3, disc = 1, so t = 2 and the normal is (-1, 0, 0).
std::optional<RayShapeHit> RaySphere(glm::vec3 center, float radius, glm::vec3 o, glm::vec3 d, float maxDistance) {
  const glm::vec3 m = o - center;
  const float c = glm::dot(m, m) - radius * radius;
  if (c < 0.0f) return std::nullopt;  // starts inside
  const float b = glm::dot(m, d);
  if (b > 0.0f) return std::nullopt;  // outside and pointing away
  const float disc = b * b - c;
  if (disc < 0.0f) return std::nullopt;
  // The nearer root cannot be negative here except through rounding, which the max removes.
  const float t = std::max(0.0f, -b - std::sqrt(disc));
  if (t > maxDistance) return std::nullopt;
  const glm::vec3 n = o + d * t - center;
  const float len = glm::length(n);
  return RayShapeHit{t, len > 0.0f ? n / len : -d};
}

// Cuts the ray against the three pairs of face planes. The ray is inside the box from the latest
// entry (tMin) to the earliest exit (tMax), and misses if the entry comes after the exit.
std::optional<RayShapeHit> RayBox(const WorldShape& s, glm::vec3 o, glm::vec3 d, float maxDistance) {
  const glm::quat inv = glm::conjugate(s.rotation);
  const glm::vec3 lo = inv * (o - s.position);
  const glm::vec3 ld = inv * d;
  const glm::vec3 h = s.halfExtents;
  // Strict comparisons: an origin exactly on a face is not inside, so a ray entering from there
  // hits at distance 0.
  if (std::abs(lo.x) < h.x && std::abs(lo.y) < h.y && std::abs(lo.z) < h.z) return std::nullopt;
  float tMin = -std::numeric_limits<float>::infinity();
  float tMax = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 1.0f;
  for (int i = 0; i < 3; ++i) {
    // Such a ray never crosses this pair of planes and dividing would blow up. It either runs
    // between them, which sets no limit, or misses the box altogether.
    if (std::abs(ld[i]) < kParallel) {
      if (std::abs(lo[i]) > h[i]) return std::nullopt;
      continue;
    }
    float t1 = (-h[i] - lo[i]) / ld[i];
    float t2 = (h[i] - lo[i]) / ld[i];
    if (t1 > t2) std::swap(t1, t2);
    // The axis entered last is the face that is hit. Its normal points against the ray: moving
    // along +x, the ray enters through the -x face.
    if (t1 > tMin) {
      tMin = t1;
      axis = i;
      sign = ld[i] > 0.0f ? -1.0f : 1.0f;
    }
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return std::nullopt;
  }
  // No axis means the direction was practically zero. A negative entry means the box lies behind,
  // or the ray leaves from a face it started on.
  if (axis < 0 || tMin < 0.0f || tMin > maxDistance) return std::nullopt;
  glm::vec3 n(0.0f);
  n[axis] = sign;
  return RayShapeHit{tMin, s.rotation * n};
}

glm::vec3 ClosestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  const glm::vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A capsule without a straight part has both ends at one point; this avoids dividing by zero.
  if (len2 <= 0.0f) return a;
  const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// The surface is a cylinder side and two end spheres; each is tried and the nearest hit wins. A
// sphere's surface inside the capsule does no harm, since a ray from outside meets the outer
// surface no later.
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
  // Only the direction's part across the axis counts for the cylinder, so a is usually below 1 and
  // has to stay in the formula. Along the axis it is near 0 and only the caps can be hit.
  const float a = ld.x * ld.x + ld.z * ld.z;
  if (a > kParallel) {
    const float b = lo.x * ld.x + lo.z * ld.z;
    const float c = lo.x * lo.x + lo.z * lo.z - s.radius * s.radius;
    const float disc = b * b - a * c;
    if (disc >= 0.0f) {
      const float t = (-b - std::sqrt(disc)) / a;
      const float y = lo.y + ld.y * t;
      // Beyond the segment the infinite cylinder is not part of the capsule; the end spheres cover
      // that region.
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

// Squared distance from a point to the box [-h, h].
float PointBoxDistance2(glm::vec3 p, glm::vec3 h) {
  // A coordinate within the box adds nothing: for p = (3, 0.5, 0) and h = (1, 1, 1), out is (2, 0,
  // 0) and the result 4.
  const glm::vec3 out = glm::max(glm::abs(p) - h, glm::vec3(0.0f));
  return glm::dot(out, out);
}

// Squared distance from the segment a + t d, t in [0, 1], to the box [-h, h]. The distance is
// convex along the segment and a plain quadratic between the points where a coordinate crosses
// a face plane, so the minimum of each such piece, kept inside the piece, gives the answer.
float SegmentBoxDistance2(glm::vec3 a, glm::vec3 d, glm::vec3 h) {
  // Room for the two ends and at most two plane crossings on each of three axes.
  std::array<float, 8> ts{};
  size_t n = 0;
  ts[n++] = 0.0f;
  ts[n++] = 1.0f;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0.0f) continue;
    for (float plane : {-h[i], h[i]}) {
      const float t = (plane - a[i]) / d[i];
      if (t > 0.0f && t < 1.0f) ts[n++] = t;
    }
  }
  for (size_t k = 1; k < n; ++k)  // at most 8 values: insertion sort
    for (size_t m = k; m > 0 && ts[m] < ts[m - 1]; --m) std::swap(ts[m], ts[m - 1]);
  float best = std::numeric_limits<float>::infinity();
  for (size_t k = 0; k + 1 < n; ++k) {
    const float t0 = ts[k];
    const float t1 = ts[k + 1];
    // No face plane is crossed within a piece, so its midpoint tells which coordinates are
    // outside, and on which side, for the whole piece.
    const float mid = 0.5f * (t0 + t1);
    float num = 0.0f;
    float den = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float p = a[i] + mid * d[i];
      if (p > h[i]) {
        num += (a[i] - h[i]) * d[i];
        den += d[i] * d[i];
      } else if (p < -h[i]) {
        num += (a[i] + h[i]) * d[i];
        den += d[i] * d[i];
      }
    }
    // The squared distance is lowest where den * t + num = 0. With den at 0 it is constant over
    // the piece, so t0 serves as well as any point.
    const float t = den > 0.0f ? std::clamp(-num / den, t0, t1) : t0;
    best = std::min(best, PointBoxDistance2(a + d * t, h));
    if (best == 0.0f) break;
  }
  return best;
}

// Squared distance between the segments p1-q1 and p2-q2.
float SegmentSegmentDistance2(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
  constexpr float kEps = 1e-12f;
  const glm::vec3 d1 = q1 - p1;
  const glm::vec3 d2 = q2 - p2;
  const glm::vec3 r = p1 - p2;
  const float a = glm::dot(d1, d1);
  const float e = glm::dot(d2, d2);
  const float f = glm::dot(d2, r);
  float s = 0.0f;
  float t = 0.0f;
  // Segments of no length are points and are dealt with first, since the divisions by a and e
  // below need real lengths.
  if (a <= kEps && e <= kEps) return glm::dot(r, r);
  if (a <= kEps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= kEps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2);
      const float denom = a * e - b * b;
      // Finds the closest point on the first line to the second. Parallel lines leave denom at 0
      // and no single answer, so s starts at 0 and t follows from it.
      s = denom > 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // Once t is held to an end of the second segment, the old s may no longer be the closest
      // point, so it is worked out again for that end. For (0,0,0)-(4,0,0) and (3,1,0)-(3,5,0), t
      // is -0.25 and becomes 0, s is 0.75 and the result 1.
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  const glm::vec3 between = (p1 + d1 * s) - (p2 + d2 * t);
  return glm::dot(between, between);
}

void CapsuleSegment(const WorldShape& c, glm::vec3& p0, glm::vec3& p1) {
  const glm::vec3 axis = c.rotation * glm::vec3(0.0f, c.halfSegment, 0.0f);
  p0 = c.position - axis;
  p1 = c.position + axis;
}

// Separating-axis test of two boxes: the 3 + 3 face normals and the 9 edge cross products. The
// small bias keeps near-parallel edges from producing a false separating axis.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
  constexpr float kBias = 1e-6f;
  const glm::mat3 ax = glm::mat3_cast(a.rotation);
  const glm::mat3 bx = glm::mat3_cast(b.rotation);
  float r[3][3];
  float absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(ax[i], bx[j]);
      absR[i][j] = std::abs(r[i][j]) + kBias;
    }
  // The offset is expressed in a's axes, as the tests below combine it with a's half extents and
  // the matrix r.
  const glm::vec3 tw = b.position - a.position;
  const glm::vec3 t(glm::dot(tw, ax[0]), glm::dot(tw, ax[1]), glm::dot(tw, ax[2]));
  const glm::vec3 ha = a.halfExtents;
  const glm::vec3 hb = b.halfExtents;
  for (int i = 0; i < 3; ++i) {
    // rb is how far b reaches along a's axis i. Two aligned boxes with half extents 0.5 and
    // centres 1.2 apart on x are separated there, as 1.2 exceeds about 1.0.
    const float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    if (std::abs(t[i]) > ha[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + hb[j]) return false;
  }
  // The axis is a's edge i crossed with b's edge j. It is perpendicular to both, so only the other
  // two extents of each box count. It is not normalized: both sides of the comparison scale alike.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      const float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
      const float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
      if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// A sphere or capsule (a segment with a radius) against any shape.
bool RoundedOverlaps(glm::vec3 p0, glm::vec3 p1, float radius, const WorldShape& other) {
  switch (other.kind) {
    case ColliderShape::Box: {
      const glm::quat inv = glm::conjugate(other.rotation);
      const glm::vec3 a = inv * (p0 - other.position);
      const glm::vec3 d = inv * (p1 - p0);
      const float d2 =
          d == glm::vec3(0.0f) ? PointBoxDistance2(a, other.halfExtents) : SegmentBoxDistance2(a, d, other.halfExtents);
      return d2 <= radius * radius;
    }
    case ColliderShape::Sphere:
    case ColliderShape::Capsule: {
      glm::vec3 q0;
      glm::vec3 q1;
      CapsuleSegment(other, q0, q1);
      const float r = radius + other.radius;
      return SegmentSegmentDistance2(p0, p1, q0, q1) <= r * r;
    }
  }
  return false;
}

}  // namespace

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (a.kind == ColliderShape::Box && b.kind == ColliderShape::Box) return BoxesOverlap(a, b);
  // At least one shape is round by now, so this never picks a box; with two round shapes, a is
  // taken as the round one and b as the other.
  const WorldShape& round = a.kind == ColliderShape::Box ? b : a;
  const WorldShape& other = a.kind == ColliderShape::Box ? a : b;
  glm::vec3 p0;
  glm::vec3 p1;
  CapsuleSegment(round, p0, p1);  // a sphere is a capsule without a segment
  return RoundedOverlaps(p0, p1, round.radius, other);
}

std::optional<RayShapeHit> IntersectRay(const WorldShape& shape, glm::vec3 origin, glm::vec3 direction,
                                        float maxDistance) {
  switch (shape.kind) {
    case ColliderShape::Box: return RayBox(shape, origin, direction, maxDistance);
    case ColliderShape::Sphere: return RaySphere(shape.position, shape.radius, origin, direction, maxDistance);
    case ColliderShape::Capsule: return RayCapsule(shape, origin, direction, maxDistance);
  }
  return std::nullopt;
}

bool OverlapsSphere(const WorldShape& shape, glm::vec3 center, float radius) {
  switch (shape.kind) {
    case ColliderShape::Box: {
      const glm::vec3 local = glm::conjugate(shape.rotation) * (center - shape.position);
      // Clamping gives the box point nearest to the centre. A centre inside is its own nearest
      // point, so delta is 0 and the sphere overlaps whatever its radius.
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
