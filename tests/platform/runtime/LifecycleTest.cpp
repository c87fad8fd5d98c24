#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Shorter than the 0.02 s physics step, so some frames have no FixedUpdate.
constexpr double kFrame = 1.0 / 60.0;

// Records every lifecycle call it gets, tagged with its name.
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  std::vector<std::string>& log_;
  std::string name_;
  void Say(const char* what) { log_.push_back(name_ + "." + what); }

 protected:
  void Awake() override { Say("Awake"); }
  void OnEnable() override { Say("OnEnable"); }
  void Start() override { Say("Start"); }
  void Update() override { Say("Update"); }
  void LateUpdate() override { Say("LateUpdate"); }
  void FixedUpdate() override { Say("FixedUpdate"); }
  void OnDisable() override { Say("OnDisable"); }
  void OnDestroy() override { Say("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Say(paused ? "Pause" : "Resume"); }
};

// Needs its sibling at Awake time (templates build inactive, then activate).
class NeedsSibling : public Component {
 public:
  // Holds what Awake found at that moment; a sibling added later does not change it.
  bool sawSibling = false;

 protected:
  void Awake() override { sawSibling = Object().GetComponent<Recorder>() != nullptr; }
};

// Adds one Recorder from inside an Update, to show what happens to a component born in the middle
// of a frame. The log pointer must be set before the first Update, which dereferences it.
class Spawner : public Component {
 public:
  std::vector<std::string>* log = nullptr;

 protected:
  void Update() override {
    if (!spawned_) {
      spawned_ = true;
      Object().AddComponent<Recorder>(*log, "late");
    }
  }
  bool spawned_ = false;
};

}  // namespace

