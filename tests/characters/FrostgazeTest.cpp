#include "../world/WorldFixture.h"

#include "characters/PlayerControllers.h"

#include <gtest/gtest.h>

namespace emberfrost::testing {
namespace {

// A king at the origin facing +z with the default sensor (touch 1, range 10, angle 30, eye at 1.2).
struct SensorRig : WorldFixture {
  SensorRig() {
    platform::GameObject& k = engine.CreateObject("King");
    k.SetTag("IceChar");
    king = &k.AddComponent<IceChar>();
    platform::GameObject& eye = engine.CreateObject("Eye", &k.GetTransform());
    eye.GetTransform().SetLocalPosition({0, 1.2f, 0});
    sensor = &k.AddComponent<Frostgaze>();
    sensor->eye = &eye.GetTransform();
    sensor->vision_height_above = 1.0f;
    sensor->onAttack.Subscribe([this](FireChar& f) { attacked.push_back(&f); });
  }
  void Wall(glm::vec3 at, glm::vec3 size) {
    platform::GameObject& w = engine.CreateObject("Wall");
    w.GetTransform().SetPosition(at);
    w.AddComponent<platform::BoxCollider>(size, false);
  }
  IceChar* king = nullptr;
  Frostgaze* sensor = nullptr;
  std::vector<FireChar*> attacked;
};

// With many characters about, a sensor looks only at those near it; what it freezes, and in which order,
// must be what looking at every one gives: registry order, the view taken again after each freeze.
TEST(Frostgaze, InACrowdOnlyTheNearOnesAreFrozenInRegistryOrder) {
  SensorRig rig;
  std::vector<FireChar*> far;
  for (int i = 0; i < 40; ++i)
    far.push_back(&rig.AddFireChar(
        {-200.0f + 3.0f * static_cast<float>(i % 8), 1.2f, -150.0f + 3.0f * static_cast<float>(i / 8)}));
  FireChar& beyondRange = rig.AddFireChar({0, 1.2f, 10.5f});  // within the grid's margin, outside the sector
  FireChar& ahead = rig.AddFireChar({0.5f, 1.2f, 6});
  FireChar& behind = rig.AddFireChar({0, 0, -0.5f});  // touched
  FireChar& offSide = rig.AddFireChar({4, 1.2f, 2});  // near, outside the sector
  FireChar& nearer = rig.AddFireChar({-0.3f, 1.2f, 2});
  rig.Frame();
  EXPECT_EQ(rig.attacked, (std::vector<FireChar*>{&behind, &ahead, &nearer}));
  EXPECT_FALSE(beyondRange.IsFrozen());
  EXPECT_FALSE(offSide.IsFrozen());
  for (FireChar* f : far) EXPECT_FALSE(f->IsFrozen());
}

// Whoever hears of a freeze may move the king: the rest of the pass looks from where he now stands, at
// the characters after the frozen one in registry order (those before it were looked at already).
TEST(Frostgaze, AKingMovedByAFreezeLooksOnFromHisNewPlaceInTheSamePass) {
  SensorRig rig;
  for (int i = 0; i < 40; ++i) rig.AddFireChar({-200.0f + 3.0f * static_cast<float>(i), 1.2f, -150.0f});
  FireChar& before = rig.AddFireChar({100, 1.2f, 104});  // ahead of the new place, earlier in the registry
  FireChar& first = rig.AddFireChar({0, 1.2f, 5});
  FireChar& after = rig.AddFireChar({100.3f, 1.2f, 105});
  rig.sensor->onAttack.Subscribe([&](FireChar& f) {
    if (&f == &first) rig.king->GetTransform().SetPosition({100, 0, 100});
  });
  rig.Frame();
  EXPECT_EQ(rig.attacked, (std::vector<FireChar*>{&first, &after}));
  EXPECT_FALSE(before.IsFrozen());
  rig.Frame();
  EXPECT_TRUE(before.IsFrozen());
}

TEST(Frostgaze, TouchRangeIsStrict) {
  SensorRig rig;
  FireChar& behind = rig.AddFireChar({0, 0, -1.0f});  // exactly touch_range, behind the king
  rig.Frame();
  EXPECT_FALSE(behind.IsFrozen());
  behind.GetTransform().SetPosition({0, 0, -0.99f});
  rig.Frame();
  EXPECT_TRUE(behind.IsFrozen());
  EXPECT_EQ(rig.attacked.size(), 1u);
}

TEST(Frostgaze, SeesAheadUnlessAWallIsInTheWayButTouchStillCatches) {
  {
    SensorRig rig;
    FireChar& f = rig.AddFireChar({0, 1.2f, 9.9f});
    rig.Frame();
    EXPECT_TRUE(f.IsFrozen());
  }
  {
    SensorRig rig;
    rig.Wall({0, 1, 5}, {4, 3, 0.5f});
    FireChar& f = rig.AddFireChar({0, 1.2f, 9.9f});
    rig.Frame();
    EXPECT_FALSE(f.IsFrozen());
    f.GetTransform().SetPosition({0, 0, 0.5f});
    rig.Frame();
    EXPECT_TRUE(f.IsFrozen());
  }
}

TEST(Frostgaze, LedgeAboveTheEyeIsNotSeenOnlyTouched) {
  SensorRig rig;
  FireChar& f = rig.AddFireChar({0, 2.2f + 0.01f, 3});  // 1.01 above the eye
  rig.Frame();
  EXPECT_FALSE(f.IsFrozen());
  f.GetTransform().SetPosition({0, 2.21f, 3.9f});
  rig.Frame();
  EXPECT_FALSE(f.IsFrozen());
  f.GetTransform().SetPosition({0, 0.5f, 0.5f});
  rig.Frame();
  EXPECT_TRUE(f.IsFrozen());
}

TEST(Frostgaze, OutsideTheSectorIsNotSeen) {
  SensorRig rig;
  FireChar& side = rig.AddFireChar({3, 1.2f, 3});     // 45 degrees off
  FireChar& far = rig.AddFireChar({0, 1.2f, 10.0f});  // exactly vision_range
  rig.Frame();
  EXPECT_FALSE(side.IsFrozen());
  EXPECT_FALSE(far.IsFrozen());
}

TEST(Frostgaze, InvisibleMarkerIsStillCaughtByTouch) {
  SensorRig rig;
  FireChar& f = rig.AddFireChar({0, 1.2f, 5});
  f.Object().GetComponent<VisionTarget>()->visible = false;
  rig.Frame();
  EXPECT_FALSE(f.IsFrozen());
  f.GetTransform().SetPosition({0, 0, 0.5f});
  rig.Frame();
  EXPECT_TRUE(f.IsFrozen());
}

TEST(Frostgaze, FreezingTheFrozenRaisesNothingAndThawRaisesAlways) {
  SensorRig rig;
  FireChar& f = rig.AddFireChar({0, 0, 0.5f});
  int freezes = 0, thaws = 0;
  f.onFreeze.Subscribe([&] { ++freezes; });
  f.onUnFreeze.Subscribe([&] { ++thaws; });
  rig.Frames(3);
  f.Freeze();
  EXPECT_EQ(freezes, 1);
  EXPECT_EQ(rig.attacked.size(), 1u);
  f.GetTransform().SetPosition({0, 0, -20});
  f.UnFreeze();
  f.UnFreeze();
  EXPECT_EQ(thaws, 2);
}

TEST(IcePlayerController, TwoFireCharactersEnteringTheSectorInOneFrameGiveTwoAttacks) {
  SensorRig rig;
  ManualStick stick;
  auto& pc = rig.king->Object().AddComponent<IcePlayerController>();
  pc.Initialize(rig.data, &stick, false);
  int attacks = 0;
  pc.onAttack.Subscribe([&] { ++attacks; });
  FireChar& a = rig.AddFireChar({20, 0, 0});
  FireChar& b = rig.AddFireChar({-20, 0, 0});
  rig.Frame();
  a.GetTransform().SetPosition({0.3f, 1.2f, 4});
  b.GetTransform().SetPosition({-0.3f, 1.2f, 6});
  rig.Frame();
  EXPECT_EQ(attacks, 2);
  EXPECT_EQ(rig.king->AttackCount(), 2);
  rig.Frame();
  EXPECT_EQ(attacks, 2);
  EXPECT_FLOAT_EQ(pc.dynamicSpeed, rig.data.icePlayerSpeed);
}

}  // namespace
}  // namespace emberfrost::testing
