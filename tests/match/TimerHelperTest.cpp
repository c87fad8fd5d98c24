/*
 * Runs the countdown timer on a real engine in steps of a sixtieth of a second and checks which
 * events it raises, in which order and at what game time. The fixture's subscribers write the
 * events into one list, which the tests compare with an expected sequence. A test calls SetData
 * before StartTimer, since the time limit is taken from the game data there, and then advances the
 * engine. Many runs stop half-way through a second, so that a frame more or less cannot change the
 * number of ticks.
 */
#include "core/GameData.h"
#include "match/TimerHelper.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace emberfrost;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A timer on the real engine that writes every event, with the game time it was raised at.
struct TimerFixture {
  struct Entry {
    std::string what;  // "tick N", "bonus", "finish"
    double at;
  };
  platform::Engine engine;
  GameData data;
  // Must stay below engine, because members are initialised in declaration order and this one is
  // created through it.
  TimerHelper& timer = engine.CreateObject("GameController").AddComponent<TimerHelper>();
  std::vector<Entry> events;

  TimerFixture() {
    timer.onTick.Subscribe([this](int t) { events.push_back({"tick " + std::to_string(t), Now()}); });
    timer.onBonus.Subscribe([this] { events.push_back({"bonus", Now()}); });
    timer.onFinish.Subscribe([this] { events.push_back({"finish", Now()}); });
    engine.Frame(kFrame);
  }
  double Now() const { return engine.GetTime().time; }
  void RunSeconds(double s) {
    // Adding 0.5 rounds to the nearest whole frame, so a quotient just under 1530 for 25.5 s is
    // not cut to 1529.
    for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i) engine.Frame(kFrame);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Entry& e : events) out.push_back(e.what);
    return out;
  }
};

// Counts down with both ends included, so Ticks(29, 0) has 30 entries.
std::vector<std::string> Ticks(int from, int to) {
  std::vector<std::string> out;
  for (int t = from; t >= to; --t) out.push_back("tick " + std::to_string(t));
  return out;
}

}  // namespace

TEST(TimerHelper, CountsFromTheLevelsTimeLimit) {
  struct Case {
    bool bonus;
    int expected;
  };
  for (const Case c : {Case{false, 30}, Case{true, 20}}) {
    TimerFixture f;
    f.timer.SetData(f.data, c.bonus);
    EXPECT_EQ(f.timer.time(), c.expected);
    EXPECT_TRUE(f.events.empty()) << "SetData raises nothing";
  }
}

TEST(TimerHelper, TicksEverySecondFrom29To0ThenFinishesAt30Seconds) {
  TimerFixture f;
  f.timer.SetData(f.data, false);
  // The fixture has already run a frame, so times are measured from here and not from zero.
  const double start = f.Now();
  f.timer.StartTimer();
  EXPECT_TRUE(f.events.empty()) << "no tick when the countdown starts";
  f.RunSeconds(31.0);
  std::vector<std::string> expected = Ticks(29, 0);
  expected.push_back("finish");
  ASSERT_EQ(f.Names(), expected);
  // Tick 29 is due after 1 s and tick 0 after 30 s. Ticks can fall only on frames, hence the
  // tolerance of one frame.
  for (int i = 0; i < 30; ++i) EXPECT_NEAR(f.events[i].at - start, i + 1.0, kFrame + 1e-9) << f.events[i].what;
  EXPECT_EQ(f.events[30].at, f.events[29].at) << "the finish follows the 0 tick in the same step";
  EXPECT_FALSE(f.timer.isRunning() && f.timer.time() != 0);
}

TEST(TimerHelper, StartingAtZeroFinishesAtOnceWithoutATick) {
  TimerFixture f;
  // Has to be set before SetData, which takes the limit from the data.
  f.data.gameTime = 0;  // not a valid tuning value, but the timer must still behave
  f.timer.SetData(f.data, false);
  f.timer.StartTimer();
  EXPECT_EQ(f.Names(), std::vector<std::string>{"finish"});
  f.RunSeconds(3.0);
  EXPECT_EQ(f.events.size(), 1u);
}