TEST(Lifecycle, FrameOrderWithPhysicsStepsBetweenStartAndUpdate) {
  Engine engine;
  std::vector<std::string> log;
  GameObject& o = engine.CreateObject("o");
  o.AddComponent<Recorder>(log, "a");
  // AddComponent on an active object runs Awake and OnEnable before it returns; Start waits for a
  // frame.
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  log.clear();
  // 1/60 s frame: the first physics step (0.02 s) falls due in the second frame.
  engine.Frame(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
  log.clear();
  // Two frames add up to 0.0333 s, enough for one step of 0.02 s but not for two. Start is not
  // repeated.
  engine.Frame(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST(Lifecycle, ComponentAddedDuringFrameStartsNextFrame) {
  Engine engine;
  std::vector<std::string> log;
  GameObject& o = engine.CreateObject("o");
  o.AddComponent<Spawner>().log = &log;
  engine.Frame(kFrame);  // Spawner adds "late" during Update
  // The same frame still has its LateUpdate to come, yet the new component gets none: it has not
  // started.
  EXPECT_EQ(log, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
  log.clear();
  engine.Frame(kFrame);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "late.Start");
}

TEST(Lifecycle, DeactivatedObjectGetsNoCallsAndItsRoutinesStop) {
  Engine engine;
  std::vector<std::string> log;
  GameObject& parent = engine.CreateObject("parent");
  GameObject& child = engine.CreateObject("child", &parent.GetTransform());
  auto& rec = child.AddComponent<Recorder>(log, "c");
  int ticks = 0;
  // The coroutine reaches ticks through the lambda object, which is not copied into the coroutine
  // frame. The lambda therefore has a name and must outlive the routine; a temporary would leave
  // the routine with a dangling capture.
  auto tick = [&ticks]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  };
  rec.StartRoutine(tick());
  engine.Frame(kFrame);
  log.clear();
  // Switches off the parent, not the child, so the child's OnDisable shows that the change travels
  // down the hierarchy.
  parent.SetActive(false);
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable"}));
  const int before = ticks;
  engine.Frame(kFrame);
  engine.Frame(kFrame);
  EXPECT_EQ(ticks, before);
  // The single entry is the OnDisable from above: two frames added no Update, LateUpdate or
  // FixedUpdate.
  EXPECT_EQ(log.size(), 1u);
  parent.SetActive(true);
  EXPECT_EQ(log.back(), "c.OnEnable");
  engine.Frame(kFrame);
  EXPECT_EQ(ticks, before) << "a routine stopped by deactivation does not come back";
}

TEST(Lifecycle, DestroyIsImmediateForCallsAndDeferredForMemory) {
  Engine engine;
  std::vector<std::string> log;
  GameObject& o = engine.CreateObject("o");
  o.AddComponent<Recorder>(log, "a");
  engine.Frame(kFrame);
  log.clear();
  // Taken beforehand because the object must not be used after Destroy. The token lets the test
  // see the end of its life without touching it.
  auto token = o.LifeToken();
  engine.Destroy(o);
  EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
  EXPECT_TRUE(token.expired());
  EXPECT_EQ(engine.ObjectCount(), 0u);
  EXPECT_EQ(engine.FindByName("o"), nullptr);
  // Whatever is left to release in a later frame must not repeat the disable and destroy calls.
  engine.Frame(kFrame);
  EXPECT_EQ(log.size(), 2u);
}

TEST(Lifecycle, RemoveComponentHasImmediateEffect) {
  Engine engine;
  std::vector<std::string> log;
  GameObject& o = engine.CreateObject("o");
  auto& rec = o.AddComponent<Recorder>(log, "a");
  engine.Frame(kFrame);
  log.clear();
  // After this call rec is not used again; the checks go through the object and the log.
  o.RemoveComponent(rec);
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
  engine.Frame(kFrame);
  EXPECT_EQ(log.size(), 2u);
}

TEST(Lifecycle, TemplateComponentsSeeSiblingsAtAwake) {
  Engine engine;
  std::vector<std::string> log;
  GameObject& root = engine.Instantiate([&](GameObject& r) {
    // Added before the sibling it looks for. If Awake ran inside AddComponent, as it does on an
    // active object, the Recorder would not exist yet and sawSibling would stay false.
    r.AddComponent<NeedsSibling>();
    r.AddComponent<Recorder>(log, "r");
  });
  EXPECT_TRUE(root.GetComponent<NeedsSibling>()->sawSibling);
  EXPECT_TRUE(root.ActiveInHierarchy());
}

TEST(Lifecycle, SceneLoadKeepsKeptObjectsAndHappensAtEndOfFrame) {
  Engine engine;
  int builds = 0;
  engine.RegisterScene("Game", [&](Engine& e) {
    ++builds;
    e.CreateObject("level").SetTag("Level");
  });
  GameObject& kept = engine.CreateObject("kept");
  engine.KeepAcrossLoads(kept);
  // Builds the scene before returning, unlike LoadScene below, which only files a request.
  engine.LoadSceneNow("Game");
  EXPECT_EQ(builds, 1);
  GameObject* first = engine.FindWithTag("Level");
  ASSERT_NE(first, nullptr);
  // Watches the first level object across the reload, since the pointer itself must not be used
  // once the object is gone.
  auto token = first->LifeToken();
  engine.LoadScene("Game");
  EXPECT_EQ(builds, 1) << "a requested load waits for the end of the frame";
  engine.Frame(kFrame);
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(token.expired());
  EXPECT_NE(engine.FindByName("kept"), nullptr);
  // Exactly one level object means that the old one was removed as the new one was built.
  EXPECT_EQ(engine.FindObjectsWithTag("Level").size(), 1u);
}

TEST(Lifecycle, ALoadedSceneIsStartingUntilItsComponentsHadTheirFirstFrame) {
  Engine engine;
  std::vector<std::string> log;
  engine.RegisterScene("Game", [&](Engine& e) { e.CreateObject("level").AddComponent<Recorder>(log, "level"); });
  EXPECT_FALSE(engine.IsSceneStarting());
  engine.LoadSceneNow("Game");
  EXPECT_TRUE(engine.IsSceneStarting()) << "built, not started";
  engine.Frame(kFrame);
  EXPECT_FALSE(engine.IsSceneStarting());
  EXPECT_EQ(log.front(), "level.Awake");
  EXPECT_NE(std::find(log.begin(), log.end(), "level.Start"), log.end());

  // A load at the end of a frame: that frame ends on the new scene, not yet started; a paused frame
  // starts nothing and keeps it so; the next frame in play starts it.
  engine.LoadScene("Game");
  // This frame plays the old scene and then builds the new one, so the new components are awake
  // but not started when it returns.
  engine.Frame(kFrame);
  EXPECT_TRUE(engine.IsSceneStarting());
  engine.SetPaused(true);
  engine.Frame(kFrame);
  EXPECT_TRUE(engine.IsSceneStarting());
  engine.SetPaused(false);
  // Drops the entries made by the old scene and by the build, so that the first entry below
  // belongs to the frame in play.
  log.clear();
  engine.Frame(kFrame);
  EXPECT_FALSE(engine.IsSceneStarting());
  // Start comes first because Awake and OnEnable already ran during the build and are not
  // repeated.
  EXPECT_EQ(log.front(), "level.Start");
  engine.Frame(kFrame);
  EXPECT_FALSE(engine.IsSceneStarting()) << "frames without a load leave it alone";
}

TEST(Lifecycle, PauseAndResumeReachActiveComponentsAndHoldTheClock) {
  Engine engine;
  std::vector<std::string> log;
  engine.CreateObject("o").AddComponent<Recorder>(log, "a");
  engine.Frame(kFrame);
  log.clear();
  const double t = engine.GetTime().time;
  engine.SetPaused(true);
  engine.Frame(kFrame);
  // Exact equality is intended: a paused frame must add nothing at all to the clock.
  EXPECT_EQ(engine.GetTime().time, t);
  engine.SetPaused(false);
  // Resume is in the log without another frame, so SetPaused delivers it directly. The absence of
  // an Update shows that the paused frame ran no hooks.
  EXPECT_EQ(log, (std::vector<std::string>{"a.Pause", "a.Resume"}));
}

TEST(Lifecycle, SearchesByTypeAndTagFollowCreationOrder) {
  Engine engine;
  std::vector<std::string> log;
  GameObject& a = engine.CreateObject("a");
  GameObject& b = engine.CreateObject("b");
  GameObject& c = engine.CreateObject("c");
  // Components are added in the order c, a, b, while the objects were created as a, b, c. Finding
  // a before c below shows that the order of the objects decides.
  auto& rc = c.AddComponent<Recorder>(log, "c");
  auto& ra = a.AddComponent<Recorder>(log, "a");
  b.AddComponent<Recorder>(log, "b");
  b.SetActive(false);
  auto found = engine.FindObjectsOfType<Recorder>();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], &ra);
  EXPECT_EQ(found[1], &rc);
  // Passing true brings in the component on the inactive b. The tag search below has no such
  // argument and leaves b out.
  EXPECT_EQ(engine.FindObjectsOfType<Recorder>(true).size(), 3u);
  a.SetTag("FireChar");
  b.SetTag("FireChar");
  EXPECT_EQ(engine.FindObjectsWithTag("FireChar").size(), 1u);
}

