#include "platform/runtime/Engine.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <stdexcept>

namespace platform {
namespace {
// Also lets a physics step run when rounding leaves the accumulator just short: 0.0199995 counts
// as a full 0.02 step.
constexpr double kTimeEpsilon = 1e-6;  // float waits against double clocks
}

// ---------------------------------------------------------------------------------------------
// Main-thread queue

void MainThreadQueue::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  work_.push_back(std::move(work));
}

// Swapping the list out frees the lock before any work runs, so work may itself call Post without
// deadlock. What it posts lands in work_ and waits for the next Drain; the batch runs in posting
// order.
void MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(work_);
  }
  for (auto& w : batch) w();
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return work_.size();
}

// ---------------------------------------------------------------------------------------------
// Construction

Engine::Engine(uint64_t seed) : random_(seed) {
  slots_.reserve(64);
  activeSlots_.reserve(64);
}

// Tearing down is silent: no OnDisable/OnDestroy, since whatever the components report to may
// already be gone (the engine is usually the first thing a program creates).
Engine::~Engine() {
  // Set first, because CallDisable and ReleaseComponent read it to leave out the component hooks.
  tearingDown_ = true;
  // Coroutine frames go while the objects their locals may refer to still exist. A running slot is
  // skipped, since destroying a coroutine that is not suspended is undefined.
  for (auto& slot : slots_)
    if (slot->inUse && !slot->running) FreeSlot(*slot);
  // Roots are enough, as MarkDestroyed descends to the children.
  for (auto& o : objects_)
    if (o && !o->destroyed_ && !o->transform_.Parent()) Destroy(*o);
  // Systems still get their release calls during teardown, so a registered system must outlive
  // this point or have been taken out with RemoveSystem.
  FlushReleased();
  systems_.clear();
  services_.clear();
}

// ---------------------------------------------------------------------------------------------
// Objects and components

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name), nextObjectId_++);
  // The reference stays valid when objects_ grows, because the vector moves only the owning
  // pointers.
  GameObject& o = *owned;
  objects_.push_back(std::move(owned));
  if (parent) {
    o.transform_.SetParent(parent, false);
    // A child made under a kept object is kept as well, which covers children added after
    // KeepAcrossLoads walked the tree.
    o.kept_ = parent->Object().kept_;
  }
  return o;
}

GameObject& Engine::Instantiate(const ObjectTemplate& tpl, Transform* parent, std::string name) {
  GameObject& root = CreateObject(std::move(name), parent);
  root.SetActive(false);
  tpl(root);
  root.SetActive(true);
  return root;
}

GameObject& Engine::Instantiate(const std::string& templateName, Transform* parent) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) throw std::invalid_argument("unknown template '" + templateName + "'");
  return Instantiate(it->second, parent, templateName);
}

void Engine::RegisterTemplate(const std::string& name, ObjectTemplate tpl) { templates_[name] = std::move(tpl); }

void Engine::RegisterComponent(Component& c) {
  c.order_ = nextComponentOrder_++;
  components_.push_back(&c);
  QueueStart(c);
}

void Engine::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startCandidates_.push_back(&c);
}

void Engine::CallAwakeAndEnable(Component& c) {
  // A component waiting for its Start may have become ready.
  QueueStart(c);
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  if (c.enabled_ && !c.destroyed_ && !c.enabledCalled_ && c.object_->activeInHierarchy_) {
    c.enabledCalled_ = true;
    c.OnEnable();
  }
}

void Engine::CallDisable(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  if (!tearingDown_) c.OnDisable();
}

// The order matters: OnDisable runs while the component is not yet marked, then its routines stop,
// then destroyed_ is set so that a repeated release from OnDestroy returns at once. A component
// that never had Awake gets no OnDestroy. Its memory stays until FlushReleased.
void Engine::ReleaseComponent(Component& c) {
  if (c.destroyed_) return;
  CallDisable(c);
  StopRoutinesOf(&c);
  c.destroyed_ = true;
  if (c.awoken_ && !tearingDown_) c.OnDestroy();
  for (EngineSystem* s : systems_) s->OnComponentReleased(c);
  c.life_.reset();
  componentsDirty_ = true;
}

void Engine::Destroy(Component& component) { component.object_->RemoveComponent(component); }