TEST(TimerHelper, BonusRaisesBonusThenTickAndTheCountdownGoesOnFromTheRaisedValue) {
  TimerFixture f;
  f.timer.SetData(f.data, false);
  f.timer.StartTimer();
  // 25 ticks have passed, 30 - 25 = 5, and half of the running second is left.
  f.RunSeconds(25.5);  // 5 remaining, half-way through a second
  ASSERT_EQ(f.timer.time(), 5);
  f.events.clear();
  f.timer.GiveBonus();
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"bonus", "tick 7"}));
  const double bonusAt = f.Now();
  // The bonus makes 5 into 7. The next tick comes after 0.5 s and the last 6 s later, so 8 s is
  // enough to reach the finish.
  f.RunSeconds(8.0);
  std::vector<std::string> expected{"bonus", "tick 7"};
  for (const std::string& t : Ticks(6, 0)) expected.push_back(t);
  expected.push_back("finish");
  ASSERT_EQ(f.Names(), expected) << "the finish comes with the seventh tick after the bonus";
  EXPECT_NEAR(f.events[2].at - bonusAt, 0.5, kFrame + 1e-9) << "the running second is not restarted";
}

TEST(TimerHelper, BonusAtOneRemainingKeepsTheCountdownGoing) {
  TimerFixture f;
  f.timer.SetData(f.data, false);
  f.timer.StartTimer();
  f.RunSeconds(29.5);
  ASSERT_EQ(f.timer.time(), 1);
  // Raises 1 to 3. The tick due half a second later then gives 2, where without the bonus it would
  // have given 0 and the finish.
  f.timer.GiveBonus();
  f.RunSeconds(1.0);
  EXPECT_EQ(f.timer.time(), 2);
  EXPECT_TRUE(f.timer.isRunning());
  EXPECT_EQ(f.Names().back(), "tick 2");
}

TEST(TimerHelper, StopEndsEverything) {
  struct Case {
    const char* name;
    bool fromATick;  // stopped by a tick subscriber, inside the countdown
  };
  for (const Case c : {Case{"from outside", false}, Case{"from a tick", true}}) {
    TimerFixture f;
    f.timer.SetData(f.data, false);
    if (c.fromATick)
      f.timer.onTick.Subscribe([&f](int t) {
        if (t == 0) f.timer.Stop();
      });
    f.timer.StartTimer();
    // 29.5 s leaves just the 0 tick to come, and it is the one whose subscriber stops the timer.
    // At 10.5 s the stop comes from the test, between two ticks.
    f.RunSeconds(c.fromATick ? 29.5 : 10.5);
    if (!c.fromATick) f.timer.Stop();
    const size_t before = f.events.size();
    f.RunSeconds(c.fromATick ? 2.0 : 30.0);
    EXPECT_FALSE(f.timer.isRunning()) << c.name;
    // Stopped by the 0 tick itself: that tick was raised, the finish never is.
    EXPECT_EQ(f.events.size(), before + (c.fromATick ? 1u : 0u)) << c.name;
    for (const std::string& n : f.Names()) EXPECT_NE(n, "finish") << c.name;
  }
}

TEST(TimerHelper, BonusAfterTheEndRaisesButDoesNotResume) {
  TimerFixture f;
  f.timer.SetData(f.data, true);
  f.timer.StartTimer();
  // A bonus level lasts 20 s, so the countdown is over by now.
  f.RunSeconds(21.0);
  ASSERT_EQ(f.Names().back(), "finish");
  f.events.clear();
  f.timer.GiveBonus();
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"bonus", "tick 2"}));
  f.RunSeconds(3.0);
  EXPECT_EQ(f.events.size(), 2u);
}

TEST(TimerHelper, HoldsWhileTheGameClockIsPaused) {
  TimerFixture f;
  f.timer.SetData(f.data, false);
  f.timer.StartTimer();
  // Two ticks are done and half a second of the third has run. That half must survive the pause:
  // tick 27 comes 0.5 s after the clock resumes, and the next would need 1.5 s.
  f.RunSeconds(2.5);
  f.engine.SetTimeScale(0.0f);
  f.RunSeconds(10.0);
  EXPECT_EQ(f.timer.time(), 28);
  f.engine.SetTimeScale(1.0f);
  f.RunSeconds(1.0);
  EXPECT_EQ(f.timer.time(), 27);
}
