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
  FireChar& side = rig.AddFireChar({3, 1.2f, 3});  // 45 degrees off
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