void Engine::MarkDestroyed(GameObject& o) {
  if (o.destroyed_) return;
  const bool wasActive = o.activeInHierarchy_;
  o.destroyed_ = true;
  o.activeInHierarchy_ = false;
  for (auto& c : o.components_) {
    if (!c || c->destroyed_) continue;
    // An object that was already inactive gives no OnDisable on destruction; clearing the flag
    // makes CallDisable return early.
    if (!wasActive) c->enabledCalled_ = false;
    ReleaseComponent(*c);
  }
  o.life_.reset();
  // Copied, because hooks run during the recursion may change the parent's child list.
  std::vector<Transform*> children = o.transform_.Children();
  for (Transform* child : children) MarkDestroyed(child->Object());
}

void Engine::Destroy(GameObject& object) {
  MarkDestroyed(object);
  objectsDirty_ = true;
}

void Engine::KeepAcrossLoads(GameObject& object) {
  object.kept_ = true;
  for (Transform* child : object.transform_.Children()) KeepAcrossLoads(child->Object());
}

size_t Engine::ObjectCount() const {
  return static_cast<size_t>(
      std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return o && !o->destroyed_; }));
}

void Engine::EraseReleased() {
  const auto released = [](Component* c) { return c->destroyed_; };
  std::erase_if(components_, released);
  std::erase_if(startCandidates_, released);
  std::erase_if(fixedUpdateWalk_, released);
  std::erase_if(updateWalk_, released);
  std::erase_if(lateUpdateWalk_, released);
}

void Engine::FlushReleased() {
  if (objectsDirty_) {
    objectsDirty_ = false;
    for (auto& o : objects_) {
      if (!o || !o->destroyed_) continue;
      for (EngineSystem* s : systems_) s->OnObjectReleased(*o);
      Transform* parent = o->transform_.parent_;
      // Only a surviving parent needs its child list mended; a destroyed one goes in the same
      // flush.
      if (parent && !parent->Object().destroyed_) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &o->transform_), siblings.end());
      }
    }
    // Components of released objects leave the walk lists before their memory goes.
    EraseReleased();
    // The dying objects move out first, so objects_ holds only live entries by the time their
    // destructors run.
    std::vector<std::unique_ptr<GameObject>> dead;
    for (auto& o : objects_)
      if (o->destroyed_) dead.push_back(std::move(o));
    std::erase_if(objects_, [](const auto& o) { return !o; });
    releasedComponents_.clear();
    dead.clear();
    componentsDirty_ = false;
  }
  if (componentsDirty_) {
    componentsDirty_ = false;
    EraseReleased();
    for (auto& o : objects_) std::erase_if(o->components_, [](const auto& c) { return !c; });
    releasedComponents_.clear();
  }
}

// Of several matches the oldest wins, since objects_ stays in creation order.
GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::FindObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

// Finds inactive objects too, unlike the tag searches.
GameObject* Engine::FindByName(std::string_view name) const {
  for (const auto& o : objects_)
    if (o && !o->destroyed_ && o->name_ == name) return o.get();
  return nullptr;
}

