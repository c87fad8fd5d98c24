// The per-hook walks: only started components with the hook are visited, in creation order, and a
// change made during a walk (enable, disable, remove, deactivate, destroy) reaches the components
// the walk has not come to yet.
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Lines = std::vector<std::string>;

// Records its three per-frame hooks, tagged with its name.
class Ticker : public Component {
 public:
  Ticker(Lines& log, std::string name) : log_(log), name_(std::move(name)) {}

 protected:
  void Update() override { log_.push_back(name_ + ".Update"); }
  void LateUpdate() override { log_.push_back(name_ + ".LateUpdate"); }
  void FixedUpdate() override { log_.push_back(name_ + ".FixedUpdate"); }

 private:
  Lines& log_;
  std::string name_;
};

// Has only a LateUpdate; the default Update and FixedUpdate drop it from those walks.
class LateOnly : public Component {
 public:
  explicit LateOnly(Lines& log) : log_(log) {}

 protected:
  void LateUpdate() override { log_.push_back("late.LateUpdate"); }

 private:
  Lines& log_;
};

// Runs its action, once, on the first Update after it was given one.
class Actor : public Component {
 public:
  std::function<void()> action;

 protected:
  void Update() override {
    if (action) std::exchange(action, nullptr)();
  }
};

// One frame with exactly one physics step.
void Step(Engine& engine) { engine.Frame(Time::kFixedDeltaTime); }

Lines Only(const Lines& log, const std::string& prefix) {
  Lines out;
  for (const auto& line : log)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

}  // namespace

TEST(HookWalk, ComponentStartedLateStillWalksInCreationOrder) {
  Engine engine;
  Lines log;
  GameObject& first = engine.CreateObject("first");
  first.SetActive(false);
  first.AddComponent<Ticker>(log, "a");  // created first, starts only once its object is active
  engine.CreateObject("second").AddComponent<Ticker>(log, "b");
  Step(engine);
  EXPECT_EQ(log, (Lines{"b.FixedUpdate", "b.Update", "b.LateUpdate"}));
  log.clear();

  first.SetActive(true);
  Step(engine);
  EXPECT_EQ(log, (Lines{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST(HookWalk, DefaultHookDropsOnlyItsOwnWalk) {
  Engine engine;
  Lines log;
  engine.CreateObject("late").AddComponent<LateOnly>(log);
  engine.CreateObject("t").AddComponent<Ticker>(log, "t");
  for (int i = 0; i < 3; ++i) Step(engine);
  EXPECT_EQ(Only(log, "late."), (Lines{"late.LateUpdate", "late.LateUpdate", "late.LateUpdate"}));
  EXPECT_EQ(Only(log, "t.").size(), 9u) << "a neighbour dropped from a walk takes nobody with it";
}

// The actor comes before or after the target in creation order and changes the target during the
// Update walk; the target's Update in that frame and in the next tells what the walk saw.
struct WalkChangeCase {
  const char* name;
  bool targetFirst;  // the target was created before the actor
  bool targetStartsDisabled;
  bool targetStartedBefore;  // the target ran its Start before the frame of the change
  std::function<void(Engine&, GameObject& targetObject, Component& target)> change;
  bool updatedThisFrame;
  bool updatedNextFrame;
};

class HookWalkChange : public ::testing::TestWithParam<WalkChangeCase> {};

TEST_P(HookWalkChange, TargetGetsOrMissesItsUpdate) {
  const WalkChangeCase& c = GetParam();
  Engine engine;
  Lines log;
  GameObject* targetObject = nullptr;
  Ticker* target = nullptr;
  auto makeTarget = [&] {
    targetObject = &engine.CreateObject("target");
    target = &targetObject->AddComponent<Ticker>(log, "target");
  };
  if (c.targetFirst) makeTarget();
  Actor& actor = engine.CreateObject("actor").AddComponent<Actor>();
  if (!c.targetFirst) makeTarget();
  if (c.targetStartsDisabled && !c.targetStartedBefore) target->SetEnabled(false);
  Step(engine);  // both start (unless the target is to stay unstarted)
  if (c.targetStartsDisabled && c.targetStartedBefore) target->SetEnabled(false);
  actor.action = [&] { c.change(engine, *targetObject, *target); };
  log.clear();

  Step(engine);
  EXPECT_EQ(Only(log, "target.Update").size(), c.updatedThisFrame ? 1u : 0u) << "frame of the change";
  log.clear();
  Step(engine);
  EXPECT_EQ(Only(log, "target.Update").size(), c.updatedNextFrame ? 1u : 0u) << "the frame after";
  Step(engine);  // released components are gone from every walk
}

const WalkChangeCase kWalkChanges[] = {
    {"DisableLater", false, false, true, [](Engine&, GameObject&, Component& t) { t.SetEnabled(false); }, false, false},
    {"EnableLater", false, true, true, [](Engine&, GameObject&, Component& t) { t.SetEnabled(true); }, true, true},
    {"EnableEarlier", true, true, true, [](Engine&, GameObject&, Component& t) { t.SetEnabled(true); }, false, true},
    {"EnableLaterNeverStarted", false, true, false, [](Engine&, GameObject&, Component& t) { t.SetEnabled(true); },
     false, true},
    {"RemoveLater", false, false, true, [](Engine&, GameObject& o, Component& t) { o.RemoveComponent(t); }, false,
     false},
    {"DeactivateLater", false, false, true, [](Engine&, GameObject& o, Component&) { o.SetActive(false); }, false,
     false},
    {"ReactivateLater", false, false, true,
     [](Engine&, GameObject& o, Component&) {
       o.SetActive(false);
       o.SetActive(true);
     },
     true, true},
    {"DestroyLater", false, false, true, [](Engine& e, GameObject& o, Component&) { e.Destroy(o); }, false, false},
    {"DisableEarlier", true, false, true, [](Engine&, GameObject&, Component& t) { t.SetEnabled(false); }, true, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, HookWalkChange, ::testing::ValuesIn(kWalkChanges),
                         [](const auto& info) { return std::string(info.param.name); });
