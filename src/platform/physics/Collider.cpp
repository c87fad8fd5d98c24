/*
 * Ties each collider to the physics world through its component life cycle, and clamps shape
 * dimensions to zero or more before they are stored. Enabling registers and disabling or
 * destruction unregisters, while the setters change a field and then notify the world, which hears
 * of it only while the collider holds a body.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"

#include <algorithm>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Collider

Collider::~Collider() {
  // Normally the world has let go already (OnDestroy or the engine's release hook).
  if (world_) world_->Unregister(*this, true);
}

// Sends no notification, unlike the shape setters. Ray casts and overlap queries read the flag
// from the collider itself.
void Collider::SetTrigger(bool trigger) { isTrigger_ = trigger; }

void Collider::SetCenter(glm::vec3 localCenter) {
  center_ = localCenter;
  NotifyShapeChanged();
}

Rigidbody* Collider::GetAttachedRigidbody() const {
  // The destroyed check comes first, so Object() is not used on a collider that has already been
  // destroyed.
  return IsDestroyed() ? nullptr : Object().GetComponentInParent<Rigidbody>();
}

void Collider::OnEnable() {
  // The world is looked up until one is found and then kept; a collider enabled without a world
  // tries again at its next enable.
  if (!world_) world_ = GetEngine().GetService<PhysicsWorld>();
  if (world_) world_->Register(*this);
}

void Collider::OnDisable() {
  // Passes false where OnDestroy and the destructor pass true, since a disabled collider may be
  // enabled again.
  if (world_) world_->Unregister(*this, false);
}

void Collider::OnDestroy() {
  if (world_) world_->Unregister(*this, true);
}

void Collider::NotifyShapeChanged() {
  if (world_ && body_) world_->ShapeChanged(*this);
}

// ---------------------------------------------------------------------------------------------
// Shapes

BoxCollider::BoxCollider(glm::vec3 size, bool trigger) : Collider(ColliderShape::Box) {
  // Clamps each edge by itself: (2, -1, 3) is stored as (2, 0, 3).
  size_ = glm::max(size, glm::vec3(0.0f));
  SetTrigger(trigger);
}

void BoxCollider::SetSize(glm::vec3 size) {
  size_ = glm::max(size, glm::vec3(0.0f));
  NotifyShapeChanged();
}

SphereCollider::SphereCollider(float radius, bool trigger) : Collider(ColliderShape::Sphere) {
  radius_ = std::max(radius, 0.0f);
  SetTrigger(trigger);
}

void SphereCollider::SetRadius(float radius) {
  radius_ = std::max(radius, 0.0f);
  NotifyShapeChanged();
}

CapsuleCollider::CapsuleCollider(float radius, float height, bool trigger) : Collider(ColliderShape::Capsule) {
  radius_ = std::max(radius, 0.0f);
  // Height is not raised to fit the radius; the two are stored independently.
  height_ = std::max(height, 0.0f);
  SetTrigger(trigger);
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = std::max(radius, 0.0f);
  NotifyShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = std::max(height, 0.0f);
  NotifyShapeChanged();
}

// ---------------------------------------------------------------------------------------------
// Rigidbody

void Rigidbody::Awake() {
  // A new Rigidbody can change what GetAttachedRigidbody finds for colliders on this object and
  // below it.
  if (PhysicsWorld* world = GetEngine().GetService<PhysicsWorld>()) world->RigidbodiesChanged();
}

}  // namespace platform
