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

TEST(Candle, OneCharacterLightsInTwoSecondsTwoInOne) {
  struct Case {
    int characters;
    int steps;  // 0.02 s each
  };
  for (const Case c : {Case{1, 100}, Case{2, 50}}) {
    CandleRig rig;
    for (int i = 0; i < c.characters; ++i) rig.AddFireChar({0.2f * static_cast<float>(i), 0, 0});
    rig.Frame();  // the characters register; contacts start with the next step
    const uint64_t before = rig.Steps();
    const int steps = rig.StepsUntilLit(200);
    ASSERT_GT(steps, 0) << c.characters;
    // The step that saw the characters first counts too.
    EXPECT_NEAR(static_cast<double>(rig.Steps() - before + 1), c.steps, 1.0) << c.characters;
    EXPECT_EQ(rig.events, (std::vector<std::string>{"lit", "content"}));
  }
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