TEST(Lifecycle, PhysicsStepsFollowScaledTime) {
  Engine engine;
  std::vector<std::string> log;
  engine.CreateObject("o").AddComponent<Recorder>(log, "a");
  for (int i = 0; i < 60; ++i) engine.Frame(kFrame);
  // 60 frames of 1/60 s make one second, and 1 / 0.02 = 50 steps. The exact count also means that
  // rounding in the summed time must not lose the last step.
  EXPECT_EQ(engine.GetTime().physicsStepCount, 50u);
  engine.SetTimeScale(0.0f);
  for (int i = 0; i < 60; ++i) engine.Frame(kFrame);
  EXPECT_EQ(engine.GetTime().physicsStepCount, 50u);
  // A time scale of 0 stops the physics steps but not real time: 120 frames of 1/60 s are 2 s.
  EXPECT_NEAR(engine.GetTime().realTime, 2.0, 1e-9);
}

namespace {

// Runs its action from its Start.
class StartAction : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  std::function<void()> action;

 protected:
  void Start() override {
    log->push_back("waker.Start");
    if (action) action();
  }
};

// A component's Start that wakes, adds or hides others: a waiting component created after the one whose
// Start woke it starts in the same frame, in creation order among the others; one created before it, or
// created during a Start, starts in the next frame; one put back to sleep before its turn does not start.
struct WakeCase {
  const char* name;
  bool sleeperFirst;  // the waiting component was created before the waker
  enum Action { Wake, WakeAndHide, Add } action;
  std::vector<std::string> firstFrame, secondFrame;  // Start calls in each frame
};

class StartWake : public ::testing::TestWithParam<WakeCase> {};

TEST_P(StartWake, WokenComponentsStartInCreationOrder) {
  const WakeCase& c = GetParam();
  Engine engine;
  std::vector<std::string> log;
  GameObject& sleeping = engine.CreateObject("sleeping");
  sleeping.SetActive(false);
  GameObject& wakerObject = engine.CreateObject("waker");
  auto addSleeper = [&] { sleeping.AddComponent<Recorder>(log, "sleeper"); };
  if (c.sleeperFirst) addSleeper();
  auto& waker = wakerObject.AddComponent<StartAction>();
  if (!c.sleeperFirst) addSleeper();
  engine.CreateObject("after").AddComponent<Recorder>(log, "after");  // ready, created last
  waker.log = &log;
  waker.action = [&] {
    if (c.action == WakeCase::Add) {
      wakerObject.AddComponent<Recorder>(log, "added");
      return;
    }
    sleeping.SetActive(true);
    if (c.action == WakeCase::WakeAndHide) sleeping.SetActive(false);
  };
  const auto starts = [&] {
    std::vector<std::string> out;
    for (const auto& line : log)
      if (line.size() > 6 && line.compare(line.size() - 6, 6, ".Start") == 0) out.push_back(line);
    log.clear();
    return out;
  };
  log.clear();
  engine.Frame(kFrame);
  EXPECT_EQ(starts(), c.firstFrame);
  engine.Frame(kFrame);
  EXPECT_EQ(starts(), c.secondFrame);
  engine.Frame(kFrame);
  EXPECT_TRUE(starts().empty());
}

const WakeCase kWakeCases[] = {
    {"LaterOneStartsInTheSameLook", false, WakeCase::Wake, {"waker.Start", "sleeper.Start", "after.Start"}, {}},
    {"EarlierOneWaitsForTheNextFrame", true, WakeCase::Wake, {"waker.Start", "after.Start"}, {"sleeper.Start"}},
    {"PutBackToSleepBeforeItsTurn", false, WakeCase::WakeAndHide, {"waker.Start", "after.Start"}, {}},
    {"AddedDuringAStartWaitsForTheNextFrame", false, WakeCase::Add, {"waker.Start", "after.Start"}, {"added.Start"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StartWake, ::testing::ValuesIn(kWakeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
