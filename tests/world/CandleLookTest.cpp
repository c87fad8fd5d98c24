// The candle's look: a ring on the ground while it waits to be lit, a burst when it lights, then the
// flame; nothing is added or moved while the engine draws nothing.
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/scene/Renderable.h"
#include "world/Candle.h"
#include "world/WorldLooks.h"

#include <gtest/gtest.h>

namespace emberfrost {
namespace {

struct CandleRig {
  platform::Engine engine;
  platform::GameObject& object = engine.CreateObject("Candle");
  Candle& candle = object.AddComponent<Candle>();
  platform::Renderable& flame =
      engine.CreateObject("Flame", &object.GetTransform()).AddComponent<platform::Renderable>();
  CandleLook& look = object.AddComponent<CandleLook>();

  // Drawing is switched and the look is wired before the first frame runs. The flame starts
  // hidden, so its later appearance is the look's doing.
  explicit CandleRig(bool drawing) {
    engine.SetDrawing(drawing);
    look.candle = &candle;
    look.flame = &flame;
    flame.Object().SetActive(false);
  }
  // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.1 s gives 6 frames, 0.5 s
  // gives 30.
  void Seconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) engine.Frame(1.0 / 60.0);
  }
};

TEST(CandleLookTest, UnlitShowsTheRingLightingBurstsThenTheFlameBurns) {
  CandleRig rig(true);
  rig.Seconds(0.1f);
  ASSERT_NE(rig.look.RingTrack(), nullptr);
  EXPECT_TRUE(rig.look.RingTrack()->Object().ActiveSelf());
  EXPECT_FALSE(rig.look.RingProgress()->Object().ActiveSelf()) << "no progress yet";
  EXPECT_FALSE(rig.look.Burst()->Object().ActiveSelf());
  EXPECT_FALSE(rig.flame.Object().ActiveSelf());

  rig.candle.LightManually();
  rig.Seconds(0.1f);
  EXPECT_TRUE(rig.look.Burst()->Object().ActiveSelf());
  EXPECT_FALSE(rig.look.RingTrack()->Object().ActiveSelf());
  EXPECT_TRUE(rig.flame.Object().ActiveSelf());
  // Sampled about 0.1 s after lighting, while the burst still shows, to compare with the settled
  // glow.
  const float burstGlow = rig.flame.glowRadius;
  rig.Seconds(CandleLook::kBurstSeconds);
  EXPECT_FALSE(rig.look.Burst()->Object().ActiveSelf()) << "the burst is over";
  EXPECT_TRUE(rig.flame.Object().ActiveSelf());
  EXPECT_GT(burstGlow, rig.flame.glowRadius) << "the flame pops when it lights, then settles";
  EXPECT_GT(rig.flame.glowRadius, 1.0f);
}

TEST(CandleLookTest, HeadlessRunsAddNothing) {
  CandleRig rig(false);
  // Counted after the rig is built, so the flame is already included and only later additions
  // would change it.
  const size_t children = rig.object.GetTransform().ChildCount();
  rig.candle.LightManually();
  rig.Seconds(0.5f);
  EXPECT_EQ(rig.look.RingTrack(), nullptr);
  EXPECT_EQ(rig.object.GetTransform().ChildCount(), children);
}

}  // namespace
}  // namespace emberfrost
