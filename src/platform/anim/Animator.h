#pragma once
// Animator: the animation controller of one model. It holds named float, bool and trigger
// parameters (set by game code, read by the renderer and by tests) and plays clips of a small state
// machine whose transitions follow those parameters. Clips carry animation events: at a normalised
// time the clip calls a named operation on a component of the same object.
//
//   auto& animator = model.AddComponent<platform::Animator>();
//   animator.SetController(platform::AnimatorController::FromJson(content.Load("anim/character.json")));
//   animator.AddEventHandler("Footstep", [this](const platform::AnimationEventArgs&) { ... }, LifeToken());
//   animator.SetFloat("Speed", 3.0f);   // the next Update moves Idle -> Run
//
// Rules:
// - Parameters need no declaration: setting one creates it; reading one never set gives 0 / false.
// - A trigger stays set until a transition that tests it is taken (which consumes it), ResetTrigger
//   or ConsumeTrigger clears it. Without a controller, triggers wait for ConsumeTrigger.
// - Each Update: the state's normalised time advances by deltaTime / clip length; every event whose
//   time lies in (previous, current] fires, in time order (a looping clip wraps and fires the events
//   of each pass; a clip that does not loop holds at its end); then the first transition whose
//   conditions hold is taken and the new state starts at 0 (its events at time 0 fire on the next
//   Update). Transitions are tried in the controller's order; a transition from "any state" never
//   re-enters the state it leads to.
// - An event calls every handler added under its function name, in the order they were added; when
//   there is none, the first AnimationEventReceiver on the object that accepts the name. An event that
//   nobody receives is reported once per function name in the engine log.
#include "platform/runtime/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <map>
#include <vector>

namespace platform {

class JsonCursor;

// The argument an event passes; content sets at most one of them, the rest stay empty / 0.
struct AnimationEventArgs {
  std::string stringParameter;
  int intParameter = 0;
  float floatParameter = 0.0f;
  bool operator==(const AnimationEventArgs&) const = default;
};

struct AnimationEvent {
  float time = 0.0f;     // [0..1] normalised time in the clip
  std::string function;  // the operation to call
  AnimationEventArgs args;
  bool operator==(const AnimationEvent&) const = default;
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  // [s] > 0
  bool loop = false;
  std::vector<AnimationEvent> events;  // kept sorted by time
  bool operator==(const AnimationClip&) const = default;
};

struct AnimationCondition {
  enum class Kind { Greater, Less, IsTrue, IsFalse, Trigger };
  Kind kind = Kind::Trigger;
  std::string parameter;
  float threshold = 0.0f;  // Greater / Less only
  bool operator==(const AnimationCondition&) const = default;
};

struct AnimationTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::vector<AnimationCondition> conditions;  // all must hold; none: only the exit time counts
  std::optional<float> exitTime;               // [0..1] normalised time the source state must reach
  bool operator==(const AnimationTransition&) const = default;
};

struct AnimatorController {
  std::vector<AnimationClip> states;  // one clip per state, named like it
  std::vector<AnimationTransition> transitions;
  std::string defaultState;  // empty: the first state

  // What is wrong (duplicate or empty state names, lengths <= 0, event times outside 0..1,
  // transitions naming no state), or nothing. FromJson reports the same at the offending field.
  std::optional<std::string> Problem() const;
  // {"defaultState": "Idle",
  //  "states": [{"name": "Run", "length": 0.8, "loop": true,
  //              "events": [{"time": 0.25, "function": "Footstep", "string": "left"}]}],
  //  "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "greater": 0.1}]},
  //                  {"to": "Attack", "conditions": [{"trigger": "Attack"}]},
  //                  {"from": "Attack", "to": "Idle", "exitTime": 1.0}]}
  // A condition is one of {"parameter", "greater"|"less"}, {"parameter", "is": bool}, {"trigger"}.
  static AnimatorController FromJson(const JsonCursor& cursor);
  const AnimationClip* FindState(std::string_view name) const;
  bool operator==(const AnimatorController&) const = default;
};

// A component that takes animation events by name without registering handlers one by one.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  // Returns false when the component has no operation of that name.
  virtual bool ReceiveAnimationEvent(std::string_view function, const AnimationEventArgs& args) = 0;
};

class Animator : public Component {
 public:
  using EventHandler = std::function<void(const AnimationEventArgs&)>;

