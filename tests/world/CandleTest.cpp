#include "WorldFixture.h"

#include "world/Candle.h"

#include <gtest/gtest.h>

namespace emberfrost::testing {
namespace {

struct CandleRig : WorldFixture {
  CandleRig() {
    platform::GameObject& o = engine.CreateObject("Candle");
    o.SetTag("Candle");
    o.AddComponent<platform::SphereCollider>(1.1f, true);
    candle = &o.AddComponent<Candle>();
    candle->SetData(2.0f);
    candle->onLit.Subscribe([this] { events.push_back("lit"); });
    candle->onLitContentEvent.Subscribe([this] { events.push_back("content"); });
  }
  // Physics steps until the candle is lit (at most `limit`).
  int StepsUntilLit(int limit) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (candle->IsLit()) return i;
    }
    return -1;
  }
  Candle* candle = nullptr;
  std::vector<std::string> events;
};

// Exactly the documented counts: 0.02 s a step per character, 2 s (or 7 s) of lighting in all.
TEST(Candle, LightsAfterExactlyItsTimeInStepsOneCharacterOrTwo) {
  struct Case {
    float required;  // [s]
    int characters;
    int steps;  // physics steps of 0.02 s in which it grew, the lighting one included
  };
  for (const Case c : {Case{2.0f, 1, 100}, Case{2.0f, 2, 50}, Case{7.0f, 1, 350}, Case{1.5f, 1, 75}}) {
    CandleRig rig;
    rig.candle->SetData(c.required);
    for (int i = 0; i < c.characters; ++i) rig.AddFireChar({0.2f * static_cast<float>(i), 0, 0});
    int grew = 0;
    for (int i = 0; i < 2 * c.steps && !rig.candle->IsLit(); ++i) {
      const float before = rig.candle->Progress();
      rig.Frame();
      if (rig.candle->Progress() > before) ++grew;
    }
    ASSERT_TRUE(rig.candle->IsLit()) << c.required << " s, " << c.characters;
    EXPECT_EQ(grew, c.steps) << c.required << " s, " << c.characters;
    EXPECT_EQ(rig.events, (std::vector<std::string>{"lit", "content"}));
  }
}

// At 60 frames a second with a frozen and an unfrozen character inside, whichever the engine reports
// last: the unfrozen one lights it in its 100 steps, with no draining between the steps.
TEST(Candle, FrozenCharacterBesideALightingOneDoesNotHoldItBackAt60Fps) {
  for (bool frozenFirst : {false, true}) {
    CandleRig rig;
    FireChar& a = rig.AddFireChar({0, 0, 0}, "A");
    FireChar& b = rig.AddFireChar({0.2f, 0, 0}, "B");
    (frozenFirst ? a : b).Freeze();
    int frames = 0, drained = 0;
    while (!rig.candle->IsLit() && frames < 300) {
      const float before = rig.candle->Progress();
      rig.engine.Frame(1.0 / 60.0);
      ++frames;
      if (rig.candle->Progress() < before) ++drained;
    }
    ASSERT_TRUE(rig.candle->IsLit()) << "frozen first: " << frozenFirst << ", progress " << rig.candle->Progress();
    EXPECT_EQ(drained, 0) << frozenFirst;
    EXPECT_NEAR(frames, 120, 3) << frozenFirst;
  }
  // Once the unfrozen one leaves, the frozen one alone lets it drain.
  CandleRig rig;
  FireChar& lighting = rig.AddFireChar({0, 0, 0}, "A");
  rig.AddFireChar({0.2f, 0, 0}, "B").Freeze();
  rig.Frames(50);
  const float grown = rig.candle->Progress();
  EXPECT_GT(grown, 0.9f);
  lighting.GetTransform().SetPosition({6, 0, 0});
  rig.Frames(10);
  EXPECT_FALSE(rig.candle->IsLoading());
  EXPECT_LT(rig.candle->Progress(), grown - 0.15f);
}

TEST(Candle, LeftAtThreeQuartersDrainsAndResumesFromWhatIsLeft) {
  CandleRig rig;
  FireChar& f = rig.AddFireChar({0, 0, 0});
  rig.Frames(76);  // 1.5 s inside
  EXPECT_NEAR(rig.candle->Progress(), 1.5f, 0.03f);
  f.GetTransform().SetPosition({5, 0, 0});
  rig.Frames(25);  // 0.5 s away: drains at the rate of time
  EXPECT_FALSE(rig.candle->IsLoading());
  EXPECT_NEAR(rig.candle->Progress(), 1.0f, 0.05f);
  f.GetTransform().SetPosition({0, 0, 0});
  const int steps = rig.StepsUntilLit(200);
  EXPECT_NEAR(steps, 50, 2);  // the remaining second
}

TEST(Candle, FrozenCharacterAndKingDoNotLight) {
  CandleRig rig;
  FireChar& f = rig.AddFireChar({0, 0, 0});
  f.Freeze();
  platform::GameObject& king = rig.engine.CreateObject("King");
  king.SetTag("IceChar");
  king.AddComponent<platform::Rigidbody>(true);
  king.AddComponent<platform::CapsuleCollider>(0.5f, 1.9f, true);
  rig.Frames(150);
  EXPECT_FALSE(rig.candle->IsLit());
  EXPECT_FLOAT_EQ(rig.candle->Progress(), 0.0f);
}

TEST(Candle, KingInsideDoesNotStopTheDraining) {
  CandleRig rig;
  FireChar& f = rig.AddFireChar({0, 0, 0});
  rig.Frames(50);
  f.GetTransform().SetPosition({6, 0, 0});
  platform::GameObject& king = rig.engine.CreateObject("King");
  king.SetTag("IceChar");
  king.AddComponent<platform::Rigidbody>(true);
  king.AddComponent<platform::CapsuleCollider>(0.5f, 1.9f, true);
  rig.Frames(2);
  const float p = rig.candle->Progress();
  rig.Frames(10);
  EXPECT_LT(rig.candle->Progress(), p - 0.15f);
}

TEST(Candle, LightManuallyShowsLitWithoutTheContentEvent) {
  CandleRig rig;
  rig.candle->LightManually();
  EXPECT_TRUE(rig.candle->IsLit());
  EXPECT_FLOAT_EQ(rig.candle->DisplayedProgress(), 1.0f);
  EXPECT_FLOAT_EQ(rig.candle->Progress(), 0.0f);
  rig.candle->LightManually();
  EXPECT_EQ(rig.events, (std::vector<std::string>{"lit", "lit"}));
}

TEST(Candle, ProgressDrainsBelowZeroByLessThanAFrameAndShowsZero) {
  CandleRig rig;
  FireChar& f = rig.AddFireChar({0, 0, 0});
  rig.Frames(5);
  f.GetTransform().SetPosition({6, 0, 0});
  rig.Frames(20);
  EXPECT_LE(rig.candle->Progress(), 0.0f);
  EXPECT_GT(rig.candle->Progress(), -0.02f);
  EXPECT_FLOAT_EQ(rig.candle->DisplayedProgress(), 0.0f);
}

}  // namespace
}  // namespace emberfrost::testing
