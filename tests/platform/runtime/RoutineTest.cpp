#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
constexpr double kFrame = 1.0 / 60.0;

class Host : public Component {};

struct Fixture {
  Engine engine;
  // Built from engine, so it has to be declared after it.
  Host& host = engine.CreateObject("host").AddComponent<Host>();
  // Frames until flag becomes true (at most limit).
  int FramesUntil(const bool& flag, int limit = 100000) {
    int n = 0;
    while (!flag && n < limit) {
      engine.Frame(kFrame);
      ++n;
    }
    return n;
  }
};
}  // namespace

TEST(Routine, WaitsTakeExactFrameCounts) {
  struct Case {
    const char* name;
    float seconds;
    bool real;
    int frames;
  };
  const Case cases[] = {{"0.5 s game", 0.5f, false, 30},
                        {"5 s real", 5.0f, true, 300},
                        {"0.1 s game", 0.1f, false, 6},
                        {"0 s game", 0.0f, false, 1},
                        {"1 s game", 1.0f, false, 60}};
  for (const Case& c : cases) {
    Fixture f;
    bool done = false;
    auto r = [&]() -> Routine {
      if (c.real) {
        co_await WaitRealSeconds{c.seconds};
      } else {
        co_await WaitSeconds{c.seconds};
      }
      done = true;
    };
    f.host.StartRoutine(r());
    EXPECT_EQ(f.FramesUntil(done), c.frames) << c.name;
  }
}

TEST(Routine, RealTimeWaitIgnoresTimeScaleAndGameWaitHolds) {
  Fixture f;
  f.engine.SetTimeScale(0.0f);
  bool real = false, game = false;
  auto body0 = [&]() -> Routine {
    co_await WaitRealSeconds{1.0f};
    real = true;
  };
  f.host.StartRoutine(body0());
  auto body1 = [&]() -> Routine {
    co_await WaitSeconds{0.1f};
    game = true;
  };
  f.host.StartRoutine(body1());
  EXPECT_EQ(f.FramesUntil(real), 60);
  EXPECT_FALSE(game);
}

TEST(Routine, RunsSynchronouslyToFirstWaitAndNestsChildren) {
  Fixture f;
  std::vector<int> trace;
  auto child = [&]() -> Routine {
    trace.push_back(2);
    co_await NextFrame{};
    trace.push_back(3);
  };
  bool done = false;
  auto body2 = [&]() -> Routine {
    trace.push_back(1);
    co_await child();
    trace.push_back(4);
    done = true;
  };
  f.host.StartRoutine(body2());
  EXPECT_EQ(trace, (std::vector<int>{1, 2}));
  f.engine.Frame(kFrame);
  // One frame finishes the child and carries on in the parent; the return from a child costs no
  // frame of its own.
  EXPECT_EQ(trace, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(done);
  EXPECT_EQ(f.engine.RoutineCount(), 0u);
}

TEST(Routine, PhysicsStepWaitResumesOncePerStep) {
  Fixture f;
  int steps = 0;
  auto body3 = [&]() -> Routine {
    for (;;) {
      co_await NextPhysicsStep{};
      ++steps;
    }
  };
  f.host.StartRoutine(body3());
  for (int i = 0; i < 60; ++i) f.engine.Frame(kFrame);
  // 60 frames make one second, so 50 resumes mean a step of 0.02 s. A frame is shorter than that,
  // and some frames therefore hold no step.
  EXPECT_EQ(steps, 50);
}

TEST(Routine, StopByHandleFromOutsideAndFromInside) {
  Fixture f;
  int ticks = 0;
  auto body4 = [&]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  };
  RoutineHandle h = f.host.StartRoutine(body4());
  f.engine.Frame(kFrame);
  f.host.StopRoutine(h);
  EXPECT_FALSE(h.Valid());
  f.engine.Frame(kFrame);
  // One tick comes from StartRoutine and one from the first frame; the frame after the stop adds
  // none.
  EXPECT_EQ(ticks, 2);

  RoutineHandle self;
  int after = 0;
  auto body5 = [&]() -> Routine {
    // self is assigned when StartRoutine returns, so the body must wait once before it can use the
    // handle.
    co_await NextFrame{};
    f.engine.StopRoutine(self);
    co_await NextFrame{};
    ++after;
  };
  self = f.host.StartRoutine(body5());
  for (int i = 0; i < 3; ++i) f.engine.Frame(kFrame);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(f.engine.RoutineCount(), 0u);
}

TEST(Routine, DestroyingTheOwnerStopsItsRoutinesAndFreesLocals) {
  Fixture f;
  auto witness = std::make_shared<int>(0);
  std::weak_ptr<int> weak = witness;
  // The temporary lambda is gone after this statement, which is fine because it captures nothing:
  // the pointer is a parameter and lives in the coroutine's own frame.
  f.host.StartRoutine([](std::shared_ptr<int> held) -> Routine {
    for (;;) {
      ++*held;
      co_await WaitSeconds{1.0f};
    }
  }(std::move(witness)));
  EXPECT_FALSE(weak.expired());
  f.engine.Destroy(f.host.Object());
  // No frame has run since, so Destroy itself must have freed the coroutine and the pointer it
  // held.
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(f.engine.RoutineCount(), 0u);
}

TEST(Routine, SlotsAreReusedSoResumesDoNotGrowState) {
  Fixture f;
  for (int round = 0; round < 100; ++round) {
    bool done = false;
    auto body6 = [&]() -> Routine {
      co_await NextFrame{};
      done = true;
    };
    f.host.StartRoutine(body6());
    f.FramesUntil(done);
  }
  EXPECT_EQ(f.engine.RoutineCount(), 0u);
}