GameObject* Engine::FindById(uint64_t id) const {
  for (const auto& o : objects_)
    if (o && !o->destroyed_ && o->id_ == id) return o.get();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scenes and systems

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

// The name is checked here, so a wrong one throws at the call and not at the end of the frame. A
// second request before the load replaces the first.
void Engine::LoadScene(const std::string& name) {
  if (!HasScene(name)) throw std::invalid_argument("unknown scene '" + name + "'");
  pendingScene_ = name;
}

void Engine::LoadSceneNow(const std::string& name) {
  assert(!inFrame_ && "LoadSceneNow inside a frame: use LoadScene");
  if (!HasScene(name)) throw std::invalid_argument("unknown scene '" + name + "'");
  DoSceneLoad(name);
}

void Engine::DoSceneLoad(std::string name) {
  // Cleared before the builder runs, so a LoadScene made by the builder survives and is carried
  // out at the end of a later frame.
  pendingScene_.clear();
  // Only roots are tested: a kept child under a root that is not kept goes with it, and a child
  // that is not kept stays with a kept root.
  for (auto& o : objects_)
    if (o && !o->destroyed_ && !o->kept_ && !o->transform_.Parent()) Destroy(*o);
  // Flushed before the builder runs, so the old scene's objects are gone when the new ones are
  // created.
  FlushReleased();
  activeScene_ = name;
  ++sceneLoads_;
  sceneStarting_ = true;
  scenes_.at(name)(*this);
  for (EngineSystem* s : systems_) s->OnSceneLoaded(name);
}

void Engine::AddSystem(EngineSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::SetPauseHold(PauseHold hold, bool held) {
  const bool was = IsPaused();
  const auto bit = static_cast<uint8_t>(hold);
  pauseHolds_ = held ? static_cast<uint8_t>(pauseHolds_ | bit) : static_cast<uint8_t>(pauseHolds_ & ~bit);
  const bool paused = IsPaused();
  if (paused == was) return;
  // The count is fixed up front, so components created by a handler are not told of this change.
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
  }
}

// Without a clock, UTC follows the frames' real steps: 10 s of realTime gives utcEpoch_ + 10.
double Engine::UtcNow() const { return utcClock_ ? utcClock_() : utcEpoch_ + time_.realTime; }

void Engine::RunStarts() {
  if (startCandidates_.empty()) return;
  // In creation order, as a walk over every waiting component would start them: those created before
  // this look that are ready when it reaches them, including those woken by an earlier one's Start.
  // Components created during these Start calls, and those woken behind the look, wait for the next.
  const auto later = [](const Component* a, const Component* b) { return a->order_ > b->order_; };
  std::vector<Component*>& heap = startBatch_;
  heap.clear();
  heap.swap(startCandidates_);
  std::make_heap(heap.begin(), heap.end(), later);
  const uint64_t createdBefore = nextComponentOrder_;
  std::vector<Component*>& started = startedBatch_;
  started.clear();
  size_t waitingNext = 0;  // startCandidates_ below this wait for the next look
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    Component* c = heap.back();
    heap.pop_back();
    c->startQueued_ = false;
    if (c->destroyed_ || c->started_) continue;
    if (!c->awoken_ || !c->enabled_ || !c->object_->activeInHierarchy_) continue;  // woken again later
    c->started_ = true;
    started.push_back(c);
    c->Start();
    // Woken by this Start: those ahead of the look join it; the rest wait for the next look.
    size_t kept = waitingNext;
    for (size_t i = waitingNext; i < startCandidates_.size(); ++i) {
      Component* w = startCandidates_[i];
      if (w->order_ > c->order_ && w->order_ < createdBefore) {
        heap.push_back(w);
        std::push_heap(heap.begin(), heap.end(), later);
      } else {
        startCandidates_[kept++] = w;
      }
    }
    startCandidates_.resize(kept);
    waitingNext = kept;
  }
  JoinWalks(started);
}

// Components start in no particular order (one may wait for its object's activation), so the started
// ones join their walks at their creation-order places. Starts run outside every walk, so no walk is
// under way while the lists grow. `started` is in creation order.
void Engine::JoinWalks(const std::vector<Component*>& started) {
  if (started.empty()) return;
  const auto join = [&](std::vector<Component*>& list, bool Component::*wants) {
    const auto before = [](const Component* a, const Component* b) { return a->order_ < b->order_; };
    const size_t old = list.size();
    for (Component* c : started)
      if (c->*wants) list.push_back(c);
    if (list.size() == old || old == 0 || !before(list.begin()[static_cast<std::ptrdiff_t>(old)], list[old - 1]))
      return;  // none joined, or all after the others (components new since the last look)
    std::vector<Component*>& merged = walkMerge_;
    merged.clear();
    merged.reserve(list.size());
    std::merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(old),
               list.begin() + static_cast<std::ptrdiff_t>(old), list.end(), std::back_inserter(merged), before);
    list.swap(merged);
  };
  join(fixedUpdateWalk_, &Component::wantsFixedUpdate_);
  join(updateWalk_, &Component::wantsUpdate_);
  join(lateUpdateWalk_, &Component::wantsLateUpdate_);
}

