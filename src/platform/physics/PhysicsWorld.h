#pragma once
// The physics world: the engine service that tracks every registered collider, reports trigger
// contacts once per physics step, and answers ray casts and overlap queries. Installed once per
// engine (PhysicsWorld::Install); colliders find it through engine.GetService<PhysicsWorld>().
//
// Contacts. Two registered colliders (see Collider.h) are in contact while their shapes overlap
// (the exact box, sphere and capsule shapes; touching counts) and
//   - at least one of them is a trigger (two solid colliders never report),
//   - they sit on different objects and not under the same Rigidbody,
//   - contacts between their objects' layers are not ignored (IgnoreLayerCollision).
// No rigid body is needed on either side: a trigger and a collider moved by its transform alone
// report like any other pair.
//
// Each physics step, after every FixedUpdate and the routines waiting for the step, the world
// syncs every collider's transform, finds the pairs in contact and compares them with the last
// step's pairs. It then delivers, in this order:
//   1. exit  for each pair no longer in contact,
//   2. enter for each pair that was not in contact at the last step,
//   3. stay  for each pair in contact now, the entering ones included: a collider that is
//      inside for N steps gives exactly one enter, N stays and one exit.
// Within each group pairs go by the registration order of their colliders (the first
// registration of each collider counts, so disabling and enabling keeps a collider's place);
// for each pair the earlier-registered side is told first. A side is told through
// GameObject::SendTriggerEnter/Stay/Exit with the other collider, on the collider's own object
// and, when the collider's Rigidbody sits on another object (a parent), on that object too.
// Nothing is delivered while the collision library is running; handlers may move, enable,
// disable, activate, deactivate, add and destroy anything. Each call is checked just before it
// is made: enter and stay go out only while both colliders are still registered; exit goes out
// while the receiving collider is registered and the other one is not destroyed.
//
// Colliders going away while in contact:
//   - Disabled, or its object (or a parent) deactivated: the collider leaves the world at once
//     (queries no longer find it). At the next step its pairs end: the other side, if still
//     registered, gets exit with the departed collider (whose object and tag stay readable);
//     the departed side is told nothing. Re-enabled before that step while still overlapping:
//     nothing is reported, the pair simply goes on.
//   - Destroyed (RemoveComponent, its object destroyed, a scene load): its pairs end silently,
//     no exit to anyone, and no call is ever made into it or with it afterwards.
//
// Queries (Raycast, RaycastAll, OverlapSphere) test registered colliders on the layers of the
// mask; triggers only when asked. A ray that starts inside a shape does not hit that shape.
// Queries see the transforms of the last sync: the world syncs at every physics step and before
// the first query of each frame. A component that moves colliders and queries in the same frame
// calls SyncTransforms() in between.
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/runtime/Engine.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Rigidbody;

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* object = nullptr;    // the object the hit collider sits on (maybe a child)
  Rigidbody* rigidbody = nullptr;  // the collider's attached rigid body, or null
  glm::vec3 point{0.0f};           // world position of the hit
  glm::vec3 normal{0.0f};          // surface normal there, unit length, facing the ray
  float distance = 0.0f;           // [m] from the ray's origin
};

class PhysicsWorld final : public EngineSystem {
 public:
  static constexpr float kMaxRayDistance = 100000.0f;  // [m] longer rays are cut to this

  // Creates the world as an engine service and system. Installing twice returns the first.
  static PhysicsWorld& Install(Engine& engine);

  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Queries
  // What every query does first: the bodies brought up to date with their transforms (once a frame
  // and physics step, or after a change). For a caller that leaves out a query whose answer it does
  // not need, so that later queries find the world as they would have.
  void PrepareQueries() { SyncIfStale(); }
  // The first hit along the ray within maxDistance (infinity allowed). A zero direction hits
  // nothing; the direction need not be unit length.
  std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    LayerMask layerMask = LayerMask::DefaultRaycastLayers(), bool hitTriggers = false);
  // Every hit along the ray (one per collider), nearest first.
  std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     LayerMask layerMask = LayerMask::DefaultRaycastLayers(), bool hitTriggers = false);
  // The colliders whose shapes overlap the sphere, in registration order.
  std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, LayerMask layerMask = LayerMask::Everything(),
                                       bool hitTriggers = false);
  // Brings every collider's pose and shape up to date now.
  void SyncTransforms();

  // Layer collision matrix: ignored layer pairs never report contacts (both orders).
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // State, for tools and tests
  size_t RegisteredCount() const;
  size_t ContactCount() const;        // pairs in contact at the last step
  size_t CandidatePairCount() const;  // pairs whose (slightly grown) bounds overlap
  bool IsInContact(const Collider& a, const Collider& b) const;
  uint64_t StepCount() const { return stepCount_; }

  // EngineSystem
  void OnPhysicsStep(float fixedDeltaTime) override;
  void OnObjectReleased(GameObject& object) override;
  void OnComponentReleased(Component& component) override;

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Impl;

  explicit PhysicsWorld(Engine& engine);  // through Install: the world outlives every collider
  void Register(Collider& collider);
  void Unregister(Collider& collider, bool destroyed);
  void ShapeChanged(Collider& collider);
  void RigidbodiesChanged();
  void SyncIfStale();
  static bool UpdatePose(PhysicsBody& body);

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
  uint64_t stepCount_ = 0;
};

}  // namespace platform
