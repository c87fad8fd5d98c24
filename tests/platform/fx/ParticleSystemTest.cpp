/*
 * Steps particle systems by fixed amounts of time and judges emission, ageing and the pool limit
 * mainly by the number of live particles. Play starts emission, Simulate emits, moves and ages,
 * and Stop ends emission while live particles run out their time; Emit adds particles without
 * Play. Most tests call Simulate directly, and one goes through the engine's frame instead. The
 * last test runs a drawing and a headless engine from the same seed and expects them to stay in
 * step.
 */
#include "platform/fx/ParticleSystem.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class ParticleSystemTest : public ::testing::Test {
 protected:
  ParticleSystem& Make(const char* name, Transform* parent = nullptr) {
    GameObject& o = engine.CreateObject(name, parent);
    return o.AddComponent<ParticleSystem>();
  }
  static void Run(ParticleSystem& ps, float seconds, float step = 0.05f) {
    // The margin keeps rounding from adding a step: 0.5 s in steps of 0.05 s is ten steps, even if
    // the summed time lands just under 0.5.
    for (float t = 0.0f; t < seconds - 1e-4f; t += step) ps.Simulate(step);
  }
  Engine engine;
};

}  // namespace

TEST_F(ParticleSystemTest, StopEndsEmissionAndLiveParticlesFadeOutOverTheirLifetime) {
  ParticleSystem& ps = Make("Sparks");
  ps.settings.looping = true;
  ps.settings.rateOverTime = 100.0f;
  ps.settings.lifetime = {1.0f, 1.0f};
  // Far above the 50 particles expected from 100 per second over 0.5 s, so the limit plays no part
  // in the count.
  ps.settings.maxParticles = 500;
  ps.Play();
  Run(ps, 0.5f);
  const size_t live = ps.ParticleCount();
  EXPECT_NEAR(static_cast<float>(live), 50.0f, 1.0f);
  ps.Stop();
  EXPECT_FALSE(ps.IsEmitting());
  EXPECT_TRUE(ps.IsAlive());
  size_t last = live;
  for (int i = 0; i < 9; ++i) {  // 0.45 s: nothing has reached its lifetime of 1 s yet
    ps.Simulate(0.05f);
    EXPECT_EQ(ps.ParticleCount(), last);
  }
  // The smallest alpha belongs to the oldest particles, by now about 0.95 s into their 1 s.
  float oldestAlpha = 1.0f;
  for (const Particle& p : ps.Particles()) oldestAlpha = std::min(oldestAlpha, p.colour.w);
  EXPECT_LT(oldestAlpha, 0.1f);  // the oldest are nearly faded (end colour has alpha 0)
  // Twelve more steps bring the time since Stop to 1.05 s, longer than even the youngest particle
  // can live. On the way the count may only fall.
  for (int i = 0; i < 12; ++i) {
    ps.Simulate(0.05f);
    EXPECT_LE(ps.ParticleCount(), last);
    last = ps.ParticleCount();
  }
  EXPECT_EQ(ps.ParticleCount(), 0u);
  EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildSystems) {
  ParticleSystem& parent = Make("Parent");
  ParticleSystem& child = Make("Child", &parent.GetTransform());
  ParticleSystem& grandchild = Make("Grandchild", &child.GetTransform());
  parent.Play();
  EXPECT_TRUE(child.IsEmitting());
  EXPECT_TRUE(grandchild.IsEmitting());
  parent.Stop();
  EXPECT_FALSE(child.IsEmitting());
  EXPECT_FALSE(grandchild.IsEmitting());
  // With false only the system itself starts. The Stop before it matters, since a child still
  // emitting from the first Play would hide the difference.
  parent.Play(false);
  EXPECT_TRUE(parent.IsEmitting());
  EXPECT_FALSE(child.IsEmitting());
}

TEST_F(ParticleSystemTest, BurstsFireAtTheirTimesAndAOneShotSystemEndsAfterItsDuration) {
  ParticleSystem& ps = Make("Puff");
  ps.settings.duration = 1.0f;
  ps.settings.rateOverTime = 0.0f;
  // The later burst is listed first, so firing must go by time and not by list order. With a rate
  // of 0 the bursts are the only source.
  ps.settings.bursts = {{0.5f, 5}, {0.0f, 10}};
  ps.settings.lifetime = {5.0f, 5.0f};
  ps.Play();
  ps.Simulate(0.05f);
  EXPECT_EQ(ps.ParticleCount(), 10u);
  // The clock goes from 0.05 s to about 0.45 s, short of the second burst, then to 0.55 s, past
  // it, and last to 1.55 s, beyond the duration of 1 s. Particles live 5 s, so all 15 are still
  // there.
  Run(ps, 0.4f);
  EXPECT_EQ(ps.ParticleCount(), 10u);
  Run(ps, 0.1f);
  EXPECT_EQ(ps.ParticleCount(), 15u);
  Run(ps, 1.0f);
  EXPECT_FALSE(ps.IsEmitting());
  EXPECT_EQ(ps.ParticleCount(), 15u);
}

TEST_F(ParticleSystemTest, LoopingSystemBurstsEveryCycle) {
  ParticleSystem& ps = Make("Pulse");
  ps.settings.duration = 0.5f;
  ps.settings.looping = true;
  ps.settings.rateOverTime = 0.0f;
  ps.settings.bursts = {{0.0f, 3}};
  ps.settings.lifetime = {10.0f, 10.0f};
  ps.Play();
  Run(ps, 2.0f);  // cycles starting at 0, 0.5, 1.0, 1.5 (and 2.0 reached at the last step)
  EXPECT_GE(ps.ParticleCount(), 12u);
  EXPECT_LE(ps.ParticleCount(), 15u);
}

