#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeGeometry.h"
#include "platform/runtime/GameObject.h"

#include <btBulletCollisionCommon.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

using physics_detail::WorldShape;

// One registered collider's presence in the collision library. Owned by the world, pointed to
// by the collider while it is registered; never moves (the broadphase keeps its address).
struct PhysicsBody {
  Collider* collider = nullptr;
  GameObject* object = nullptr;
  uint64_t serial = 0;
  btCollisionObject bt;
  std::unique_ptr<btConvexInternalShape> shape;
  WorldShape world;
  glm::mat4 lastMatrix{1.0f};  // the object's local-to-world at the last sync
  bool synced = false;
  bool shapeDirty = true;
  bool moved = true;  // pose or shape changed since the last narrowphase: its pairs are retested
  bool trigger = false;
  int layer = 0;
  uint64_t rigidbodyEpoch = 0;
  Rigidbody* rigidbody = nullptr;
  GameObject* bodyObject = nullptr;  // the rigid body's object when it is not `object`
};

namespace {

constexpr float kMinExtent = 1e-4f;     // [m] shapes are never thinner (the library needs volume)
constexpr float kBoxMargin = 0.005f;    // [m] rounding of box edges in the convex tests

struct Contact {
  uint64_t serialA;  // serialA < serialB
  uint64_t serialB;
  Collider* a;
  Collider* b;
};

bool operator<(const Contact& x, const Contact& y) {
  return x.serialA != y.serialA ? x.serialA < y.serialA : x.serialB < y.serialB;
}

enum class ContactEvent { Enter, Stay, Exit };

btVector3 ToBt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }

PhysicsBody* BodyOf(const btBroadphaseProxy* proxy) {
  return static_cast<PhysicsBody*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl: the collision library's objects and the contact bookkeeping.

struct PhysicsWorld::Impl {
  struct Dispatcher final : btCollisionDispatcher {
    Dispatcher(btCollisionConfiguration* config, Impl& owner) : btCollisionDispatcher(config), impl(owner) {}
    Impl& impl;
  };

  struct PairFilter final : btOverlapFilterCallback {
    explicit PairFilter(const Impl& owner) : impl(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      return impl.PairAllowed(*BodyOf(p0), *BodyOf(p1));
    }
    const Impl& impl;
  };

  explicit Impl(Engine& e)
      : engine(e), dispatcher(&config, *this), filter(*this), world(&dispatcher, &broadphase, &config) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&NearCallback);
    contacts.reserve(64);
    current.reserve(64);
    exits.reserve(16);
    enters.reserve(16);
    stays.reserve(64);
  }

  ~Impl() {
    for (auto& body : bodies) world.removeCollisionObject(&body->bt);
  }

  bool PairAllowed(const PhysicsBody& a, const PhysicsBody& b) const {
    if (!a.trigger && !b.trigger) return false;
    if (a.object == b.object) return false;
    if (a.rigidbody && a.rigidbody == b.rigidbody) return false;
    return (ignoredLayers[static_cast<size_t>(a.layer)] & (1u << b.layer)) == 0;
  }

  // Runs inside the library's pair walk: it only tests and records, never calls the game.
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    Impl& impl = static_cast<Dispatcher&>(d).impl;
    PhysicsBody& a = *BodyOf(pair.m_pProxy0);
    PhysicsBody& b = *BodyOf(pair.m_pProxy1);
    if (!impl.PairAllowed(a, b)) return;
    // A pair where neither side changed keeps last step's manifold, and so its answer.
    if (a.moved || b.moved || !pair.m_algorithm) {
      if (pair.m_algorithm) {
        impl.manifolds.resizeNoInitialize(0);
        pair.m_algorithm->getAllContactManifolds(impl.manifolds);
        for (int i = 0; i < impl.manifolds.size(); ++i) impl.manifolds[i]->clearManifold();
      }
      btCollisionDispatcher::defaultNearCallback(pair, d, info);
    }
    if (!pair.m_algorithm) return;
    impl.manifolds.resizeNoInitialize(0);
    pair.m_algorithm->getAllContactManifolds(impl.manifolds);
    for (int i = 0; i < impl.manifolds.size(); ++i) {
      const btPersistentManifold& m = *impl.manifolds[i];
      for (int k = 0; k < m.getNumContacts(); ++k) {
        if (m.getContactPoint(k).getDistance() <= 0.0f) {
          const bool aFirst = a.serial < b.serial;
          PhysicsBody& first = aFirst ? a : b;
          PhysicsBody& second = aFirst ? b : a;
          impl.current.push_back(Contact{first.serial, second.serial, first.collider, second.collider});
          return;
        }
      }
    }
  }

  void Purge(const Collider& c) {
    std::erase_if(contacts, [&c](const Contact& k) { return k.a == &c || k.b == &c; });
  }

  Engine& engine;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher;
  btDbvtBroadphase broadphase;
  PairFilter filter;
  btCollisionWorld world;

  std::vector<std::unique_ptr<PhysicsBody>> bodies;  // by serial
  std::vector<Contact> contacts;  // in contact at the last step, sorted
  std::vector<Contact> current;   // being found in this step
  std::vector<Contact> exits, enters, stays;
  btManifoldArray manifolds;
  std::array<uint32_t, LayerMask::kLayerCount> ignoredLayers{};  // bit j of [i]: i-j ignored

  uint64_t nextSerial = 1;
  uint64_t rigidbodyEpoch = 1;
  uint64_t syncedFrame = ~0ull;
  uint64_t syncedStep = ~0ull;
  bool stale = true;  // something changed that the next query must see
};

