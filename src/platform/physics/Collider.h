#pragma once
// Colliders: the shapes through which an object takes part in trigger contacts and is found by
// ray casts and overlap queries. A collider sits on an object and follows the object's world
// position, rotation and (lossy) scale; `center` is an offset in the object's local frame.
//
// A collider takes part while it is enabled and its object is active in the hierarchy (it is
// "registered" with the engine's PhysicsWorld then). Without a PhysicsWorld service on the
// engine a collider is inert. The contact rules (which pairs report, when enter/stay/exit are
// delivered, what happens on disable, deactivation and destruction) are in PhysicsWorld.h.
//
// Shape changes (size, radius, height, centre) and transform moves reach the physics world at
// the next physics step; a trigger flag change too.
#include "platform/runtime/Component.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace platform {

class PhysicsWorld;
class Rigidbody;
struct PhysicsBody;

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
 public:
  ~Collider() override;

  ColliderShape Shape() const { return shape_; }

  // A trigger reports contacts and is ignored by ray casts and overlap queries unless they ask
  // for triggers; a solid collider (not a trigger) reports contacts only with triggers.
  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);

  // Offset of the shape's centre in the object's local frame.
  glm::vec3 Center() const { return center_; }
  void SetCenter(glm::vec3 localCenter);

  // The first Rigidbody on this object or one of its parents (nearest first), or null.
  Rigidbody* GetAttachedRigidbody() const;

  // Taking part in contacts and queries right now (enabled, object active, a world present).
  bool IsRegistered() const { return body_ != nullptr; }

 protected:
  explicit Collider(ColliderShape shape) : shape_(shape) {}

  // Registration follows the component's life cycle. These are final: a subclass that needs the
  // hooks would break the registration by forgetting to chain up.
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

  void NotifyShapeChanged();

  // Shape parameters in local units (before the object's scale); each subclass uses its own.
  glm::vec3 size_{1.0f};  // box: full edge lengths
  float radius_ = 0.5f;   // sphere, capsule
  float height_ = 2.0f;   // capsule: total height along local Y, caps included

 private:
  friend class PhysicsWorld;

  const ColliderShape shape_;
  bool isTrigger_ = false;
  glm::vec3 center_{0.0f};
  PhysicsWorld* world_ = nullptr;  // the world it registered with (kept while it exists)
  PhysicsBody* body_ = nullptr;    // owned by the world; non-null while registered
  uint64_t serial_ = 0;            // registration order, given at the first registration
};

// A box, `size` the full edge lengths along the local axes.
class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  explicit BoxCollider(glm::vec3 size, bool trigger = false);

  glm::vec3 Size() const { return size_; }
  void SetSize(glm::vec3 size);  // each edge >= 0 (negative values are taken as 0)
};

// A sphere. Under a non-uniform scale the radius is scaled by the largest axis.
class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  explicit SphereCollider(float radius, bool trigger = false);

  float Radius() const { return radius_; }
  void SetRadius(float radius);  // [m] >= 0; takes effect at the next physics step
};

// A capsule along the local Y axis. `height` is the total height including both caps; a height
// below twice the radius gives a sphere. The radius is scaled by the larger of the X and Z
// scales, the height by the Y scale.
class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() : Collider(ColliderShape::Capsule) {}
  CapsuleCollider(float radius, float height, bool trigger = false);

  float Radius() const { return radius_; }
  float Height() const { return height_; }
  void SetRadius(float radius);  // [m] >= 0
  void SetHeight(float height);  // [m] >= 0
};

}  // namespace platform