  // Parameters
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  bool ConsumeTrigger(std::string_view name);  // true if it was set; clears it
  // A float or bool parameter by its slot, for code that reads it every frame: the slot is made on
  // first use (the parameter reads 0 / false until set) and stays valid while the animator lives.
  struct FloatParameter {
    size_t slot = 0;
  };
  struct BoolParameter {
    size_t slot = 0;
  };
  FloatParameter FloatSlot(std::string_view name) { return {floats_.Slot(name)}; }
  BoolParameter BoolSlot(std::string_view name) { return {bools_.Slot(name)}; }
  float GetFloat(FloatParameter p) const { return p.slot < floats_.values.size() ? floats_.values[p.slot] : 0.0f; }
  bool GetBool(BoolParameter p) const { return p.slot < bools_.values.size() && bools_.values[p.slot]; }

  // States
  // Starts in the default state. A controller with a Problem() is refused with an error line naming
  // the object, and the animator keeps what it had.
  bool SetController(AnimatorController controller);
  bool HasController() const { return controller_ && !controller_->states.empty(); }
  const std::string& CurrentState() const { return state_; }  // "" without a controller
  float NormalizedTime() const { return normalizedTime_; }    // loops count up: 1.25 = second pass
  // Jumps to a state at once (its events at 0 fire on the next Update); false for an unknown name.
  bool Play(std::string_view state);
  float speed = 1.0f;  // playback rate, >= 0

  // Events
  void AddEventHandler(std::string_view function, EventHandler handler);
  // Dropped once `guard` (the adding component's LifeToken) expires.
  void AddEventHandler(std::string_view function, EventHandler handler, std::weak_ptr<const void> guard);
  // Fires one event now, as a clip would (tools and tests).
  void FireEvent(const AnimationEvent& event);

  // Advances by `deltaTime` seconds (Update calls it with the frame's game time).
  void Advance(float deltaTime);

 protected:
  void Update() override;

 private:
  struct Handler {
    std::string function;
    EventHandler callback;
    std::weak_ptr<const void> guard;
    bool guarded;
  };
  // Parameters of one kind: a slot per name, made on first use; never set reads as T{}.
  template <typename T>
  struct Parameters {
    std::map<std::string, size_t, std::less<>> slots;
    std::vector<T> values;
    // The last name looked up and its slot: a character sets the same parameter every frame.
    std::string lastName;
    size_t lastSlot = 0;
    size_t Slot(std::string_view name);
    const T* Find(std::string_view name) const;
  };
  static constexpr size_t kAnyState = static_cast<size_t>(-1);
  // The controller's transitions with their states as indices and their parameters as slots (made
  // when the controller is set), so that a frame's transition pass looks nothing up by name.
  // All the transitions' conditions sit in one list (each transition names its stretch of it), so that
  // a frame's pass over the transitions reads a few lines of memory instead of one list per transition.
  struct CompiledCondition {
    AnimationCondition::Kind kind;
    uint32_t slot;
    float threshold;
  };
  struct CompiledTransition {
    size_t from;  // kAnyState: from any state
    size_t to;
    uint32_t firstCondition;  // in conditions_
    uint32_t conditionCount;
    std::optional<float> exitTime;
  };
  static std::shared_ptr<const AnimatorController> Shared(AnimatorController controller);
  const AnimationClip* CurrentClip() const;
  bool ConditionsHold(const CompiledTransition& t) const;
  void Enter(size_t state);
  void FireEventsBetween(const AnimationClip& clip, float from, float to);

  Parameters<float> floats_;
  Parameters<char> bools_;
  Parameters<char> triggers_;  // 1 while set
  // Animators given equal controllers share one copy (a crowd of characters reads the same clips,
  // which stay in the cache), kept while any of them holds it.
  std::shared_ptr<const AnimatorController> controller_;
  std::vector<CompiledTransition> transitions_;
  std::vector<CompiledCondition> conditions_;  // of every transition, in transitions_' order
  uint64_t controllerSets_ = 0;                // controllers set so far (a handler may set another mid-clip)
  size_t stateIndex_ = kAnyState;              // in controller_.states; kAnyState without a controller
  std::string state_;
  float normalizedTime_ = 0.0f;
  bool fresh_ = true;  // the state was just entered: its events at time 0 are still due
  std::vector<Handler> handlers_;
  std::set<std::string, std::less<>> unreceived_;  // reported once each
  int firing_ = 0;                                 // depth of FireEvent calls (a handler may fire another event)
};

}  // namespace platform