// ---------------------------------------------------------------------------------------------
// Construction

PhysicsWorld& PhysicsWorld::Install(Engine& engine) {
  if (PhysicsWorld* existing = engine.GetService<PhysicsWorld>()) return *existing;
  PhysicsWorld& world = engine.AddService(std::unique_ptr<PhysicsWorld>(new PhysicsWorld(engine)));
  engine.AddSystem(&world);
  return world;
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() {
  engine_.RemoveSystem(this);
  for (auto& body : impl_->bodies) {
    body->collider->body_ = nullptr;
    body->collider->world_ = nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// Registration

namespace {

// The world pose and size of a collider from its object's matrix. The matrix's columns give the
// lossy scale and the rotation; a mirrored matrix is turned back into a rotation, the shapes
// being symmetric.
WorldShape ComputeWorldShape(const Collider& c, const glm::mat4& m, glm::vec3 size, float radius, float height) {
  WorldShape w;
  w.kind = c.Shape();
  glm::vec3 axes[3];
  glm::vec3 scale(1.0f);
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 col(m[i]);
    scale[i] = glm::length(col);
    glm::vec3 unit(0.0f);
    unit[i] = 1.0f;
    axes[i] = scale[i] > 1e-12f ? col / scale[i] : unit;
  }
  if (glm::dot(glm::cross(axes[0], axes[1]), axes[2]) < 0.0f) axes[2] = -axes[2];
  w.rotation = glm::normalize(glm::quat_cast(glm::mat3(axes[0], axes[1], axes[2])));
  w.position = glm::vec3(m * glm::vec4(c.Center(), 1.0f));
  switch (w.kind) {
    case ColliderShape::Box:
      w.halfExtents = glm::max(0.5f * size * scale, glm::vec3(kMinExtent));
      break;
    case ColliderShape::Sphere:
      w.radius = std::max(radius * std::max({scale.x, scale.y, scale.z}), kMinExtent);
      break;
    case ColliderShape::Capsule:
      w.radius = std::max(radius * std::max(scale.x, scale.z), kMinExtent);
      w.halfSegment = std::max(0.0f, 0.5f * height * scale.y - w.radius);
      break;
  }
  return w;
}

bool SameSize(const WorldShape& x, const WorldShape& y) {
  return x.halfExtents == y.halfExtents && x.radius == y.radius && x.halfSegment == y.halfSegment;
}

std::unique_ptr<btConvexInternalShape> MakeShape(const WorldShape& w) {
  switch (w.kind) {
    case ColliderShape::Box: {
      auto box = std::make_unique<btBoxShape>(ToBt(w.halfExtents));
      box->setMargin(std::min(box->getMargin(), kBoxMargin));
      return box;
    }
    case ColliderShape::Sphere:
      return std::make_unique<btSphereShape>(w.radius);
    case ColliderShape::Capsule:
      return std::make_unique<btCapsuleShape>(w.radius, 2.0f * w.halfSegment);
  }
  return nullptr;
}

}  // namespace

void PhysicsWorld::Register(Collider& collider) {
  if (collider.body_) return;
  Impl& impl = *impl_;
  if (collider.serial_ == 0) collider.serial_ = impl.nextSerial++;
  auto owned = std::make_unique<PhysicsBody>();
  PhysicsBody& body = *owned;
  body.collider = &collider;
  body.object = &collider.Object();
  body.serial = collider.serial_;
  body.trigger = collider.IsTrigger();
  body.layer = std::clamp(body.object->Layer(), 0, LayerMask::kLayerCount - 1);
  body.rigidbodyEpoch = impl.rigidbodyEpoch;
  body.rigidbody = collider.GetAttachedRigidbody();
  body.bodyObject = body.rigidbody && &body.rigidbody->Object() != body.object ? &body.rigidbody->Object() : nullptr;

  body.lastMatrix = body.object->GetTransform().LocalToWorld();
  body.world = ComputeWorldShape(collider, body.lastMatrix, collider.size_, collider.radius_, collider.height_);
  body.shape = MakeShape(body.world);
  body.synced = true;
  body.shapeDirty = false;
  body.bt.setCollisionShape(body.shape.get());
  body.bt.setWorldTransform(btTransform(
      btQuaternion(body.world.rotation.x, body.world.rotation.y, body.world.rotation.z, body.world.rotation.w),
      ToBt(body.world.position)));
  body.bt.setUserPointer(&body);
  impl.world.addCollisionObject(&body.bt);

  auto at = std::upper_bound(impl.bodies.begin(), impl.bodies.end(), body.serial,
                             [](uint64_t s, const auto& b) { return s < b->serial; });
  impl.bodies.insert(at, std::move(owned));
  collider.body_ = &body;
  impl.stale = true;
}

void PhysicsWorld::Unregister(Collider& collider, bool destroyed) {
  Impl& impl = *impl_;
  if (PhysicsBody* body = collider.body_) {
    impl.world.removeCollisionObject(&body->bt);
    collider.body_ = nullptr;
    std::erase_if(impl.bodies, [body](const auto& b) { return b.get() == body; });
  }
  if (destroyed) {
    impl.Purge(collider);
    collider.world_ = nullptr;
  }
}

void PhysicsWorld::ShapeChanged(Collider& collider) {
  if (collider.body_) collider.body_->shapeDirty = true;
  impl_->stale = true;
}

void PhysicsWorld::RigidbodiesChanged() {
  ++impl_->rigidbodyEpoch;
  impl_->stale = true;
}

void PhysicsWorld::OnComponentReleased(Component& component) {
  if (auto* collider = dynamic_cast<Collider*>(&component)) {
    if (collider->world_ == this || collider->body_) Unregister(*collider, true);
  } else if (dynamic_cast<Rigidbody*>(&component)) {
    RigidbodiesChanged();
  }
}

void PhysicsWorld::OnObjectReleased(GameObject& object) {
  // Every component was released before this; a body left on the object would be a bug above.
  for (size_t i = 0; i < impl_->bodies.size();) {
    Collider* c = impl_->bodies[i]->collider;
    if (impl_->bodies[i]->object == &object) {
      Unregister(*c, true);
    } else {
      ++i;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Transform sync

void PhysicsWorld::SyncTransforms() {
  Impl& impl = *impl_;
  for (auto& owned : impl.bodies) {
    PhysicsBody& body = *owned;
    Collider& c = *body.collider;
    bool refilter = false;
    if (body.rigidbodyEpoch != impl.rigidbodyEpoch) {
      body.rigidbodyEpoch = impl.rigidbodyEpoch;
      Rigidbody* rb = c.GetAttachedRigidbody();
      if (rb != body.rigidbody) {
        body.rigidbody = rb;
        body.bodyObject = rb && &rb->Object() != body.object ? &rb->Object() : nullptr;
        refilter = true;
      }
    }
    const int layer = std::clamp(body.object->Layer(), 0, LayerMask::kLayerCount - 1);
    if (layer != body.layer || c.IsTrigger() != body.trigger) {
      body.layer = layer;
      body.trigger = c.IsTrigger();
      refilter = true;
    }

    const glm::mat4 m = body.object->GetTransform().LocalToWorld();
    if (body.shapeDirty || m != body.lastMatrix) {
      body.lastMatrix = m;
      body.shapeDirty = false;
      body.moved = true;
      const WorldShape w = ComputeWorldShape(c, m, c.size_, c.radius_, c.height_);
      if (!SameSize(w, body.world)) {
        // The old shape's algorithms go with the pairs' caches before the shape itself goes.
        std::unique_ptr<btConvexInternalShape> shape = MakeShape(w);
        body.bt.setCollisionShape(shape.get());
        impl.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(body.bt.getBroadphaseHandle(),
                                                                       &impl.dispatcher);
        body.shape = std::move(shape);
      }
      body.world = w;
      body.bt.setWorldTransform(
          btTransform(btQuaternion(w.rotation.x, w.rotation.y, w.rotation.z, w.rotation.w), ToBt(w.position)));
      impl.world.updateSingleAabb(&body.bt);
    }
    if (refilter) {
      // Pairs are filtered when they form: leave and join again so the new rules apply.
      impl.world.removeCollisionObject(&body.bt);
      impl.world.addCollisionObject(&body.bt);
      body.moved = true;
    }
  }
  const Time& t = engine_.GetTime();
  impl.syncedFrame = t.frameCount;
  impl.syncedStep = t.physicsStepCount;
  impl.stale = false;
}

void PhysicsWorld::SyncIfStale() {
  const Time& t = engine_.GetTime();
  if (impl_->stale || t.frameCount != impl_->syncedFrame || t.physicsStepCount != impl_->syncedStep)
    SyncTransforms();
}

// ---------------------------------------------------------------------------------------------
// The physics step

namespace {

void Send(ContactEvent e, GameObject& to, Collider& other) {
  switch (e) {
    case ContactEvent::Enter:
      to.SendTriggerEnter(other);
      break;
    case ContactEvent::Stay:
      to.SendTriggerStay(other);
      break;
    case ContactEvent::Exit:
      to.SendTriggerExit(other);
      break;
  }
}

bool MayTell(ContactEvent e, const Collider& receiver, const Collider& other) {
  if (!receiver.IsRegistered()) return false;
  return e == ContactEvent::Exit ? !other.IsDestroyed() : other.IsRegistered();
}

}  // namespace

void PhysicsWorld::OnPhysicsStep(float /*fixedDeltaTime*/) {
  Impl& impl = *impl_;
  ++stepCount_;
  SyncTransforms();

  impl.current.clear();
  impl.broadphase.calculateOverlappingPairs(&impl.dispatcher);
  impl.dispatcher.dispatchAllCollisionPairs(impl.broadphase.getOverlappingPairCache(), impl.world.getDispatchInfo(),
                                            &impl.dispatcher);
  for (auto& body : impl.bodies) body->moved = false;
  std::sort(impl.current.begin(), impl.current.end());

  impl.exits.clear();
  impl.enters.clear();
  size_t i = 0;
  size_t j = 0;
  while (i < impl.contacts.size() || j < impl.current.size()) {
    if (j == impl.current.size() || (i < impl.contacts.size() && impl.contacts[i] < impl.current[j])) {
      impl.exits.push_back(impl.contacts[i++]);
    } else if (i == impl.contacts.size() || impl.current[j] < impl.contacts[i]) {
      impl.enters.push_back(impl.current[j++]);
    } else {
      ++i;
      ++j;
    }
  }
  impl.stays.assign(impl.current.begin(), impl.current.end());
  impl.contacts.swap(impl.current);

  // Handlers may change anything, the contact set included (a destroyed collider is purged from
  // it): the lists walked here are copies, and each call is checked just before it is made.
  auto deliver = [](const std::vector<Contact>& list, ContactEvent e) {
    for (const Contact& k : list) {
      for (int side = 0; side < 2; ++side) {
        Collider& receiver = side == 0 ? *k.a : *k.b;
        Collider& other = side == 0 ? *k.b : *k.a;
        if (!MayTell(e, receiver, other)) continue;
        Send(e, receiver.Object(), other);
        if (receiver.body_ && receiver.body_->bodyObject) Send(e, *receiver.body_->bodyObject, other);
      }
    }
  };
  deliver(impl.exits, ContactEvent::Exit);
  deliver(impl.enters, ContactEvent::Enter);
  deliver(impl.stays, ContactEvent::Stay);
}

// ---------------------------------------------------------------------------------------------
// Layer matrix and state

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA >= LayerMask::kLayerCount || layerB < 0 || layerB >= LayerMask::kLayerCount) return;
  auto& m = impl_->ignoredLayers;
  const auto a = static_cast<size_t>(layerA);
  const auto b = static_cast<size_t>(layerB);
  if (ignore) {
    m[a] |= 1u << layerB;
    m[b] |= 1u << layerA;
  } else {
    m[a] &= ~(1u << layerB);
    m[b] &= ~(1u << layerA);
  }
  // Pairs already formed are checked again at every step; pairs refused earlier form again when
  // their colliders join anew.
  for (auto& body : impl_->bodies) {
    impl_->world.removeCollisionObject(&body->bt);
    impl_->world.addCollisionObject(&body->bt);
    body->moved = true;
  }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  if (layerA < 0 || layerA >= LayerMask::kLayerCount || layerB < 0 || layerB >= LayerMask::kLayerCount)
    return false;
  return (impl_->ignoredLayers[static_cast<size_t>(layerA)] & (1u << layerB)) != 0;
}

size_t PhysicsWorld::RegisteredCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::ContactCount() const { return impl_->contacts.size(); }

bool PhysicsWorld::IsInContact(const Collider& a, const Collider& b) const {
  for (const Contact& k : impl_->contacts)
    if ((k.a == &a && k.b == &b) || (k.a == &b && k.b == &a)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

struct RayQuery final : btBroadphaseRayCallback {
  RayQuery(glm::vec3 o, glm::vec3 d, float max, LayerMask m, bool triggers, std::vector<RaycastHit>* all)
      : origin(o), direction(d), maxDistance(max), mask(m), hitTriggers(triggers), hits(all) {
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = d[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0 ? 1u : 0u;
    }
    m_lambda_max = max;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    const PhysicsBody& body = *BodyOf(proxy);
    const Collider& c = *body.collider;
    if (!mask.Contains(body.object->Layer()) || (c.IsTrigger() && !hitTriggers)) return true;
    const auto hit = physics_detail::IntersectRay(body.world, origin, direction, maxDistance);
    if (!hit) return true;
    RaycastHit h;
    h.collider = body.collider;
    h.object = body.object;
    h.rigidbody = body.rigidbody;
    h.point = origin + direction * hit->distance;
    h.normal = hit->normal;
    h.distance = hit->distance;
    if (hits) {
      hits->push_back(h);
      serials.push_back(body.serial);
    } else if (!best || h.distance < best->distance || (h.distance == best->distance && body.serial < bestSerial)) {
      best = h;
      bestSerial = body.serial;
    }
    return true;
  }

  glm::vec3 origin;
  glm::vec3 direction;
  float maxDistance;
  LayerMask mask;
  bool hitTriggers;
  std::vector<RaycastHit>* hits;
  std::vector<uint64_t> serials;
  std::optional<RaycastHit> best;
  uint64_t bestSerial = 0;
};

struct SphereQuery final : btBroadphaseAabbCallback {
  SphereQuery(glm::vec3 c, float r, LayerMask m, bool triggers) : center(c), radius(r), mask(m), hitTriggers(triggers) {}

  bool process(const btBroadphaseProxy* proxy) override {
    const PhysicsBody& body = *BodyOf(proxy);
    const Collider& c = *body.collider;
    if (!mask.Contains(body.object->Layer()) || (c.IsTrigger() && !hitTriggers)) return true;
    if (physics_detail::OverlapsSphere(body.world, center, radius)) found.emplace_back(body.serial, body.collider);
    return true;
  }

  glm::vec3 center;
  float radius;
  LayerMask mask;
  bool hitTriggers;
  std::vector<std::pair<uint64_t, Collider*>> found;
};

bool PrepareRay(glm::vec3& direction, float& maxDistance) {
  const float len = glm::length(direction);
  if (!(len > 1e-12f) || !std::isfinite(len)) return false;
  direction /= len;
  if (std::isnan(maxDistance) || maxDistance < 0.0f) return false;
  maxDistance = std::min(maxDistance, PhysicsWorld::kMaxRayDistance);
  return true;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                LayerMask layerMask, bool hitTriggers) {
  if (!PrepareRay(direction, maxDistance)) return std::nullopt;
  SyncIfStale();
  RayQuery query(origin, direction, maxDistance, layerMask, hitTriggers, nullptr);
  impl_->broadphase.rayTest(ToBt(origin), ToBt(origin + direction * maxDistance), query);
  return query.best;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 LayerMask layerMask, bool hitTriggers) {
  std::vector<RaycastHit> hits;
  if (!PrepareRay(direction, maxDistance)) return hits;
  SyncIfStale();
  RayQuery query(origin, direction, maxDistance, layerMask, hitTriggers, &hits);
  impl_->broadphase.rayTest(ToBt(origin), ToBt(origin + direction * maxDistance), query);
  std::vector<size_t> order(hits.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    return hits[x].distance != hits[y].distance ? hits[x].distance < hits[y].distance
                                                : query.serials[x] < query.serials[y];
  });
  std::vector<RaycastHit> sorted;
  sorted.reserve(hits.size());
  for (size_t i : order) sorted.push_back(hits[i]);
  return sorted;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, LayerMask layerMask,
                                                   bool hitTriggers) {
  std::vector<Collider*> out;
  if (!(radius >= 0.0f)) return out;
  SyncIfStale();
  SphereQuery query(center, radius, layerMask, hitTriggers);
  const glm::vec3 r(radius);
  impl_->broadphase.aabbTest(ToBt(center - r), ToBt(center + r), query);
  std::sort(query.found.begin(), query.found.end());
  out.reserve(query.found.size());
  for (const auto& f : query.found) out.push_back(f.second);
  return out;
}

}  // namespace platform
