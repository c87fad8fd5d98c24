#pragma once
// The engine: objects, scenes, the frame loop, clocks, routines, tweens, random, services.
//
// One frame (Engine::Frame), in this order:
//   1. clocks advance (game time by deltaTime = real step * timeScale, clamped to maximumDeltaTime)
//   2. the main-thread queue is drained (results posted by worker threads)
//   3. Start for every component created before this frame began (a component added during a
//      frame gets Start in the next frame), then systems' OnFrameBegin (the UI routes the
//      frame's pointer events and keys to its widgets, so button handlers and the joystick's
//      axes are settled before any physics step or Update of the frame)
//   4. physics steps due, 0..n of 0.02 s of game time; each step: FixedUpdate on every component,
//      routines waiting for the step, then systems' OnPhysicsStep (collision sync, overlap
//      detection and trigger enter/stay/leave)
//   5. Update on every component
//   6. routines due (game-time, real-time and next-frame waits), then tweens
//   7. systems' OnFrameUpdate (navigation agents advance)
//   8. LateUpdate on every component
//   9. systems' OnLateFrame (cameras, listener, indicators)
//  10. end of frame: destroyed objects and components are released; a requested scene load
//      happens (every object not kept is destroyed, then the scene's builder runs)
// While the application is paused (any pause hold: the host lost focus, a full-screen ad covers the
// game) a frame only counts itself (frameCount), advances real time (unscaledDeltaTime, realTime), drains the main-thread queue and
// calls systems' OnPausedFrame: no Start, physics, Update, routine, tween or late-frame call, no game
// time, and a scene load requested meanwhile waits for the first frame after the pause.
// Drawing is done by the window host after Frame returns. Walks visit components in creation
// order; components created during a walk are first visited in the next walk of that kind.
// No object is deleted while a walk is under way: Destroy only marks, the release is step 10.
// Each of the three walks keeps its own list: the started components that have the hook (a
// component joins when its Start runs and leaves when its first call finds the default hook, or
// at its release), so a frame touches only those. Whether one is enabled and its object active is
// looked at as the walk reaches it, as before.
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/Tween.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

// A part of the engine that runs at fixed points of the frame (physics, navigation, audio...).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnFrameBegin(float /*deltaTime*/) {}
  virtual void OnPhysicsStep(float /*fixedDeltaTime*/) {}
  virtual void OnFrameUpdate(float /*deltaTime*/) {}
  virtual void OnLateFrame(float /*deltaTime*/) {}
  // Called for each object as it is released (end of frame), before its memory goes.
  virtual void OnObjectReleased(GameObject& /*object*/) {}
  // A component was removed or destroyed (it still exists during the call).
  virtual void OnComponentReleased(Component& /*component*/) {}
  virtual void OnSceneLoaded(const std::string& /*name*/) {}
  // The frame of a paused application (see the top of this file); realDeltaTime is unscaled.
  virtual void OnPausedFrame(float /*realDeltaTime*/) {}
};

// Why the application is paused; several may hold at once, and it resumes when the last lets go.
enum class PauseHold : uint8_t {
  Host = 1 << 0,          // the window lost focus (what SetPaused holds)
  FullScreenAd = 1 << 1,  // an advertisement covers the screen
};

// Builds an object tree under a fresh root (the root is inactive while it is built, so
// every component's Awake sees its siblings).
using ObjectTemplate = std::function<void(GameObject& root)>;
using SceneBuilder = std::function<void(Engine& engine)>;

// Work posted from other threads, run on the main thread at the start of the next frame.
class MainThreadQueue {
 public:
  void Post(std::function<void()> work);
  void Drain();
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> work_;
};