// One walk of a hook over its list. A component whose hook turns out to be the default leaves the list
// after the walk; released ones leave at the end of the frame (the walk skips them until then).
template <bool Component::*Wants, void (Component::*Hook)()>
void Engine::Walk(std::vector<Component*>& list) {
  bool dropped = false;
  const size_t n = list.size();
  // The components lie all over memory: asking for the ones a few places ahead (and for their objects,
  // whose activity is looked at) lets their memory come while the hooks before them run.
  // A short list stays in the cache from frame to frame and is walked without.
  constexpr size_t kAhead = 4;
  const size_t ahead = n >= 256 ? n : 0;
  for (size_t i = 0; i < n; ++i) {
    if (i + 2 * kAhead < ahead) __builtin_prefetch(list[i + 2 * kAhead]);
    if (i + kAhead < ahead) __builtin_prefetch(list[i + kAhead]->object_);
    Component* c = list[i];
    if (!(c->*Wants)) {
      dropped = true;
      continue;
    }
    if (c->destroyed_ || !c->enabled_ || !c->object_->activeInHierarchy_) continue;
    (c->*Hook)();
    if (!(c->*Wants)) dropped = true;
  }
  if (dropped) std::erase_if(list, [](const Component* c) { return !(c->*Wants); });
}

void Engine::PhysicsStep() {
  ++time_.physicsStepCount;
  time_.fixedTime += Time::kFixedDeltaTime;
  // For the length of the step, time and deltaTime show the physics clock, so a WaitSeconds begun
  // here counts from fixedTime. The frame's values are put back at the end.
  const double frameTime = time_.time;
  const float frameDelta = time_.deltaTime;
  time_.inPhysicsStep = true;
  time_.time = time_.fixedTime;
  time_.deltaTime = static_cast<float>(Time::kFixedDeltaTime);

  Walk<&Component::wantsFixedUpdate_, &Component::FixedUpdate>(fixedUpdateWalk_);
  ResumeRoutines(WaitKind::PhysicsStep);
  for (EngineSystem* s : systems_) s->OnPhysicsStep(static_cast<float>(Time::kFixedDeltaTime));

  time_.inPhysicsStep = false;
  time_.time = frameTime;
  time_.deltaTime = frameDelta;
}

// Routines are not resumed here, yet realTime moves on: a WaitRealSeconds of 2 s that spans a 5 s
// pause is due in the first frame after it.
void Engine::PausedFrame(double realDeltaSeconds) {
  inFrame_ = true;
  const double real = std::max(0.0, realDeltaSeconds);
  ++time_.frameCount;  // a frame all the same: recordings and frame budgets count it
  time_.unscaledDeltaTime = static_cast<float>(real);
  time_.realTime += real;
  time_.deltaTime = 0.0f;
  mainQueue_.Drain();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnPausedFrame(time_.unscaledDeltaTime);
  FlushReleased();
  inFrame_ = false;
}

