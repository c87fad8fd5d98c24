#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/PhysicsWorldInternal.h"
#include "platform/physics/Rigidbody.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cstring>

namespace platform {

using physics_detail::kMinExtent;

// ---------------------------------------------------------------------------------------------
// Construction

PhysicsWorld& PhysicsWorld::Install(Engine& engine) {
  if (PhysicsWorld* existing = engine.GetService<PhysicsWorld>()) return *existing;
  // The constructor is private, so make_unique cannot reach it. The engine takes ownership here;
  // AddSystem gets a plain pointer, which the destructor withdraws.
  PhysicsWorld& world = engine.AddService(std::unique_ptr<PhysicsWorld>(new PhysicsWorld(engine)));
  engine.AddSystem(&world);
  return world;
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  engine_.RemoveSystem(this);
  // Registered colliders are cut loose first, so none keeps a pointer to a body that impl_ is
  // about to free.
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
    // An axis scaled to zero has no direction, so the plain unit axis stands in and nothing is
    // divided by zero. The scale stays near zero and ShapeAt lifts the resulting size to
    // kMinExtent.
    axes[i] = pose.scale[i] > 1e-12f ? col / pose.scale[i] : unit;
  }
  // For scale (1, 1, -2) without rotation, the third axis comes out as (0, 0, -1) and the triple
  // product as -1; the flip gives the identity rotation. quat_cast needs a right-handed basis.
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
  // Goes from the root down to the direct parent, because each position is expressed in the turned
  // and scaled frame of the levels above. Under an unrotated root at (10, 0, 0) with scale 2, an
  // own position of (1, 0, 0) lands at x = 12.
  for (int i = body.chainLength - 1; i >= 1; --i) {
    const PhysicsBody::Link& link = body.chain[static_cast<size_t>(i)];
    // A non-uniform scale above a rotated child shears it, which a position, rotation and scale
    // cannot express. The object's own scale may differ per axis, since no further rotation
    // follows it.
    if (link.scale.x != link.scale.y || link.scale.y != link.scale.z) return false;
    position += rotation * (parentScale * link.position);
    rotation = rotation * link.rotation;
    parentScale *= link.scale.x;
  }
  const PhysicsBody::Link& own = body.chain[0];
  position += rotation * (parentScale * own.position);
  rotation = glm::normalize(rotation * own.rotation);
  const glm::vec3 scale = parentScale * own.scale;
  // The signed scale places the centre, so a mirrored object keeps its offset on the mirrored
  // side; the absolute value serves only the sizes.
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
    case ColliderShape::Box: w.halfExtents = glm::max(0.5f * size * scale, glm::vec3(kMinExtent)); break;
    case ColliderShape::Sphere: w.radius = std::max(radius * std::max({scale.x, scale.y, scale.z}), kMinExtent); break;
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

// Compares the live chain with the recorded one, level by level. The pointer test comes first: it
// catches a changed parent, and a chain that became shorter, before t is dereferenced.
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
  // Anything left above the recorded links means the old root has since been given a parent, which
  // moves the object even though every recorded value still matches.
  return t == nullptr;
}