class Engine {
 public:
  explicit Engine(uint64_t seed = 1);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Frame loop
  void Frame(double realDeltaSeconds);
  // Pausing raises OnApplicationPause(true) on active components when the first hold is taken, and
  // OnApplicationPause(false) when the last one is let go.
  void SetPaused(bool paused) { SetPauseHold(PauseHold::Host, paused); }
  void SetPauseHold(PauseHold hold, bool held);
  bool IsPaused() const { return pauseHolds_ != 0; }
  bool IsPauseHeld(PauseHold hold) const { return (pauseHolds_ & static_cast<uint8_t>(hold)) != 0; }
  // Paused, and by this hold alone.
  bool IsPausedOnlyBy(PauseHold hold) const { return pauseHolds_ == static_cast<uint8_t>(hold); }
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // Clocks
  const Time& GetTime() const { return time_; }
  Time& MutableTime() { return time_; }
  void SetTimeScale(float scale) { time_.timeScale = scale < 0.0f ? 0.0f : scale; }
  void SetTargetFrameRate(int fps) { time_.targetFrameRate = fps; }
  double UtcNow() const;
  void SetUtcClock(UtcClock clock) { utcClock_ = std::move(clock); }
  void SetUtcEpoch(double epochSeconds) { utcEpoch_ = epochSeconds; }

  // Whether a host draws the frames (the window does; headless runs do not). Display-only work, such as
  // reshaping meshes that only show something, may skip itself when nothing draws.
  bool IsDrawing() const { return drawing_; }
  void SetDrawing(bool drawing) { drawing_ = drawing; }

  // Developer mode: the game runs as if inside the authoring editor (--dev).
  bool IsDeveloperMode() const { return developerMode_; }
  void SetDeveloperMode(bool on) { developerMode_ = on; }

  Random& GetRandom() { return random_; }
  Input& GetInput() { return input_; }
  TweenManager& Tweens() { return tweens_; }
  MainThreadQueue& GetMainThreadQueue() { return mainQueue_; }

  // Objects
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  GameObject& Instantiate(const ObjectTemplate& tpl, Transform* parent = nullptr, std::string name = "Object");
  GameObject& Instantiate(const std::string& templateName, Transform* parent = nullptr);
  void RegisterTemplate(const std::string& name, ObjectTemplate tpl);
  bool HasTemplate(const std::string& name) const { return templates_.count(name) > 0; }
  void Destroy(GameObject& object);  // the object and its children, released at the end of frame
  void Destroy(Component& component);
  void KeepAcrossLoads(GameObject& object);  // a root object survives scene loads
  size_t ObjectCount() const;