void Engine::Frame(double realDeltaSeconds) {
  // Read once per frame: a pause taken later in the frame lets the rest of it run and holds from
  // the next call.
  if (IsPaused()) {
    PausedFrame(realDeltaSeconds);
    return;
  }
  inFrame_ = true;
  const double real = std::max(0.0, realDeltaSeconds);
  // The cap applies before scaling, so with a timeScale of 2 the game step can reach twice
  // maximumDeltaTime. unscaledDeltaTime and realTime keep the uncapped step.
  const double clamped = std::min(real, static_cast<double>(time_.maximumDeltaTime));
  ++time_.frameCount;
  time_.unscaledDeltaTime = static_cast<float>(real);
  time_.realTime += real;
  time_.deltaTime = static_cast<float>(clamped * time_.timeScale);
  time_.time += time_.deltaTime;

  mainQueue_.Drain();
  RunStarts();
  sceneStarting_ = false;
  // By index: a handler run from here may install another system.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnFrameBegin(time_.deltaTime);

  // The remainder carries over: starting from 0, a step of 0.05 runs two physics steps and leaves
  // 0.01 for the next frame.
  physicsAccumulator_ += time_.deltaTime;
  while (physicsAccumulator_ >= Time::kFixedDeltaTime - kTimeEpsilon) {
    physicsAccumulator_ -= Time::kFixedDeltaTime;
    PhysicsStep();
  }
  // A step taken within the tolerance leaves a tiny negative rest, dropped here.
  if (physicsAccumulator_ < 0.0) physicsAccumulator_ = 0.0;

  Walk<&Component::wantsUpdate_, &Component::Update>(updateWalk_);

  ResumeRoutines(WaitKind::Frame);
  tweens_.Update(time_.deltaTime, time_.unscaledDeltaTime);
  for (EngineSystem* s : systems_) s->OnFrameUpdate(time_.deltaTime);

  Walk<&Component::wantsLateUpdate_, &Component::LateUpdate>(lateUpdateWalk_);
  for (EngineSystem* s : systems_) s->OnLateFrame(time_.deltaTime);

  FlushReleased();
  inFrame_ = false;
  // Runs after inFrame_ is cleared and the frame's own flush is done, so no walk is under way when
  // the objects go.
  if (!pendingScene_.empty()) DoSceneLoad(std::string(pendingScene_));
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle Engine::StartRoutine(Routine routine, Component* owner) {
  // Release hands the coroutine over, so from here each path must either destroy it or store it in
  // a slot.
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (owner && (owner->destroyed_ || !owner->object_->activeInHierarchy_)) {
    h.destroy();  // like a routine started on an inactive object: it never runs
    return {};
  }
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(std::make_unique<RoutineSlot>());
  }
  RoutineSlot& slot = *slots_[index];
  // The generation outlives the reset, so handles to the slot's earlier routines stay stale.
  const uint32_t generation = slot.generation;
  slot = RoutineSlot{};
  slot.generation = generation;
  slot.engine = this;
  slot.owner = owner;
  slot.root = h;
  slot.leaf = h;
  slot.inUse = true;
  // The promise keeps a raw pointer to the slot, which holds because slots_ stores each slot on
  // the heap.
  h.promise().slot = &slot;
  activeSlots_.push_back(index);
  // Built before Resume, which runs the routine up to its first wait. If it ends there, the slot's
  // generation moves on and the returned handle is already stale. An exception thrown that early
  // leaves through StartRoutine.
  const RoutineHandle handle{index, generation};
  Resume(slot);
  return handle;
}

void Engine::Resume(RoutineSlot& slot) {
  // While this is set, StopRoutine only leaves a request, because the frame being executed cannot
  // be destroyed; the request is honoured once resume() returns.
  slot.running = true;
  slot.wait = WaitKind::None;
  slot.leaf.resume();
  slot.running = false;
  if (slot.done || slot.stopRequested) {
    // Copied because FreeSlot clears it; the slot is released before the exception travels on.
    std::exception_ptr error = slot.error;
    FreeSlot(slot);
    if (error) std::rethrow_exception(error);
  }
}

void Engine::FreeSlot(RoutineSlot& slot) {
  if (!slot.inUse) return;
  // Destroys the chain from the innermost child to the root. The parent is read first, as the
  // promise lives inside the frame being destroyed. After a normal end leaf is empty and nothing
  // is left to do.
  for (Routine::Handle h = slot.leaf; h;) {
    Routine::Handle parent = h.promise().parent;
    h.destroy();
    h = parent;
  }
  slot.root = {};
  slot.leaf = {};
  slot.owner = nullptr;
  slot.error = nullptr;
  slot.inUse = false;
  // The index goes back to freeSlots_ only in the sweep of ResumeRoutines, so activeSlots_ never
  // holds it twice and loops over that list are not disturbed.
  slot.releasePending = true;
  // Invalidates old handles: after {3, 7} is freed, slot 3 has generation 8 and StopRoutine
  // ignores the old handle.
  ++slot.generation;
}

void Engine::StopRoutine(RoutineHandle handle) {
  if (!handle.Valid() || handle.index >= slots_.size()) return;
  RoutineSlot& slot = *slots_[handle.index];
  if (!slot.inUse || slot.generation != handle.generation) return;
  if (slot.running) {
    slot.stopRequested = true;
  } else {
    FreeSlot(slot);
  }
}

// A null owner matches the routines started without one.
void Engine::StopRoutinesOf(const Component* owner) {
  for (uint32_t index : activeSlots_) {
    RoutineSlot& slot = *slots_[index];
    if (slot.inUse && slot.owner == owner) StopRoutine({index, slot.generation});
  }
}

// A routine asked to stop counts as not running, even while it is still on its way to the next
// suspension.
bool Engine::IsRoutineRunning(RoutineHandle handle) const {
  if (!handle.Valid() || handle.index >= slots_.size()) return false;
  const RoutineSlot& slot = *slots_[handle.index];
  return slot.inUse && slot.generation == handle.generation && !slot.stopRequested;
}

