#include "platform/anim/Animator.h"

#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <algorithm>
#include <mutex>
#include <cmath>
#include <fmt/format.h>

namespace platform {

// --- Controller --------------------------------------------------------------------------------------

const AnimationClip* AnimatorController::FindState(std::string_view name) const {
  // The pointer leads into `states`; SetController and Play subtract states.data() from it to get
  // the state's index. It lasts only as long as the vector is left unchanged.
  for (const AnimationClip& c : states)
    if (c.name == name) return &c;
  return nullptr;
}

std::optional<std::string> AnimatorController::Problem() const {
  if (states.empty()) return "a controller needs at least one state";
  for (size_t i = 0; i < states.size(); ++i) {
    const AnimationClip& c = states[i];
    if (c.name.empty()) return fmt::format("state {} has no name", i);
    for (size_t j = 0; j < i; ++j)
      if (states[j].name == c.name) return fmt::format("state '{}' is listed twice", c.name);
    if (!(c.length > 0.0f)) return fmt::format("state '{}' has length {} (expected > 0)", c.name, c.length);
    for (const AnimationEvent& e : c.events) {
      if (!(e.time >= 0.0f && e.time <= 1.0f))
        return fmt::format("event '{}' of state '{}' is at {} (expected 0..1)", e.function, c.name, e.time);
      if (e.function.empty()) return fmt::format("an event of state '{}' names no function", c.name);
    }
  }
  if (!defaultState.empty() && !FindState(defaultState))
    return fmt::format("default state '{}' is not a state", defaultState);
  for (const AnimationTransition& t : transitions) {
    if (!t.from.empty() && !FindState(t.from)) return fmt::format("transition from unknown state '{}'", t.from);
    if (!FindState(t.to)) return fmt::format("transition to unknown state '{}'", t.to);
    if (t.conditions.empty() && !t.exitTime)
      return fmt::format("transition to '{}' has no condition and no exit time", t.to);
  }
  return std::nullopt;
}

namespace {

AnimationCondition ParseCondition(const JsonCursor& c) {
  AnimationCondition out;
  if (c.Has("trigger")) {
    c.ExpectOnly({"trigger"});
    out.kind = AnimationCondition::Kind::Trigger;
    out.parameter = c.Get<std::string>("trigger", NotEmpty);
    return out;
  }
  c.ExpectOnly({"parameter", "greater", "less", "is"});
  out.parameter = c.Get<std::string>("parameter", NotEmpty);
  // Counts the comparison keys present: "greater" together with "less" gives 2 and is refused, so
  // a range takes two conditions on the same parameter.
  const int kinds = int(c.Has("greater")) + int(c.Has("less")) + int(c.Has("is"));
  if (kinds != 1) c.Fail("expected exactly one of \"greater\", \"less\" or \"is\"");
  if (c.Has("greater")) {
    out.kind = AnimationCondition::Kind::Greater;
    out.threshold = c.Get<float>("greater");
  } else if (c.Has("less")) {
    out.kind = AnimationCondition::Kind::Less;
    out.threshold = c.Get<float>("less");
  } else {
    out.kind = c.Get<bool>("is") ? AnimationCondition::Kind::IsTrue : AnimationCondition::Kind::IsFalse;
  }
  return out;
}

}  // namespace

// The states are read first because the default state and both ends of each transition are looked
// up among them.
AnimatorController AnimatorController::FromJson(const JsonCursor& cursor) {
  cursor.ExpectOnly({"defaultState", "states", "transitions"});
  AnimatorController out;
  const JsonCursor states = cursor["states"];
  if (states.Size() == 0) states.Fail("expected at least one state");
  for (const JsonCursor& s : states.Elements()) {
    s.ExpectOnly({"name", "length", "loop", "events"});
    AnimationClip clip;
    clip.name = s.Get<std::string>("name", NotEmpty);
    // The clip joins out.states only at the end of its turn, so a match here is an earlier state.
    if (out.FindState(clip.name)) s["name"].Fail("state '" + clip.name + "' is listed twice");
    clip.length = s.Get<float>("length", Positive);
    clip.loop = s.GetOr<bool>("loop", false);
    if (std::optional<JsonCursor> events = s.Find("events")) {
      for (const JsonCursor& e : events->Elements()) {
        e.ExpectOnly({"time", "function", "string", "int", "float"});
        AnimationEvent ev;
        ev.time = e.Get<float>("time", InRange(0.0, 1.0));
        ev.function = e.Get<std::string>("function", NotEmpty);
        ev.args.stringParameter = e.GetOr<std::string>("string", "");
        ev.args.intParameter = e.GetOr<int>("int", 0);
        ev.args.floatParameter = e.GetOr<float>("float", 0.0f);
        clip.events.push_back(std::move(ev));
      }
    }
    // Stable, so events at the same time keep their order in the file and fire in that order.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    out.states.push_back(std::move(clip));
  }
  // A missing key leaves the name empty, which SetController takes as the first state. A key that
  // is present must name a state, so an explicit "" fails here although Problem accepts it.
  if (std::optional<JsonCursor> d = cursor.Find("defaultState")) {
    out.defaultState = d->As<std::string>();
    if (!out.FindState(out.defaultState)) d->Fail("'" + out.defaultState + "' is not a state");
  }
  if (std::optional<JsonCursor> transitions = cursor.Find("transitions")) {
    for (const JsonCursor& t : transitions->Elements()) {
      t.ExpectOnly({"from", "to", "conditions", "exitTime"});
      AnimationTransition tr;
      if (std::optional<JsonCursor> from = t.Find("from")) {
        tr.from = from->As<std::string>(NotEmpty);
        if (!out.FindState(tr.from)) from->Fail("'" + tr.from + "' is not a state");
      }
      const JsonCursor to = t["to"];
      tr.to = to.As<std::string>(NotEmpty);
      if (!out.FindState(tr.to)) to.Fail("'" + tr.to + "' is not a state");
      if (std::optional<JsonCursor> conditions = t.Find("conditions"))
        for (const JsonCursor& c : conditions->Elements()) tr.conditions.push_back(ParseCondition(c));
      // Values above 1 are accepted: the time of a looping state counts passes, so 2.0 waits for
      // two full passes.
      if (t.Has("exitTime")) tr.exitTime = t.Get<float>("exitTime", NonNegative);
      if (tr.conditions.empty() && !tr.exitTime) t.Fail("expected \"conditions\" or \"exitTime\"");
      out.transitions.push_back(std::move(tr));
    }
  }
  return out;
}

// --- Parameters --------------------------------------------------------------------------------------

template <typename T>
size_t Animator::Parameters<T>::Slot(std::string_view name) {
  if (!slots.empty() && name == lastName) return lastSlot;
  auto it = slots.find(name);
  if (it == slots.end()) {
    it = slots.emplace(std::string(name), values.size()).first;
    values.push_back(T{});
  }
  lastName.assign(name);
  lastSlot = it->second;
  return lastSlot;
}

// Creates nothing, so reading an unknown name leaves the parameters as they were. The pointer is
// good only until Slot adds a value, which may move the vector's storage.
template <typename T>
const T* Animator::Parameters<T>::Find(std::string_view name) const {
  auto it = slots.find(name);
  return it == slots.end() ? nullptr : &values[it->second];
}

void Animator::SetFloat(std::string_view name, float value) { floats_.values[floats_.Slot(name)] = value; }

float Animator::GetFloat(std::string_view name) const {
  const float* value = floats_.Find(name);
  return value ? *value : 0.0f;
}

// Stored as char because Find returns a pointer to the element, which a std::vector<bool> could
// not give.
void Animator::SetBool(std::string_view name, bool value) { bools_.values[bools_.Slot(name)] = value ? 1 : 0; }

bool Animator::GetBool(std::string_view name) const {
  const char* value = bools_.Find(name);
  return value && *value;
}

void Animator::SetTrigger(std::string_view name) { triggers_.values[triggers_.Slot(name)] = 1; }

void Animator::ResetTrigger(std::string_view name) {
  auto it = triggers_.slots.find(name);
  if (it != triggers_.slots.end()) triggers_.values[it->second] = 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const char* value = triggers_.Find(name);
  return value && *value;
}

// Unknown and unset triggers both give false. A trigger consumed here before the next transition
// pass is no longer there for a transition to test.
bool Animator::ConsumeTrigger(std::string_view name) {
  auto it = triggers_.slots.find(name);
  if (it == triggers_.slots.end() || !triggers_.values[it->second]) return false;
  triggers_.values[it->second] = 0;
  return true;
}

// --- States ------------------------------------------------------------------------------------------

std::shared_ptr<const AnimatorController> Animator::Shared(AnimatorController controller) {
  static std::mutex mutex;
  static std::vector<std::weak_ptr<const AnimatorController>> kept;
  const std::lock_guard<std::mutex> lock(mutex);
  std::erase_if(kept, [](const auto& k) { return k.expired(); });
  for (const auto& k : kept)
    if (auto shared = k.lock(); shared && *shared == controller) return shared;
  auto made = std::make_shared<const AnimatorController>(std::move(controller));
  kept.push_back(made);
  return made;
}

bool Animator::SetController(AnimatorController controller) {
  if (std::optional<std::string> problem = controller.Problem()) {
    LogError(fmt::format("animator on '{}': controller refused: {}", Object().Name(), *problem));
    return false;
  }
  for (AnimationClip& c : controller.states)
    std::stable_sort(c.events.begin(), c.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  controller_ = Shared(std::move(controller));
  ++controllerSets_;
  const AnimatorController& set = *controller_;
  const auto indexOf = [&set](const std::string& name) {
    return static_cast<size_t>(set.FindState(name) - set.states.data());
  };
  transitions_.clear();
  conditions_.clear();
  for (const AnimationTransition& t : set.transitions) {
    CompiledTransition compiled{t.from.empty() ? kAnyState : indexOf(t.from), indexOf(t.to),
                                static_cast<uint32_t>(conditions_.size()), static_cast<uint32_t>(t.conditions.size()),
                                t.exitTime};
    for (const AnimationCondition& c : t.conditions) {
      size_t slot = 0;
      switch (c.kind) {
        case AnimationCondition::Kind::Greater:
        case AnimationCondition::Kind::Less: slot = floats_.Slot(c.parameter); break;
        case AnimationCondition::Kind::IsTrue:
        case AnimationCondition::Kind::IsFalse: slot = bools_.Slot(c.parameter); break;
        case AnimationCondition::Kind::Trigger: slot = triggers_.Slot(c.parameter); break;
      }
      conditions_.push_back({c.kind, static_cast<uint32_t>(slot), c.threshold});
    }
    transitions_.push_back(std::move(compiled));
  }
  Enter(indexOf(set.defaultState.empty() ? set.states.front().name : set.defaultState));
  return true;
}

bool Animator::Play(std::string_view state) {
  const AnimationClip* clip = controller_ ? controller_->FindState(state) : nullptr;
  if (!clip) return false;
  Enter(static_cast<size_t>(clip - controller_->states.data()));
  return true;
}

void Animator::Enter(size_t state) {
  stateIndex_ = state;
  state_ = controller_->states[state].name;
  normalizedTime_ = 0.0f;
  fresh_ = true;
}

const AnimationClip* Animator::CurrentClip() const {
  return controller_ && stateIndex_ < controller_->states.size() ? &controller_->states[stateIndex_] : nullptr;
}

bool Animator::ConditionsHold(const CompiledTransition& t) const {
  if (t.exitTime && normalizedTime_ < *t.exitTime) return false;
  for (uint32_t i = 0; i < t.conditionCount; ++i) {
    const CompiledCondition& c = conditions_[t.firstCondition + i];
    switch (c.kind) {
      case AnimationCondition::Kind::Greater:
        if (!(floats_.values[c.slot] > c.threshold)) return false;
        break;
      case AnimationCondition::Kind::Less:
        if (!(floats_.values[c.slot] < c.threshold)) return false;
        break;
      case AnimationCondition::Kind::IsTrue:
        if (!bools_.values[c.slot]) return false;
        break;
      case AnimationCondition::Kind::IsFalse:
        if (bools_.values[c.slot]) return false;
        break;
      case AnimationCondition::Kind::Trigger:
        if (!triggers_.values[c.slot]) return false;
        break;
    }
  }
  return true;
}

// A negative speed counts as 0. Advance still runs then, so transitions keep following the
// parameters while the time stands still.
void Animator::Update() { Advance(GetEngine().GetTime().deltaTime * std::max(speed, 0.0f)); }

void Animator::Advance(float deltaTime) {
  const AnimationClip* clip = CurrentClip();
  if (!clip) return;
  const float previous = normalizedTime_;
  float next = previous + std::max(deltaTime, 0.0f) / clip->length;
  if (!clip->loop) next = std::min(next, 1.0f);
  normalizedTime_ = next;
  const bool fresh = fresh_;
  fresh_ = false;
  // The events may change parameters or even switch the state (Play); the transition pass then works
  // from whatever state that left.
  FireEventsBetween(*clip, fresh ? -1e-6f : previous, next);
  if (IsDestroyed()) return;

  for (const CompiledTransition& t : transitions_) {
    if (t.from != kAnyState && t.from != stateIndex_) continue;
    if (t.from == kAnyState && t.to == stateIndex_) continue;
    if (!ConditionsHold(t)) continue;
    for (uint32_t i = 0; i < t.conditionCount; ++i) {
      const CompiledCondition& c = conditions_[t.firstCondition + i];
      if (c.kind == AnimationCondition::Kind::Trigger) triggers_.values[c.slot] = 0;
    }
    Enter(t.to);
    break;
  }
}

void Animator::FireEventsBetween(const AnimationClip& clip, float from, float to) {
  // An empty step fires nothing, so a clip held at its end does not repeat an event at 1.0.
  if (clip.events.empty() || !(to > from)) return;
  // Pass k covers normalised times [k, k + 1); an event at e.time sits at k + e.time in each pass.
  const int firstPass = std::max(0, static_cast<int>(std::floor(from)));
  // A looping step from 0.9 to 2.1 covers passes 0 to 2, and an event at 0.25 fires once, at 1.25.
  // A clip that does not loop stays in pass 0: at its end floor(1.0) would open pass 1 and fire
  // its events at 0 again.
  const int lastPass = clip.loop ? static_cast<int>(std::floor(to)) : 0;
  const size_t entered = stateIndex_;
  const uint64_t controller = controllerSets_;
  for (int k = firstPass; k <= lastPass; ++k) {
    for (const AnimationEvent& e : clip.events) {
      const float at = static_cast<float>(k) + e.time;
      // Open below and closed above, so an event on the border of two steps fires only in the
      // first.
      if (at > from && at <= to) {
        FireEvent(e);
        // A handler switched the state, or the controller (and with it `clip`).
        if (IsDestroyed() || stateIndex_ != entered || controllerSets_ != controller) return;
      }
    }
  }
}

// --- Events ------------------------------------------------------------------------------------------

void Animator::AddEventHandler(std::string_view function, EventHandler handler) {
  // The false flag is needed because an empty weak_ptr counts as expired and would otherwise drop
  // the handler.
  handlers_.push_back(Handler{std::string(function), std::move(handler), {}, false});
}

void Animator::AddEventHandler(std::string_view function, EventHandler handler, std::weak_ptr<const void> guard) {
  handlers_.push_back(Handler{std::string(function), std::move(handler), std::move(guard), true});
}

void Animator::FireEvent(const AnimationEvent& event) {
  bool received = false;
  ++firing_;
  // Handlers added by a handler are heard from the next event on.
  const size_t count = handlers_.size();
  for (size_t i = 0; i < count && i < handlers_.size(); ++i) {
    if (handlers_[i].function != event.function) continue;
    // Tested just before each call, since an earlier handler may have ended the life of a later
    // one's owner.
    if (handlers_[i].guarded && handlers_[i].guard.expired()) continue;
    received = true;
    EventHandler callback = handlers_[i].callback;  // the list may grow during the call
    callback(event.args);
  }
  // Expired handlers are dropped once no walk over the list is under way.
  if (--firing_ == 0) std::erase_if(handlers_, [](const Handler& h) { return h.guarded && h.guard.expired(); });
  // Handlers whose guard has expired do not count as receivers, so the event then goes on to the
  // components.
  if (!received) {
    for (const auto& c : Object().Components()) {
      if (!c || c->IsDestroyed()) continue;
      if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(c.get()))
        if (receiver->ReceiveAnimationEvent(event.function, event.args)) {
          received = true;
          break;
        }
    }
  }
  // The insert is reached only when nobody received the event, and succeeds once per name, even if
  // another clip or controller uses that name later.
  if (!received && unreceived_.insert(event.function).second) {
    // Null when an event is fired directly without a controller; the warning then shows "-" for
    // the clip.
    const AnimationClip* clip = CurrentClip();
    LogWarn(fmt::format("animation event '{}' of clip '{}' on '{}' has no receiver", event.function,
                        clip ? clip->name : std::string("-"), Object().Name()));
  }
}

}  // namespace platform