  // Scene-wide searches (creation order; active objects only unless includeInactive)
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
      if (!o || o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
      for (const auto& c : o->components_)
        if (c && !c->destroyed_)
          if (auto* t = GameObject::CastTo<T>(c.get())) out.push_back(t);
    }
    return out;
  }
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (!o || o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
      for (const auto& c : o->components_)
        if (c && !c->destroyed_)
          if (auto* t = GameObject::CastTo<T>(c.get())) return t;
    }
    return nullptr;
  }
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
  GameObject* FindByName(std::string_view name) const;
  GameObject* FindById(uint64_t id) const;

  // Scenes
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return scenes_.count(name) > 0; }
  void LoadScene(const std::string& name);     // at the end of the current frame
  void LoadSceneNow(const std::string& name);  // only outside a frame
  const std::string& ActiveScene() const { return activeScene_; }
  uint64_t SceneLoadCount() const { return sceneLoads_; }
  // From a scene load until the end of the next frame that is not paused, when its components have had
  // their Start: the scene's objects stand as built, nothing set up yet (empty labels, no level), so a
  // host keeps showing its last picture rather than drawing it.
  bool IsSceneStarting() const { return sceneStarting_; }

  // Systems and services
  void AddSystem(EngineSystem* system);  // not owned
  void RemoveSystem(EngineSystem* system);
  template <typename T>
  T& AddService(std::unique_ptr<T> service) {
    T& ref = *service;
    services_[std::type_index(typeid(T))] = std::shared_ptr<void>(std::move(service));
    return ref;
  }
  // `service` (already a service) is found as its Interface too; that entry only points at it.
  template <typename Interface, typename T>
  Interface& AddServiceAs(T& service) {
    Interface& as = service;
    services_[std::type_index(typeid(Interface))] = std::shared_ptr<void>(std::shared_ptr<void>(), &as);
    return as;
  }
  // Removes the entry of T when it is `service` (a component that served while it lived takes itself
  // out as it goes; a newer one put in its place stays).
  template <typename T>
  void RemoveService(const T& service) {
    auto it = services_.find(std::type_index(typeid(T)));
    if (it != services_.end() && it->second.get() == static_cast<const void*>(&service)) services_.erase(it);
  }
  template <typename T>
  T* GetService() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Routines (usually through Component::StartRoutine)
  RoutineHandle StartRoutine(Routine routine, Component* owner = nullptr);
  void StopRoutine(RoutineHandle handle);
  void StopRoutinesOf(const Component* owner);
  bool IsRoutineRunning(RoutineHandle handle) const;
  size_t RoutineCount() const;

 private:
  friend class GameObject;
  friend class Component;
  friend struct WaitSeconds;
  friend struct WaitRealSeconds;
  friend struct NextFrame;
  friend struct NextPhysicsStep;

  void RegisterComponent(Component& c);
  void CallAwakeAndEnable(Component& c);
  void CallDisable(Component& c);
  void ReleaseComponent(Component& c);  // OnDisable/OnDestroy, routines stopped, marked destroyed
  void MarkDestroyed(GameObject& o);
  void QueueStart(Component& c);
  void RunStarts();
  void JoinWalks(const std::vector<Component*>& started);
  template <bool Component::*Wants, void (Component::*Hook)()>
  void Walk(std::vector<Component*>& list);
  void PhysicsStep();
  void ResumeRoutines(WaitKind kind);
  void Resume(RoutineSlot& slot);
  void FreeSlot(RoutineSlot& slot);
  void EraseReleased();  // released components leave every list
  void FlushReleased();
  void DoSceneLoad(std::string name);
  void PausedFrame(double realDeltaSeconds);

  Time time_;
  double physicsAccumulator_ = 0.0;
  UtcClock utcClock_;
  double utcEpoch_ = 1798761600.0;  // 2027-01-01T00:00:00Z, the headless runs' fixed epoch
  uint8_t pauseHolds_ = 0;          // PauseHold bits
  bool quitRequested_ = false;
  bool developerMode_ = false;
  bool drawing_ = true;
  bool inFrame_ = false;
  bool tearingDown_ = false;

  Random random_;
  Input input_;
  TweenManager tweens_;
  MainThreadQueue mainQueue_;

  uint64_t nextObjectId_ = 1;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // creation order; null once released
  // Components that may be ready for their Start: added or woken (CallAwakeAndEnable) since the last
  // look and not started. One waiting (inactive object, disabled) leaves the list at the next look and
  // comes back when it is woken: only waking makes a component ready, so a look at these alone finds
  // every component a look at all the waiting ones would.
  std::vector<Component*> startCandidates_;
  std::vector<Component*> startBatch_;    // scratch of RunStarts: the candidates of this look, a heap
  std::vector<Component*> startedBatch_;  // scratch of RunStarts: started, to join the walks
  std::vector<Component*> walkMerge_;     // scratch of JoinWalks
  uint64_t nextComponentOrder_ = 0;
  // Started components with the hook, in creation order (see the top of this file).
  std::vector<Component*> fixedUpdateWalk_;
  std::vector<Component*> updateWalk_;
  std::vector<Component*> lateUpdateWalk_;
  std::vector<std::unique_ptr<Component>> releasedComponents_;
  bool objectsDirty_ = false;
  bool componentsDirty_ = false;

  std::map<std::string, SceneBuilder> scenes_;
  std::map<std::string, ObjectTemplate> templates_;
  std::string activeScene_;
  std::string pendingScene_;
  uint64_t sceneLoads_ = 0;
  bool sceneStarting_ = false;

  std::vector<EngineSystem*> systems_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;

  std::vector<std::unique_ptr<RoutineSlot>> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> activeSlots_;
};

}  // namespace platform