TEST_F(ParticleSystemTest, FullPoolDropsNewParticlesAndNothingIsReallocated) {
  ParticleSystem& ps = Make("Fountain");
  ps.settings.maxParticles = 20;
  ps.settings.looping = true;
  ps.settings.rateOverTime = 1000.0f;
  ps.Play();
  // One step asks for 1000 * 0.05 = 50 particles with room for 20, so the pool is full before its
  // address is taken.
  ps.Simulate(0.05f);
  const Particle* pool = ps.Particles().data();
  for (int i = 0; i < 100; ++i) ps.Simulate(0.05f);
  EXPECT_EQ(ps.ParticleCount(), 20u);
  EXPECT_EQ(ps.Particles().data(), pool);
  ps.Emit(50);
  EXPECT_EQ(ps.ParticleCount(), 20u);
}

TEST_F(ParticleSystemTest, IdleSystemDoesNoWorkAndDrawsNoRandomness) {
  ParticleSystem& ps = Make("Idle");
  ps.settings.rateOverTime = 100.0f;
  // Must be a copy: a reference would be compared with itself. If the idle steps drew nothing,
  // both generators give the same next bits.
  Random before = engine.GetRandom();
  for (int i = 0; i < 100; ++i) ps.Simulate(0.05f);  // never played
  EXPECT_EQ(ps.ParticleCount(), 0u);
  EXPECT_EQ(engine.GetRandom().NextBits(), before.NextBits());
}

TEST_F(ParticleSystemTest, ParticlesMoveUnderGravityAndShrinkOverLife) {
  ParticleSystem& ps = Make("Drop");
  ps.GetTransform().SetPosition({1, 2, 3});
  ps.settings.spreadAngle = 0.0f;
  ps.settings.speed = {4.0f, 4.0f};
  ps.settings.direction = {0, 1, 0};
  ps.settings.gravity = {0, -10, 0};
  ps.settings.lifetime = {2.0f, 2.0f};
  ps.settings.startSize = 1.0f;
  ps.settings.endSize = 0.0f;
  ps.Emit(1);
  // Small steps keep the stepwise motion close to the formula. After 0.4 s the height is 2 + 1.6 -
  // 0.8 = 2.8, the upward speed 4 - 10 * 0.4 = 0, and a fifth of the 2 s life has taken the size
  // from 1 to 0.8.
  const float dt = 0.001f;
  for (int i = 0; i < 400; ++i) ps.Simulate(dt);  // 0.4 s: the peak of a 4 m/s throw
  ASSERT_EQ(ps.ParticleCount(), 1u);
  const Particle& p = ps.Particles()[0];
  EXPECT_NEAR(p.position.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.position.y, 2.0f + 4.0f * 0.4f - 5.0f * 0.16f, 0.01f);
  EXPECT_NEAR(p.velocity.y, 0.0f, 1e-3f);
  EXPECT_NEAR(p.size, 0.8f, 1e-3f);
}

TEST_F(ParticleSystemTest, UpdateSimulatesWithTheFrameTime) {
  ParticleSystem& ps = Make("Auto");
  ps.settings.looping = true;
  ps.settings.rateOverTime = 60.0f;
  ps.Play();
  // Nobody calls Simulate here. Thirty frames of 1/60 s make 0.5 s, which at 60 per second gives
  // 30 particles.
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_NEAR(static_cast<float>(ps.ParticleCount()), 30.0f, 1.0f);
}

// Headless particles only age: the same ones live and die and the random source is drawn as often as
// when drawing, so a headless run stays the run a window would play.
TEST(ParticleSystemHeadless, LiveCountsAndRandomDrawsMatchADrawingEngine) {
  Engine drawing(42), headless(42);
  headless.SetDrawing(false);
  auto make = [](Engine& engine) -> ParticleSystem& {
    ParticleSystem& ps = engine.CreateObject("Sparks").AddComponent<ParticleSystem>();
    ps.settings.looping = true;
    ps.settings.duration = 0.4f;
    ps.settings.rateOverTime = 60.0f;
    ps.settings.bursts = {{0.1f, 8}};
    // Lifetimes are drawn from a wide range, so one draw out of step would soon change who dies
    // when, and with it the counts.
    ps.settings.lifetime = {0.2f, 0.9f};
    ps.settings.shapeRadius = 0.5f;
    ps.settings.maxParticles = 30;  // full at times: the drops depend on who is still alive
    ps.Play();
    return ps;
  };
  ParticleSystem& a = make(drawing);
  ParticleSystem& b = make(headless);
  bool sawFull = false;
  for (int frame = 0; frame < 120; ++frame) {
    a.Simulate(1.0f / 60.0f);
    b.Simulate(1.0f / 60.0f);
    ASSERT_EQ(a.ParticleCount(), b.ParticleCount()) << "frame " << frame;
    sawFull = sawFull || a.ParticleCount() == 30u;
  }
  // Guards the test itself: without a full pool the dropping of particles would never have been
  // compared.
  EXPECT_TRUE(sawFull);
  EXPECT_EQ(drawing.GetRandom().NextBits(), headless.GetRandom().NextBits());
}
