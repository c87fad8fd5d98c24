// Ray casts and overlap queries of the physics world.
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/PhysicsWorldInternal.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

// A ray walk over the broadphase's two trees, nearest box first. With `all` unset it stops
// looking past the nearest hit so far, which prunes most of a level for a sight line.
class RayWalk {
 public:
  // Expects a direction of unit length, as PrepareRay leaves it, because hit distances are
  // multiplied by it to give points.
  RayWalk(glm::vec3 o, glm::vec3 d, float max, LayerMask m, bool triggers, bool all)
      : origin_(o), direction_(d), reach_(max), mask_(m), hitTriggers_(triggers), all_(all) {
    // A zero component becomes 1e-30, so its inverse is a finite 1e30. With an infinite inverse,
    // an origin lying exactly on a box face would compute 0 times infinity, and the NaN would
    // spoil the slab test.
    for (int i = 0; i < 3; ++i) inverse_[i] = 1.0f / (d[i] == 0.0f ? 1e-30f : d[i]);
  }

  // May be called for several trees in turn: best, hits and the shortened reach carry over from
  // one to the next. A null root is an empty tree.
  void Walk(const btDbvtNode* root) {
    float enter = 0.0f;
    if (root && EntersBox(root, enter)) WalkFrom(root, enter);
  }

  std::optional<RaycastHit> best;
  std::vector<std::pair<uint64_t, RaycastHit>> hits;  // with `all`: every hit and its serial

 private:
  // The entry distance is kept with the node so that it can be checked again when the node is
  // popped.
  struct Pending {
    const btDbvtNode* node;
    float enter;
  };
  static constexpr size_t kStack = 64;

  void WalkFrom(const btDbvtNode* start, float startEnter) {
    std::array<Pending, kStack> stack;
    size_t count = 0;
    stack[count++] = Pending{start, startEnter};
    while (count > 0) {
      --count;
      const btDbvtNode* node = stack[count].node;
      // The reach may have shrunk since this node was pushed. A box entered exactly at the reach
      // is still opened, because a hit at equal distance can win by its serial.
      if (stack[count].enter > reach_) continue;
      if (node->isleaf()) {
        Test(*BodyOf(static_cast<const btBroadphaseProxy*>(node->data)));
        continue;
      }
      float t0 = 0.0f;
      float t1 = 0.0f;
      const bool in0 = EntersBox(node->childs[0], t0);
      const bool in1 = EntersBox(node->childs[1], t1);
      if (in0 && in1) {
        // The nearer child goes on top; a tree deeper than the stack walks the farther one now.
        const bool firstNearer = t0 <= t1;
        const Pending nearer{node->childs[firstNearer ? 0 : 1], firstNearer ? t0 : t1};
        const Pending farther{node->childs[firstNearer ? 1 : 0], firstNearer ? t1 : t0};
        // After the pop at most 63 entries remain. At 63 only one slot is free, so the farther
        // child is walked at once with a stack of its own and the nearer takes the last slot. This
        // gives up the near-first order, which costs pruning but not correctness.
        if (count + 2 > kStack) {
          WalkFrom(farther.node, farther.enter);
        } else {
          // Pushed before the nearer child, so that it is popped after it.
          stack[count++] = farther;
        }
        stack[count++] = nearer;
      } else if (in0) {
        stack[count++] = Pending{node->childs[0], t0};
      } else if (in1) {
        stack[count++] = Pending{node->childs[1], t1};
      }
    }
  }

  // Slab test, kept free of branches but the last: the walk is bound by mispredictions.
  bool EntersBox(const btDbvtNode* node, float& enter) const {
    const btVector3& lo = node->volume.Mins();
    const btVector3& hi = node->volume.Maxs();
    const float ax = (lo.x() - origin_.x) * inverse_.x;
    const float bx = (hi.x() - origin_.x) * inverse_.x;
    const float ay = (lo.y() - origin_.y) * inverse_.y;
    const float by = (hi.y() - origin_.y) * inverse_.y;
    const float az = (lo.z() - origin_.z) * inverse_.z;
    const float bz = (hi.z() - origin_.z) * inverse_.z;
    // The 0 keeps the entry from falling behind the origin, so a ray starting inside a box enters
    // at 0. For a box spanning x 2 to 4 and a ray from x = 0 along +x, the entry is 2; with a
    // reach of 1.5 the exit becomes 1.5 and the box is skipped.
    const float tMin = std::max(std::max(std::min(ax, bx), std::min(ay, by)), std::max(std::min(az, bz), 0.0f));
    const float tMax = std::min(std::min(std::max(ax, bx), std::max(ay, by)), std::min(std::max(az, bz), reach_));
    enter = tMin;
    // Equality counts as entering, so boxes with no thickness can still be met.
    return tMin <= tMax;
  }

