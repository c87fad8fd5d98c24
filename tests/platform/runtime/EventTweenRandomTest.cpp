#include "platform/runtime/Engine.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace platform;

TEST(Event, RaisesInOrderAndEmptyDoesNothing) {
  Event<int> e;
  e.Raise(1);
  std::vector<int> got;
  e.Subscribe([&](int v) { got.push_back(v * 10 + 1); });
  e.Subscribe([&](int v) { got.push_back(v * 10 + 2); });
  // Each handler adds its own last digit, so 31 before 32 proves both the argument and the
  // subscription order.
  e.Raise(3);
  EXPECT_EQ(got, (std::vector<int>{31, 32}));
}

TEST(Event, ReentryRules) {
  Event<> e;
  std::vector<std::string> got;
  SubscriptionId second = 0;
  e.Subscribe([&] {
    got.push_back("first");
    e.Unsubscribe(second);                         // not reached yet: not called now
    e.Subscribe([&] { got.push_back("added"); });  // heard from the next raise
  });
  second = e.Subscribe([&] { got.push_back("second"); });
  e.Raise();
  EXPECT_EQ(got, (std::vector<std::string>{"first"}));
  got.clear();
  e.Raise();
  EXPECT_EQ(got, (std::vector<std::string>{"first", "added"}));
}

TEST(Event, SelfUnsubscribeAndGuards) {
  Event<> e;
  int once = 0, guarded = 0;
  // Captured by reference, since the id is known only once Subscribe has returned.
  SubscriptionId id = 0;
  id = e.Subscribe([&] {
    ++once;
    e.Unsubscribe(id);
  });
  auto token = std::make_shared<int>(1);
  e.Subscribe([&] { ++guarded; }, token);
  e.Raise();
  // The event must not keep the token alive itself: dropping this last reference has to end the
  // guarded subscription.
  token.reset();
  e.Raise();
  EXPECT_EQ(once, 1);
  EXPECT_EQ(guarded, 1);
  EXPECT_TRUE(e.Empty());
}

TEST(Tween, EaseValuesAtSamplePoints) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InOutSine, 0.5f, 0.5f},     {Ease::OutSine, 0.5f, 0.7071068f}, {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::OutBack, 1.0f, 1.0f},       {Ease::OutBounce, 1.0f, 1.0f},
      {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::OutCubic, 0.5f, 0.875f}};
  for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease);
}

TEST(Tween, FloatTweenDefaultEaseCompletesOnceAndLinkedTweenDies) {
  Engine engine;
  float value = -1.0f;
  int completed = 0;
  engine.Tweens().To([&](float v) { value = v; }, 0.0f, 1.0f, 1.0f)->OnComplete([&] { ++completed; });
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_NEAR(value, 0.75f, 1e-3f);  // OutQuad at one half
  // 70 frames in all run 10 past the end of the one-second tween, so a repeated completion or an
  // overshoot would show.
  for (int i = 0; i < 40; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_EQ(completed, 1);

  auto token = std::make_shared<int>(0);
  float linked = 0.0f;
  engine.Tweens().To([&](float v) { linked = v; }, 0.0f, 1.0f, 1.0f)->SetLink(token);
  engine.Frame(1.0 / 60.0);
  engine.Frame(1.0 / 60.0);
  const float seen = linked;
  token.reset();
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(linked, seen);
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST(Tween, YoyoLoopsForeverAndKillByTarget) {
  Engine engine;
  float scale = 1.0f;
  int target = 0;
  engine.Tweens()
      .To([&](float v) { scale = v; }, 1.0f, 1.05f, 0.5f)
      ->SetEase(Ease::InOutSine)
      ->SetLoops(-1, LoopType::Yoyo)
      ->SetTarget(&target);
  engine.Frame(0.0);
  // 30 frames are one 0.5 s leg up to 1.05, and the next 30 are the leg back to 1.0. The 600 after
  // that cover 20 more legs without the tween ending.
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_NEAR(scale, 1.05f, 1e-4f);
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_NEAR(scale, 1.0f, 1e-4f);
  for (int i = 0; i < 600; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_EQ(engine.Tweens().ActiveCount(), 1u);
  engine.Tweens().Kill(&target);
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST(Tween, SequenceOfIntervalTweenAndCallbackInOrder) {
  Engine engine;
  std::vector<std::string> trace;
  float v = 0.0f;
  engine.Tweens()
      .CreateSequence()
      ->AppendInterval(0.5f)
      ->AppendCallback([&] { trace.push_back("after interval"); })
      ->Append(engine.Tweens().To([&](float x) { v = x; }, 0.0f, 10.0f, 0.5f)->SetEase(Ease::Linear))
      ->AppendCallback([&] { trace.push_back("end v=" + std::to_string(static_cast<int>(v))); });
  engine.Frame(0.0);
  for (int i = 0; i < 29; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_TRUE(trace.empty());
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(trace.size(), 1u);
  for (int i = 0; i < 15; ++i) engine.Frame(1.0 / 60.0);
  // A quarter second into the half-second tween, linear easing gives 5; the default OutQuad would
  // give 7.5.
  EXPECT_NEAR(v, 5.0f, 1e-3f);
  // 15 frames finish the tween; one more leaves room for rounding in the summed frame times.
  for (int i = 0; i < 16; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"after interval", "end v=10"}));
}

TEST(Random, BoundsAndDeterminism) {
  Random r(42);
  std::map<int, int> seen;
  bool hitLow = false, hitHigh = false;
  // The outer 0.01 of a range 20 wide is hit about once in 2000 draws, so 20000 draws give some 10
  // hits at each end. The fixed seed keeps the outcome repeatable.
  for (int i = 0; i < 20000; ++i) {
    const int v = r.Range(0, 5);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
    ++seen[v];
    const float f = r.Range(-10.0f, 10.0f);
    ASSERT_GE(f, -10.0f);
    ASSERT_LE(f, 10.0f);
    hitLow |= f < -9.99f;
    hitHigh |= f > 9.99f;
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_TRUE(hitLow && hitHigh);
  EXPECT_EQ(r.Range(3, 3), 3) << "empty range gives its lower bound";
  Random a(7), b(7), c(8);
  std::vector<int> la{1, 2, 3, 4, 5, 6, 7, 8}, lb = la, lc = la;
  a.Shuffle(la);
  b.Shuffle(lb);
  c.Shuffle(lc);
  EXPECT_EQ(la, lb);
  EXPECT_NE(la, lc);
}

TEST(Log, CaptureSeesLinesAtEveryLevel) {
  LogCapture capture;
  SetLogLevel(LogLevel::Error);
  LogDebug("quiet line");
  LogWarn("soundd True");
  // Puts the level back, because SetLogLevel is not tied to the capture and would otherwise carry
  // over into later tests.
  SetLogLevel(LogLevel::Info);
  EXPECT_TRUE(capture.Contains("quiet line"));
  EXPECT_EQ(capture.Count("soundd"), 1);
  EXPECT_EQ(capture.CountAtLeast(LogLevel::Warn), 1);
}

TEST(MainThreadQueue, WorkPostedFromAThreadRunsAtTheNextFrame) {
  Engine engine;
  int ran = 0;
  std::thread worker([&] { engine.GetMainThreadQueue().Post([&] { ++ran; }); });
  // Joining first makes sure the post is complete, and that a count of 0 means the work is waiting
  // and not merely late.
  worker.join();
  EXPECT_EQ(ran, 0);
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(ran, 1);
}