size_t Engine::RoutineCount() const {
  return static_cast<size_t>(std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s->inUse; }));
}

void Engine::ResumeRoutines(WaitKind kind) {
  // Resumed routines may start others and grow activeSlots_, hence the index and the fixed count;
  // new ones wait for a later sweep.
  const size_t n = activeSlots_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineSlot& slot = *slots_[activeSlots_[i]];
    if (!slot.inUse || slot.running) continue;
    bool due = false;
    if (kind == WaitKind::PhysicsStep) {
      // A wait begun during step 5 stores 5 and is due in step 6, not again in the same step.
      due = slot.wait == WaitKind::PhysicsStep && time_.physicsStepCount > slot.suspendStep;
    } else {
      // Every wait lasts into a later frame, so a WaitSeconds of 0 begun in frame 10 resumes in
      // frame 11 at the earliest, and a loop of zero waits cannot hold up a frame.
      const bool laterFrame = time_.frameCount > slot.suspendFrame;
      switch (slot.wait) {
        case WaitKind::GameTime: due = laterFrame && time_.time + kTimeEpsilon >= slot.wakeTime; break;
        case WaitKind::RealTime: due = laterFrame && time_.realTime + kTimeEpsilon >= slot.wakeTime; break;
        case WaitKind::Frame: due = laterFrame; break;
        default: break;
      }
    }
    if (due) Resume(slot);
  }
  // Slots freed since the last sweep go back to the free list.
  std::erase_if(activeSlots_, [&](uint32_t index) {
    RoutineSlot& slot = *slots_[index];
    if (slot.inUse || !slot.releasePending) return false;
    slot.releasePending = false;
    freeSlots_.push_back(index);
    return true;
  });
}

// Awaiters ------------------------------------------------------------------------------------

co::Transfer Routine::promise_type::FinalAwaiter::await_suspend(co::coroutine_handle<promise_type> h) noexcept {
  RoutineSlot* slot = h.promise().slot;
  Handle parent = h.promise().parent;
  std::exception_ptr error = h.promise().error;
  h.destroy();
  if (!slot) return co::TransferToNone();
  if (error) {
    slot->error = error;
    slot->leaf = parent;  // the parents are destroyed when the slot is freed
    if (!parent) slot->root = {};
    slot->done = true;
    return co::TransferToNone();
  }
  if (parent) {
    slot->leaf = parent;
    return co::TransferTo(parent);
  }
  slot->leaf = {};
  slot->root = {};
  slot->done = true;
  return co::TransferToNone();
}

co::Transfer Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  RoutineSlot* slot = parent.promise().slot;
  // The links are set before the transfer, since the child starts running in it. With leaf on the
  // child, resuming the slot goes straight to the innermost routine.
  child.promise().slot = slot;
  child.promise().parent = parent;
  if (slot) {
    slot->leaf = child;
    slot->wait = WaitKind::Child;
  }
  return co::TransferTo(child);
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  RoutineSlot* slot = h.promise().slot;
  if (!slot) return;
  const Time& t = slot->engine->time_;
  slot->wait = WaitKind::GameTime;
  // From time 10.0, a wait of 0.5 gives 10.5; through the tolerance a clock of 10.4999995 is
  // enough.
  slot->wakeTime = t.time + static_cast<double>(seconds);
  slot->suspendFrame = t.frameCount;
}

// Measured on realTime, so timeScale neither stretches nor shortens it.
void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
  RoutineSlot* slot = h.promise().slot;
  if (!slot) return;
  const Time& t = slot->engine->time_;
  slot->wait = WaitKind::RealTime;
  slot->wakeTime = t.realTime + static_cast<double>(seconds);
  slot->suspendFrame = t.frameCount;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  RoutineSlot* slot = h.promise().slot;
  if (!slot) return;
  slot->wait = WaitKind::Frame;
  slot->suspendFrame = slot->engine->time_.frameCount;
}

void NextPhysicsStep::await_suspend(Routine::Handle h) const noexcept {
  RoutineSlot* slot = h.promise().slot;
  if (!slot) return;
  slot->wait = WaitKind::PhysicsStep;
  slot->suspendStep = slot->engine->time_.physicsStepCount;
}

}  // namespace platform
