#pragma once
// The physics world's inner parts, shared by its source files: the broadphase record of each
// registered collider, the contact records and the world's private state. Internal to physics/.
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/ShapeGeometry.h"
#include "platform/runtime/GameObject.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vector_relational.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace platform {

using physics_detail::WorldShape;

// One registered collider's presence in the broadphase. Owned by the world, pointed to by the
// collider while it is registered; never moves (the broadphase keeps its address).
struct PhysicsBody {
  // One level of the object's transform chain as it was at the last sync: when every level is
  // unchanged, so is the world pose, and the matrix work is skipped.
  struct Link {
    const Transform* transform = nullptr;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  static constexpr int kChainLinks = 4;

  Collider* collider = nullptr;
  GameObject* object = nullptr;
  uint64_t serial = 0;
  btBroadphaseProxy* proxy = nullptr;
  glm::vec3 boundsLo{0.0f};  // what the broadphase holds: the shape's bounds and some slack
  glm::vec3 boundsHi{0.0f};
  glm::vec3 tightLo{0.0f};  // the shape's own bounds
  glm::vec3 tightHi{0.0f};
  bool changed = true;  // pose, shape or pair rules changed since the last step's pair tests
  WorldShape world;
  std::array<Link, kChainLinks> chain{};
  int chainLength = -1;  // links in `chain`; -1: deeper than kChainLinks, always recomputed
  bool shapeDirty = true;
  bool trigger = false;
  int layer = 0;
  uint64_t rigidbodyEpoch = 0;
  Rigidbody* rigidbody = nullptr;
  GameObject* bodyObject = nullptr;  // the rigid body's object when it is not `object`
};

namespace physics_detail {

constexpr float kMinExtent = 1e-4f;  // [m] shapes are never thinner
// [m] Once a body has moved, the broadphase holds its bounds grown by this and gets new ones only
// when the shape leaves them: a walking character rebuilds its pairs every few steps instead of
// every step. A body that never moved keeps bounds that fit (ray walks prune better).
constexpr float kBoundsSlack = 0.5f;
constexpr float kRestingSlack = 1e-4f;

struct Contact {
  uint64_t serialA;  // serialA < serialB
  uint64_t serialB;
  Collider* a;
  Collider* b;
};

inline bool operator<(const Contact& x, const Contact& y) {
  return x.serialA != y.serialA ? x.serialA < y.serialA : x.serialB < y.serialB;
}

enum class ContactEvent { Enter, Stay, Exit };

inline btVector3 ToBt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }

// An object's layer as physics sees it: outside 0..31 (content checks that) counts as the nearest.
inline int LayerOf(const GameObject& object) { return std::clamp(object.Layer(), 0, LayerMask::kLayerCount - 1); }

inline PhysicsBody* BodyOf(const btBroadphaseProxy* proxy) { return static_cast<PhysicsBody*>(proxy->m_clientObject); }

}  // namespace physics_detail

using physics_detail::BodyOf;
using physics_detail::kBoundsSlack;
using physics_detail::kRestingSlack;
using physics_detail::Contact;
using physics_detail::ContactEvent;
using physics_detail::LayerOf;
using physics_detail::ToBt;

// ---------------------------------------------------------------------------------------------
// Impl: the collision library's objects and the contact bookkeeping.

struct PhysicsWorld::Impl {
  struct PairFilter final : btOverlapFilterCallback {
    explicit PairFilter(const Impl& owner) : impl(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      return impl.PairAllowed(*BodyOf(p0), *BodyOf(p1));
    }
    const Impl& impl;
  };

  Impl() : filter(*this) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    contacts.reserve(64);
    current.reserve(64);
    exits.reserve(16);
    enters.reserve(16);
    stays.reserve(64);
  }

  ~Impl() {
    for (auto& body : bodies) RemoveProxy(*body);
  }

  bool PairAllowed(const PhysicsBody& a, const PhysicsBody& b) const {
    if (!a.trigger && !b.trigger) return false;
    if (a.object == b.object) return false;
    if (a.rigidbody && a.rigidbody == b.rigidbody) return false;
    return (ignoredLayers[static_cast<size_t>(a.layer)] & (1u << b.layer)) == 0;
  }

  void AddProxy(PhysicsBody& body) {
    Bounds(body.world, body.tightLo, body.tightHi);
    body.boundsLo = body.tightLo - glm::vec3(kRestingSlack);
    body.boundsHi = body.tightHi + glm::vec3(kRestingSlack);
    body.changed = true;
    body.proxy = broadphase.createProxy(ToBt(body.boundsLo), ToBt(body.boundsHi), 0, &body,
                                        btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter, dispatcher);
  }
  // A moved body is told to the broadphase every time, with the same grown bounds while the shape
  // stays inside them: that keeps it among the broadphase's moving proxies, which costs little
  // when the bounds hold, instead of migrating it between its static and moving trees.
  void UpdateProxy(PhysicsBody& body) {
    body.changed = true;
    Bounds(body.world, body.tightLo, body.tightHi);
    if (!glm::all(glm::greaterThanEqual(body.tightLo, body.boundsLo)) ||
        !glm::all(glm::lessThanEqual(body.tightHi, body.boundsHi))) {
      body.boundsLo = body.tightLo - glm::vec3(kBoundsSlack);
      body.boundsHi = body.tightHi + glm::vec3(kBoundsSlack);
    }
    broadphase.setAabb(body.proxy, ToBt(body.boundsLo), ToBt(body.boundsHi), dispatcher);
  }
  void RemoveProxy(PhysicsBody& body) {
    if (body.proxy) broadphase.destroyProxy(body.proxy, dispatcher);
    body.proxy = nullptr;
  }
  // Pairs are filtered when they form: leaving and joining again applies new pair rules.
  void Rejoin(PhysicsBody& body) {
    RemoveProxy(body);
    AddProxy(body);
  }

  static void Bounds(const WorldShape& w, glm::vec3& lo, glm::vec3& hi) {
    glm::vec3 extent(0.0f);
    switch (w.kind) {
      case ColliderShape::Box: {
        const glm::mat3 m = glm::mat3_cast(w.rotation);
        for (int i = 0; i < 3; ++i) extent += glm::abs(m[i]) * w.halfExtents[i];
        break;
      }
      case ColliderShape::Sphere: extent = glm::vec3(w.radius); break;
      case ColliderShape::Capsule:
        extent = glm::abs(w.rotation * glm::vec3(0.0f, w.halfSegment, 0.0f)) + glm::vec3(w.radius);
        break;
    }
    lo = w.position - extent;
    hi = w.position + extent;
  }

  void Purge(const Collider& c) {
    std::erase_if(contacts, [&c](const Contact& k) { return k.a == &c || k.b == &c; });
  }

  // No collision algorithm is ever made, so the broadphase needs no dispatcher to drop pairs.
  btDispatcher* const dispatcher = nullptr;
  btDbvtBroadphase broadphase;
  PairFilter filter;

  std::vector<std::unique_ptr<PhysicsBody>> bodies;  // by serial
  std::vector<Contact> contacts;                     // in contact at the last step, sorted
  std::vector<Contact> current;                      // being found in this step
  std::vector<Contact> exits, enters, stays;
  std::array<uint32_t, LayerMask::kLayerCount> ignoredLayers{};  // bit j of [i]: i-j ignored

  uint64_t nextSerial = 1;
  uint64_t rigidbodyEpoch = 1;
  uint64_t syncedFrame = ~0ull;
  uint64_t syncedStep = ~0ull;
  bool stale = true;  // something changed that the next query must see
};

}  // namespace platform
