#pragma once
// Component: the unit of game behaviour. Lifecycle hooks are virtual and opt-in; a component that
// does not override Update, LateUpdate or FixedUpdate is dropped from that walk after its first
// visit and costs nothing more (nor does one that has not started). The frame order is documented
// in Engine.h.
#include "platform/runtime/Routine.h"

#include <cstdint>
#include <memory>

namespace platform {

class Engine;
class GameObject;
class Transform;
class Collider;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& Object() const { return *object_; }
  Transform& GetTransform() const;
  Engine& GetEngine() const { return *engine_; }

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return destroyed_; }

  // Routines
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);  // resets the handle
  void StopAllRoutines();

  // Expires when the component is destroyed or removed: pass it as an event guard or tween link.
  std::weak_ptr<const void> LifeToken() const { return life_; }

 protected:
  // Created: when the component comes into being on an active object, or when its object is
  // first activated. Called once.
  virtual void Awake() {}
  virtual void OnEnable() {}
  // First frame: once, at the start of the frame after the component was created, before its
  // first Update. Deferred while the object is inactive or the component disabled.
  virtual void Start() {}
  virtual void Update() { wantsUpdate_ = false; }
  virtual void LateUpdate() { wantsLateUpdate_ = false; }
  virtual void FixedUpdate() { wantsFixedUpdate_ = false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Trigger contacts, delivered by the physics layer with the other collider.
  virtual void OnTriggerEnter(Collider& /*other*/) { wantsTriggerEnter_ = false; }
  virtual void OnTriggerStay(Collider& /*other*/) { wantsTriggerStay_ = false; }
  virtual void OnTriggerExit(Collider& /*other*/) { wantsTriggerExit_ = false; }
  // The application lost (true) or regained (false) focus.
  virtual void OnApplicationPause(bool /*paused*/) {}

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* object_ = nullptr;
  Engine* engine_ = nullptr;
  std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable raised and no OnDisable since
  bool destroyed_ = false;
  bool wantsUpdate_ = true;
  bool wantsLateUpdate_ = true;
  bool wantsFixedUpdate_ = true;
  bool wantsTriggerEnter_ = true;
  bool wantsTriggerStay_ = true;
  bool wantsTriggerExit_ = true;
  bool startQueued_ = false;  // among the engine's start candidates
  uint64_t order_ = 0;        // creation order, for the engine's per-hook walk lists
};

}  // namespace platform
