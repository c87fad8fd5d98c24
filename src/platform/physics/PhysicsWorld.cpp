#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeGeometry.h"
#include "platform/runtime/GameObject.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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

namespace {

constexpr float kMinExtent = 1e-4f;   // [m] shapes are never thinner
// [m] Once a body has moved, the broadphase holds its bounds grown by this and gets new ones only
// when the shape leaves them: a walking character rebuilds its pairs every few steps instead of
// every step. A body that never moved keeps bounds that fit (ray walks prune better).
constexpr float kBoundsSlack = 0.35f;
constexpr float kRestingSlack = 1e-4f;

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

PhysicsBody* BodyOf(const btBroadphaseProxy* proxy) { return static_cast<PhysicsBody*>(proxy->m_clientObject); }

}  // namespace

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

  Impl() : dispatcher(&config), filter(*this) {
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
                                        btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter, &dispatcher);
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
    broadphase.setAabb(body.proxy, ToBt(body.boundsLo), ToBt(body.boundsHi), &dispatcher);
  }
  void RemoveProxy(PhysicsBody& body) {
    if (body.proxy) broadphase.destroyProxy(body.proxy, &dispatcher);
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
      case ColliderShape::Sphere:
        extent = glm::vec3(w.radius);
        break;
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

  // The broadphase needs a dispatcher to drop pairs; no collision algorithm is ever made.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  PairFilter filter;

  std::vector<std::unique_ptr<PhysicsBody>> bodies;  // by serial
  std::vector<Contact> contacts;  // in contact at the last step, sorted
  std::vector<Contact> current;   // being found in this step
  std::vector<Contact> exits, enters, stays;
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

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {}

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

// Where a collider's centre is, how it is turned and its object's lossy scale (absolute).
struct WorldPose {
  glm::vec3 center{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

// The general case, from the object's matrix: its columns give the lossy scale and the
// rotation; a mirrored matrix is turned back into a rotation, the shapes being symmetric.
WorldPose PoseFromMatrix(const glm::mat4& m, glm::vec3 localCenter) {
  WorldPose pose;
  glm::vec3 axes[3];
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 col(m[i]);
    pose.scale[i] = glm::length(col);
    glm::vec3 unit(0.0f);
    unit[i] = 1.0f;
    axes[i] = pose.scale[i] > 1e-12f ? col / pose.scale[i] : unit;
  }
  if (glm::dot(glm::cross(axes[0], axes[1]), axes[2]) < 0.0f) axes[2] = -axes[2];
  pose.rotation = glm::normalize(glm::quat_cast(glm::mat3(axes[0], axes[1], axes[2])));
  pose.center = glm::vec3(m * glm::vec4(localCenter, 1.0f));
  return pose;
}

// The common case without matrices: when every parent scales uniformly, composing positions,
// rotations and scales level by level is exact. False when that does not hold.
bool PoseFromChain(const PhysicsBody& body, glm::vec3 localCenter, WorldPose& pose) {
  if (body.chainLength < 1) return false;
  glm::vec3 position(0.0f);
  glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
  float parentScale = 1.0f;
  for (int i = body.chainLength - 1; i >= 1; --i) {
    const PhysicsBody::Link& link = body.chain[static_cast<size_t>(i)];
    if (link.scale.x != link.scale.y || link.scale.y != link.scale.z) return false;
    position += rotation * (parentScale * link.position);
    rotation = rotation * link.rotation;
    parentScale *= link.scale.x;
  }
  const PhysicsBody::Link& own = body.chain[0];
  position += rotation * (parentScale * own.position);
  rotation = glm::normalize(rotation * own.rotation);
  const glm::vec3 scale = parentScale * own.scale;
  pose.center = position + rotation * (scale * localCenter);
  pose.rotation = rotation;
  pose.scale = glm::abs(scale);
  return true;
}

WorldShape ShapeAt(ColliderShape kind, const WorldPose& pose, glm::vec3 size, float radius, float height) {
  WorldShape w;
  w.kind = kind;
  w.position = pose.center;
  w.rotation = pose.rotation;
  const glm::vec3 scale = pose.scale;
  switch (kind) {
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

// Bitwise: a value written again unchanged counts as unchanged, and the test is a few integer
// compares per level (this runs for every collider at every step).
template <typename T>
bool SameBits(const T& x, const T& y) {
  return std::memcmp(&x, &y, sizeof(T)) == 0;
}

bool ChainUnchanged(const PhysicsBody& body) {
  if (body.chainLength < 0) return false;
  const Transform* t = &body.object->GetTransform();
  for (int i = 0; i < body.chainLength; ++i) {
    const PhysicsBody::Link& link = body.chain[static_cast<size_t>(i)];
    if (t != link.transform || !SameBits(t->LocalPosition(), link.position) ||
        !SameBits(t->LocalRotation(), link.rotation) || !SameBits(t->LocalScale(), link.scale))
      return false;
    t = t->Parent();
  }
  return t == nullptr;
}

void RecordChain(PhysicsBody& body) {
  int n = 0;
  for (const Transform* t = &body.object->GetTransform(); t; t = t->Parent(), ++n) {
    if (n == PhysicsBody::kChainLinks) {
      body.chainLength = -1;
      return;
    }
    body.chain[static_cast<size_t>(n)] = {t, t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
  }
  body.chainLength = n;
}

}  // namespace

// Brings the body's pose and size up to date; true when they changed.
bool PhysicsWorld::UpdatePose(PhysicsBody& body) {
  if (!body.shapeDirty && ChainUnchanged(body)) return false;
  const Collider& c = *body.collider;
  body.shapeDirty = false;
  RecordChain(body);
  WorldPose pose;
  if (!PoseFromChain(body, c.Center(), pose)) pose = PoseFromMatrix(body.object->GetTransform().LocalToWorld(), c.Center());
  body.world = ShapeAt(c.Shape(), pose, c.size_, c.radius_, c.height_);
  return true;
}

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
  UpdatePose(body);
  impl.AddProxy(body);

  auto at = std::upper_bound(impl.bodies.begin(), impl.bodies.end(), body.serial,
                             [](uint64_t s, const auto& b) { return s < b->serial; });
  impl.bodies.insert(at, std::move(owned));
  collider.body_ = &body;
  impl.stale = true;
}

void PhysicsWorld::Unregister(Collider& collider, bool destroyed) {
  Impl& impl = *impl_;
  if (PhysicsBody* body = collider.body_) {
    impl.RemoveProxy(*body);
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
    bool rejoin = false;
    if (body.rigidbodyEpoch != impl.rigidbodyEpoch) {
      body.rigidbodyEpoch = impl.rigidbodyEpoch;
      Rigidbody* rb = c.GetAttachedRigidbody();
      if (rb != body.rigidbody) {
        body.rigidbody = rb;
        body.bodyObject = rb && &rb->Object() != body.object ? &rb->Object() : nullptr;
        rejoin = true;
      }
    }
    const int layer = std::clamp(body.object->Layer(), 0, LayerMask::kLayerCount - 1);
    if (layer != body.layer || c.IsTrigger() != body.trigger) {
      body.layer = layer;
      body.trigger = c.IsTrigger();
      rejoin = true;
    }
    if (UpdatePose(body) && !rejoin) impl.UpdateProxy(body);
    if (rejoin) impl.Rejoin(body);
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

  // Pairs whose bounds overlap, tested on the exact shapes. The pair cache may still hold a
  // pair whose bounds came apart (the broadphase drops those lazily): the shape test says no.
  impl.current.clear();
  impl.broadphase.calculateOverlappingPairs(&impl.dispatcher);
  // A pair where neither side changed since the last step keeps the last step's answer.
  const btBroadphasePairArray& pairs = impl.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  for (int p = 0; p < pairs.size(); ++p) {
    const PhysicsBody& a = *BodyOf(pairs[p].m_pProxy0);
    const PhysicsBody& b = *BodyOf(pairs[p].m_pProxy1);
    if (!impl.PairAllowed(a, b)) continue;
    const bool aFirst = a.serial < b.serial;
    const PhysicsBody& first = aFirst ? a : b;
    const PhysicsBody& second = aFirst ? b : a;
    const Contact pair{first.serial, second.serial, first.collider, second.collider};
    bool touching;
    if (!a.changed && !b.changed) {
      touching = std::binary_search(impl.contacts.begin(), impl.contacts.end(), pair);
    } else {
      touching = glm::all(glm::lessThanEqual(a.tightLo, b.tightHi)) && glm::all(glm::lessThanEqual(b.tightLo, a.tightHi)) &&
                 physics_detail::ShapesOverlap(a.world, b.world);
    }
    if (touching) impl.current.push_back(pair);
  }
  for (auto& body : impl.bodies) body->changed = false;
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
  for (auto& body : impl_->bodies) impl_->Rejoin(*body);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  if (layerA < 0 || layerA >= LayerMask::kLayerCount || layerB < 0 || layerB >= LayerMask::kLayerCount)
    return false;
  return (impl_->ignoredLayers[static_cast<size_t>(layerA)] & (1u << layerB)) != 0;
}

size_t PhysicsWorld::RegisteredCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::ContactCount() const { return impl_->contacts.size(); }
size_t PhysicsWorld::CandidatePairCount() const {
  return static_cast<size_t>(impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
}

bool PhysicsWorld::IsInContact(const Collider& a, const Collider& b) const {
  for (const Contact& k : impl_->contacts)
    if ((k.a == &a && k.b == &b) || (k.a == &b && k.b == &a)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

// A ray walk over the broadphase's two trees, nearest box first. With `all` unset it stops
// looking past the nearest hit so far, which prunes most of a level for a sight line.
class RayWalk {
 public:
  RayWalk(glm::vec3 o, glm::vec3 d, float max, LayerMask m, bool triggers, bool all)
      : origin_(o), direction_(d), reach_(max), mask_(m), hitTriggers_(triggers), all_(all) {
    for (int i = 0; i < 3; ++i) inverse_[i] = 1.0f / (d[i] == 0.0f ? 1e-30f : d[i]);
  }

  void Walk(const btDbvtNode* root) {
    float enter = 0.0f;
    if (root && EntersBox(root, enter)) WalkFrom(root, enter);
  }

  std::optional<RaycastHit> best;
  std::vector<std::pair<uint64_t, RaycastHit>> hits;  // with `all`: every hit and its serial

 private:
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
        if (count + 2 > kStack) {
          WalkFrom(farther.node, farther.enter);
        } else {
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
    const float tMin = std::max(std::max(std::min(ax, bx), std::min(ay, by)), std::max(std::min(az, bz), 0.0f));
    const float tMax = std::min(std::min(std::max(ax, bx), std::max(ay, by)), std::min(std::max(az, bz), reach_));
    enter = tMin;
    return tMin <= tMax;
  }

  void Test(const PhysicsBody& body) {
    const Collider& c = *body.collider;
    if (!mask_.Contains(body.object->Layer()) || (c.IsTrigger() && !hitTriggers_)) return;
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
  uint64_t bestSerial_ = 0;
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
  walk.Walk(impl_->broadphase.m_sets[0].m_root);
  walk.Walk(impl_->broadphase.m_sets[1].m_root);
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