  void Test(const PhysicsBody& body) {
    const Collider& c = *body.collider;
    // The layer and trigger filters run before the costlier shape intersection.
    if (!mask_.Contains(LayerOf(*body.object)) || (c.IsTrigger() && !hitTriggers_)) return;
    const auto hit = physics_detail::IntersectRay(body.world, origin_, direction_, reach_);
    if (!hit) return;
    RaycastHit h;
    h.collider = body.collider;
    h.object = body.object;
    h.rigidbody = body.rigidbody;
    h.point = origin_ + direction_ * hit->distance;
    h.normal = hit->normal;
    h.distance = hit->distance;
    if (all_) {
      hits.emplace_back(body.serial, h);
    } else if (!best || h.distance < best->distance || (h.distance == best->distance && body.serial < bestSerial_)) {
      best = h;
      bestSerial_ = body.serial;
      // Shortens the ray for the rest of the walk. With all_ set this is never reached, so nothing
      // is pruned by earlier hits.
      reach_ = h.distance;
    }
  }

  glm::vec3 origin_;
  glm::vec3 direction_;
  glm::vec3 inverse_{0.0f};
  float reach_;
  LayerMask mask_;
  bool hitTriggers_;
  bool all_;
  // Meaningful only once best holds a hit.
  uint64_t bestSerial_ = 0;
};

struct SphereQuery final : btBroadphaseAabbCallback {
  SphereQuery(glm::vec3 c, float r, LayerMask m, bool triggers)
      : center(c), radius(r), mask(m), hitTriggers(triggers) {}

  bool process(const btBroadphaseProxy* proxy) override {
    const PhysicsBody& body = *BodyOf(proxy);
    const Collider& c = *body.collider;
    if (!mask.Contains(LayerOf(*body.object)) || (c.IsTrigger() && !hitTriggers)) return true;
    if (physics_detail::OverlapsSphere(body.world, center, radius)) found.emplace_back(body.serial, body.collider);
    return true;
  }

  glm::vec3 center;
  float radius;
  LayerMask mask;
  bool hitTriggers;
  std::vector<std::pair<uint64_t, Collider*>> found;
};

// Normalizes the direction and caps the distance in place; false means the ray cannot be cast.
// Direction (0, 0, 10) with distance 5 becomes (0, 0, 1) and still 5, so the distance is not
// counted in lengths of the given vector.
bool PrepareRay(glm::vec3& direction, float& maxDistance) {
  const float len = glm::length(direction);
  // Written as a negated comparison so that a NaN length is refused along with a near-zero one.
  if (!(len > 1e-12f) || !std::isfinite(len)) return false;
  direction /= len;
  // NaN must be caught before std::min, which would return it unchanged. Zero is accepted, and
  // infinity is cut to the cap.
  if (std::isnan(maxDistance) || maxDistance < 0.0f) return false;
  maxDistance = std::min(maxDistance, PhysicsWorld::kMaxRayDistance);
  return true;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                LayerMask layerMask, bool hitTriggers) {
  if (!PrepareRay(direction, maxDistance)) return std::nullopt;
  SyncIfStale();
  RayWalk walk(origin, direction, maxDistance, layerMask, hitTriggers, false);
  // The broadphase's tree of resting proxies first: walls live there, and the nearest hit found
  // in it shortens the walk through the moving ones.
  walk.Walk(impl_->broadphase.m_sets[1].m_root);
  walk.Walk(impl_->broadphase.m_sets[0].m_root);
  return walk.best;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 LayerMask layerMask, bool hitTriggers) {
  std::vector<RaycastHit> out;
  if (!PrepareRay(direction, maxDistance)) return out;
  SyncIfStale();
  RayWalk walk(origin, direction, maxDistance, layerMask, hitTriggers, true);
  // The order of the trees does not matter here, since every hit is gathered and then sorted.
  walk.Walk(impl_->broadphase.m_sets[0].m_root);
  walk.Walk(impl_->broadphase.m_sets[1].m_root);
  // Nearest first, with ties broken by serial to keep the order repeatable.
  std::sort(walk.hits.begin(), walk.hits.end(), [](const auto& x, const auto& y) {
    return x.second.distance != y.second.distance ? x.second.distance < y.second.distance : x.first < y.first;
  });
  out.reserve(walk.hits.size());
  for (const auto& h : walk.hits) out.push_back(h.second);
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, LayerMask layerMask,
                                                   bool hitTriggers) {
  std::vector<Collider*> out;
  // Refuses negative and NaN radii; a radius of 0 still queries a single point.
  if (!(radius >= 0.0f)) return out;
  SyncIfStale();
  SphereQuery query(center, radius, layerMask, hitTriggers);
  const glm::vec3 r(radius);
  impl_->broadphase.aabbTest(ToBt(center - r), ToBt(center + r), query);
  // Pairs compare by serial first, so the result follows serials and not the order in which the
  // broadphase reported them.
  std::sort(query.found.begin(), query.found.end());
  out.reserve(query.found.size());
  for (const auto& f : query.found) out.push_back(f.second);
  return out;
}

}  // namespace platform