void RecordChain(PhysicsBody& body) {
  int n = 0;
  for (const Transform* t = &body.object->GetTransform(); t; t = t->Parent(), ++n) {
    // A fifth level does not fit in the four links. The -1 makes ChainUnchanged fail and
    // PoseFromChain refuse, so such an object goes through its matrix at every sync.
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
  if (!PoseFromChain(body, c.Center(), pose))
    pose = PoseFromMatrix(body.object->GetTransform().LocalToWorld(), c.Center());
  body.world = ShapeAt(c.Shape(), pose, c.size_, c.radius_, c.height_);
  return true;
}

void PhysicsWorld::Register(Collider& collider) {
  if (collider.body_) return;
  Impl& impl = *impl_;
  // The serial is given once and kept by the collider, so a later registration finds its old place
  // in the order.
  if (collider.serial_ == 0) collider.serial_ = impl.nextSerial++;
  auto owned = std::make_unique<PhysicsBody>();
  PhysicsBody& body = *owned;
  body.collider = &collider;
  body.object = &collider.Object();
  body.serial = collider.serial_;
  body.trigger = collider.IsTrigger();
  body.layer = LayerOf(*body.object);
  body.rigidbodyEpoch = impl.rigidbodyEpoch;
  body.rigidbody = collider.GetAttachedRigidbody();
  body.bodyObject = body.rigidbody && &body.rigidbody->Object() != body.object ? &body.rigidbody->Object() : nullptr;
  // The pose has to be known before AddProxy, which derives the bounds from body.world.
  UpdatePose(body);
  impl.AddProxy(body);

  // A returning collider goes back to its place: with serials 1, 4 and 7 present, 5 is inserted
  // before 7. Moving the unique_ptr leaves the body's address unchanged, and both the proxy and
  // collider.body_ hold that address.
  auto at = std::upper_bound(impl.bodies.begin(), impl.bodies.end(), body.serial,
                             [](uint64_t s, const auto& b) { return s < b->serial; });
  impl.bodies.insert(at, std::move(owned));
  collider.body_ = &body;
  impl.stale = true;
}

// Either way the proxy goes at once, but only destruction purges the contacts. A disabled collider
// stays in them, so the next step finds the pair missing from its new list and can report the
// exit.
void PhysicsWorld::Unregister(Collider& collider, bool destroyed) {
  Impl& impl = *impl_;
  if (PhysicsBody* body = collider.body_) {
    impl.RemoveProxy(*body);
    collider.body_ = nullptr;
    // This frees the body, so the proxy pointing at it must already be gone.
    std::erase_if(impl.bodies, [body](const auto& b) { return b.get() == body; });
  }
  if (destroyed) {
    impl.Purge(collider);
    collider.world_ = nullptr;
  }
}

// The recompute waits for the next sync, so several edits in a row cost one. Without a body there
// is nothing to mark, as Register computes a fresh pose.
void PhysicsWorld::ShapeChanged(Collider& collider) {
  if (collider.body_) collider.body_->shapeDirty = true;
  impl_->stale = true;
}

void PhysicsWorld::RigidbodiesChanged() {
  // Each body remembers the epoch of its last lookup; a higher number makes the next sync ask
  // every collider for its rigid body again.
  ++impl_->rigidbodyEpoch;
  impl_->stale = true;
}

void PhysicsWorld::OnComponentReleased(Component& component) {
  if (GameObject::CastTo<Rigidbody>(&component)) {
    RigidbodiesChanged();
  } else if (auto* collider = dynamic_cast<Collider*>(&component)) {
    // A disabled collider has no body but may still be in the contacts, so a known world is reason
    // enough to purge it.
    if (collider->world_ == this || collider->body_) Unregister(*collider, true);
  }
}

void PhysicsWorld::OnObjectReleased(GameObject& object) {
  // Every component was released before this; a body left on the object would be a bug above.
  for (size_t i = 0; i < impl_->bodies.size();) {
    Collider* c = impl_->bodies[i]->collider;
    if (impl_->bodies[i]->object == &object) {
      // The erase shifts the next body into slot i, so the index stays where it is.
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
    const int layer = LayerOf(*body.object);
    if (layer != body.layer || c.IsTrigger() != body.trigger) {
      body.layer = layer;
      body.trigger = c.IsTrigger();
      rejoin = true;
    }
    // UpdatePose stands first in the condition so that it runs even for a rejoining body: Rejoin
    // takes its new bounds from body.world. Rejoin also replaces UpdateProxy, as it creates the
    // proxy anew.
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
  if (impl_->stale || t.frameCount != impl_->syncedFrame || t.physicsStepCount != impl_->syncedStep) SyncTransforms();
}

// ---------------------------------------------------------------------------------------------
// The physics step

namespace {

void Send(ContactEvent e, GameObject& to, Collider& other) {
  switch (e) {
    case ContactEvent::Enter: to.SendTriggerEnter(other); break;
    case ContactEvent::Stay: to.SendTriggerStay(other); break;
    case ContactEvent::Exit: to.SendTriggerExit(other); break;
  }
}

// Exit accepts a partner that has left the world but still exists, since a disabled collider is
// exactly what the other side must hear about. Enter and stay need both registered.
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
  impl.broadphase.calculateOverlappingPairs(impl.dispatcher);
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
      touching = glm::all(glm::lessThanEqual(a.tightLo, b.tightHi)) &&
                 glm::all(glm::lessThanEqual(b.tightLo, a.tightHi)) && physics_detail::ShapesOverlap(a.world, b.world);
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
    // Both rows are written, so PairAllowed can look up either order with one test: ignoring 3 and
    // 5 sets bit 5 of row 3 and bit 3 of row 5.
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
  if (layerA < 0 || layerA >= LayerMask::kLayerCount || layerB < 0 || layerB >= LayerMask::kLayerCount) return false;
  return (impl_->ignoredLayers[static_cast<size_t>(layerA)] & (1u << layerB)) != 0;
}

size_t PhysicsWorld::RegisteredCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::ContactCount() const { return impl_->contacts.size(); }
size_t PhysicsWorld::CandidatePairCount() const {
  return static_cast<size_t>(impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
}

// Pairs are stored by serial, not by argument order, so both orders are compared. The answer dates
// from the last step, less any colliders destroyed since.
bool PhysicsWorld::IsInContact(const Collider& a, const Collider& b) const {
  for (const Contact& k : impl_->contacts)
    if ((k.a == &a && k.b == &b) || (k.a == &b && k.b == &a)) return true;
  return false;
}

}  // namespace platform
