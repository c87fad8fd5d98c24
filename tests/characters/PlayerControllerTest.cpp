#include "../world/WorldFixture.h"

#include "characters/NameText.h"
#include "characters/PlayerControllers.h"
#include "world/Candle.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace emberfrost::testing {
namespace {

// A player fire character without a navigation mesh (it moves freely), with the fire controller.
struct FirePlayerRig : WorldFixture {
  explicit FirePlayerRig(bool boost = false) {
    fire = &AddFireChar({0, 0, 0}, "Player");
    pc = &fire->Object().AddComponent<FirePlayerController>();
    pc->Initialize(data, &stick, boost);
    for (auto* e : {&pc->onGetBoost, &pc->onLitCandle, &pc->onHelpOthers, &pc->onCollectCoin, &pc->onFirstTap}) (void)e;
    pc->onGetBoost.Subscribe([this] { events.push_back("boost"); });
    pc->onLitCandle.Subscribe([this] { events.push_back("litCandle"); });
    pc->onHelpOthers.Subscribe([this] { events.push_back("help"); });
    pc->onFirstTap.Subscribe([this] { events.push_back("firstTap"); });
    Frame();
    pc->EnableJoystick();
  }
  float MovedAfterOneStep(float h, float v) {
    stick.Set(h, v);
    const glm::vec3 before = fire->GetPosition();
    Frame();
    return glm::length(fire->GetPosition() - before);
  }
  ManualStick stick;
  FireChar* fire = nullptr;
  FirePlayerController* pc = nullptr;
  std::vector<std::string> events;
};

TEST(PlayerController, HasInputFromTheAbsoluteAxesAndFullSpeedWhateverTheDeflection) {
  struct Case {
    float h, v;
    bool moves;
  };
  // Speed 7 over one step of 0.02 s is 0.14.
  const float full = 7.0f * 0.02f;
  // The first two cases sum to 0 with their signs but to 1 as absolute values, so they must move.
  // Sums of 0.0009 and 0.0011 lie on either side of the threshold. A deflection of 0.1 must cover
  // the same 0.14 as a larger one.
  for (const Case c : {Case{0.5f, -0.5f, true}, Case{-0.5f, 0.5f, true}, Case{0.0005f, 0.0004f, false},
                       Case{0.0006f, 0.0005f, true}, Case{0.1f, 0.0f, true}, Case{0.0f, 0.0f, false}}) {
    FirePlayerRig rig;
    const float moved = rig.MovedAfterOneStep(c.h, c.v);
    EXPECT_EQ(rig.pc->HasInput(), c.moves) << c.h << ", " << c.v;
    EXPECT_NEAR(moved, c.moves ? full : 0.0f, 1e-4f) << c.h << ", " << c.v;
    if (c.moves) {
      EXPECT_TRUE(rig.fire->IsRunning());
    }
  }
}

TEST(PlayerController, DirectionIsInWorldAxes) {
  FirePlayerRig rig;
  // The speed is worked out from the stick when asked for, so no frame is needed between Set and
  // the check.
  rig.stick.Set(0.1f, 0.0f);
  EXPECT_NEAR(rig.pc->GetFinalSpeed().x, 7.0f, 1e-5f);
  rig.stick.Set(0.0f, -1.0f);
  EXPECT_NEAR(rig.pc->GetFinalSpeed().z, -7.0f, 1e-5f);
}

TEST(PlayerController, StartBoostIsCappedAndEndsAfterItsDuration) {
  FirePlayerRig rig(true);
  rig.stick.Set(1.0f, 0.0f);
  // The start boost multiplies the normal speed: 7 * 1.4 = 9.8.
  EXPECT_NEAR(glm::length(rig.pc->GetFinalSpeed()), 9.8f, 1e-4f);
  rig.pc->dynamicSpeed = 14.0f;  // a candle boost on top: 19.6, capped
  EXPECT_NEAR(glm::length(rig.pc->GetFinalSpeed()), 16.0f, 1e-4f);
  // 501 steps make 10.02 s, one step past the duration.
  rig.Frames(501);  // 10 s
  EXPECT_FALSE(rig.pc->isBoostActive);
  // Set again so that the check doesn't rest on what the frames left there. 14 is below the cap of
  // 16, so getting 14 back shows that the factor 1.4 is gone.
  rig.pc->dynamicSpeed = 14.0f;
  EXPECT_NEAR(glm::length(rig.pc->GetFinalSpeed()), 14.0f, 1e-4f);
}

TEST(PlayerController, CandleBoostFallsFrom14To7AndTheRoutineEndsOnTheNextStep) {
  FirePlayerRig rig;
  rig.pc->GiveBoost();  // runs its first step at once
  // Starts at 1 for the step that GiveBoost has already run; the other 75 come from frames.
  int stepsToNormal = 1;
  // The limit of 200 ends the loop if the speed never falls back, so the test fails instead of
  // hanging.
  while (rig.pc->dynamicSpeed > 7.0f && stepsToNormal < 200) {
    rig.Frame();
    ++stepsToNormal;
  }
  // Compared exactly: the fall has to stop at 7 itself, not slightly below.
  EXPECT_EQ(rig.pc->dynamicSpeed, 7.0f);
  EXPECT_EQ(stepsToNormal, 76);
  EXPECT_EQ(rig.pc->RunningBoostRoutines(), 1);
  EXPECT_TRUE(rig.fire->IsBoosted());
  rig.Frame();  // the 77th run finds the speed back at normal
  EXPECT_EQ(rig.pc->RunningBoostRoutines(), 0);
  EXPECT_FALSE(rig.fire->IsBoosted());
}

// Both routines lower the same speed. A lone boost needs 75 more frames after GiveBoost, so fewer
// than 70 shows that they add up.
TEST(PlayerController, OverlappingBoostsDecayFaster) {
  FirePlayerRig rig;
  rig.pc->GiveBoost();
  rig.Frames(30);
  rig.pc->GiveBoost();
  int steps = 0;
  while (rig.pc->dynamicSpeed > 7.0f && steps < 200) {
    rig.Frame();
    ++steps;
  }
  EXPECT_LT(steps, 70);
}

struct ContactRig : FirePlayerRig {
  // The tag, which also names the object, tells the controller what it has touched. The box is a
  // trigger, so the player can stand inside it.
  platform::GameObject& Trigger(const char* tag, glm::vec3 at, glm::vec3 size) {
    platform::GameObject& o = engine.CreateObject(tag);
    o.SetTag(tag);
    o.GetTransform().SetPosition(at);
    o.AddComponent<platform::BoxCollider>(size, true);
    return o;
  }
};

TEST(PlayerController, IceFieldSlowsTo525AndLeavingGives7AtOnce) {
  ContactRig rig;
  // The field reaches from -2 to 2 in x and z, so the player starts inside and is well outside at
  // x = 10.
  rig.Trigger("IceField", {0, 0.5f, 0}, {4, 1, 4});
  rig.Frames(2);
  // Three quarters of the normal speed: 7 * 0.75 = 5.25.
  EXPECT_FLOAT_EQ(rig.pc->dynamicSpeed, 5.25f);
  EXPECT_TRUE(rig.fire->IsInIceField());
  rig.pc->GiveBoost();
  rig.Frames(2);
  EXPECT_FLOAT_EQ(rig.pc->dynamicSpeed, 5.25f);  // no lasting boost in the field
  rig.fire->GetTransform().SetPosition({10, 0, 0});
  rig.Frame();
  EXPECT_FLOAT_EQ(rig.pc->dynamicSpeed, 7.0f);
  EXPECT_FALSE(rig.fire->IsInIceField());
}

TEST(PlayerController, StandingInACandleUntilLitGivesThePoseThenBoostThenLitCandle) {
  ContactRig rig;
  platform::GameObject& c = rig.Trigger("Candle", {0, 0.5f, 0}, {2, 1, 2});
  auto& candle = c.AddComponent<Candle>();
  // Lighting takes 0.5 s, or 25 steps: after 2 frames the pose is still held, after 42 the candle
  // is lit.
  candle.SetData(0.5f);
  rig.Frames(2);
  EXPECT_TRUE(rig.fire->IsLighting());
  rig.Frames(40);
  EXPECT_TRUE(candle.IsLit());
  EXPECT_FALSE(rig.fire->IsLighting());
  EXPECT_EQ(rig.events, (std::vector<std::string>{"boost", "litCandle"}));
  // Leaving and entering a lit candle boosts again.
  rig.fire->GetTransform().SetPosition({10, 0, 0});
  rig.Frame();
  rig.fire->GetTransform().SetPosition({0, 0, 0});
  rig.Frame();
  // Coming back adds a boost but no second litCandle, which belongs to the moment of lighting.
  EXPECT_EQ(rig.events, (std::vector<std::string>{"boost", "litCandle", "boost"}));
}

TEST(PlayerController, TouchingAFrozenFriendThawsItOnlyWhenNotFrozen) {
  ContactRig rig;
  FireChar& friendChar = rig.AddFireChar({20, 0, 0}, "Friend");
  friendChar.Freeze();
  // Both are frozen before they meet, so the contact begins while the player can't help.
  rig.fire->Freeze();
  friendChar.GetTransform().SetPosition({0.3f, 0, 0});
  rig.Frame();
  EXPECT_TRUE(friendChar.IsFrozen());
  // Moving the friend away ends that contact; bringing it back after the player's thaw makes a new
  // one.
  friendChar.GetTransform().SetPosition({20, 0, 0});
  rig.Frame();
  rig.fire->UnFreeze();
  friendChar.GetTransform().SetPosition({0.3f, 0, 0});
  rig.Frame();
  EXPECT_FALSE(friendChar.IsFrozen());
  EXPECT_EQ(rig.events, (std::vector<std::string>{"help"}));
}

TEST(PlayerController, FrozenPlayerDoesNotMoveAndMovesAgainAfterTheThaw) {
  FirePlayerRig rig;
  rig.fire->Freeze();
  EXPECT_FLOAT_EQ(rig.MovedAfterOneStep(1.0f, 0.0f), 0.0f);
  rig.fire->UnFreeze();
  // A full step is 0.14, so more than 0.1 means normal movement and not a remnant.
  EXPECT_GT(rig.MovedAfterOneStep(1.0f, 0.0f), 0.1f);
}

TEST(PlayerController, FirstTapIsForwardedOnceAndDisableStopsEverything) {
  FirePlayerRig rig;
  rig.stick.Press();
  rig.stick.Press();
  EXPECT_EQ(rig.events, (std::vector<std::string>{"firstTap"}));
  rig.pc->DisableJoystick();
  EXPECT_FALSE(rig.pc->isInitialized);
  EXPECT_TRUE(rig.fire->Body()->IsKinematic());
  // The stick is fully deflected, so only the disabled controller keeps the player in place.
  EXPECT_FLOAT_EQ(rig.MovedAfterOneStep(1.0f, 0.0f), 0.0f);
}

TEST(Actor, NamesOnlyAboveLevelThreeAndYouOverThePlayer) {
  for (int level : {3, 4}) {
    WorldFixture f(level);
    NameSource::Load(*f.content);
    platform::Engine& e = f.engine;
    platform::GameObject& player = e.Instantiate(f.FireTemplate().Build());
    platform::GameObject& bot = e.Instantiate(f.FireTemplate().Build());
    Actor& p = *player.GetComponent<Actor>();
    Actor& b = *bot.GetComponent<Actor>();
    p.ApplyLevelRules(f.Rules());
    b.ApplyLevelRules(f.Rules());
    p.SetAsPlayer();
    b.SetName();
    if (level == 3) {
      EXPECT_EQ(p.nameText->Text(), "");
      EXPECT_EQ(b.nameText->Text(), "");
    } else {
      EXPECT_EQ(p.nameText->Text(), "YOU");
      EXPECT_TRUE(p.nameText->UsesOutline());
      const auto& names = NameSource::Names();
      EXPECT_NE(std::find(names.begin(), names.end(), b.nameText->Text()), names.end());
    }
  }
}

TEST(NameSource, EightyOneDistinctNamesOfTheRightKind) {
  WorldFixture f;
  NameSource::Load(*f.content);
  EXPECT_EQ(NameSource::Problem(NameSource::Names()), std::nullopt);
  std::vector<std::string> bad = NameSource::Names();
  // Overwriting an entry with its neighbour keeps the count at 81, so only the duplicate can be
  // objected to.
  bad[3] = bad[4];
  EXPECT_NE(NameSource::Problem(bad), std::nullopt);
  // Starts from a good list again, so that the duplicate doesn't hide the effect of the malformed
  // name.
  bad = NameSource::Names();
  bad[0] = "no!";
  EXPECT_NE(NameSource::Problem(bad), std::nullopt);
}

// A name shows over fire characters and kings alike: a word of one side's is refused, a word that only
// contains one ("Heather", "Ashley", "Nice") is not.
TEST(NameSource, ANameWithAWordOfOneSideIsRefused) {
  WorldFixture f;
  NameSource::Load(*f.content);
  struct Case {
    const char* name;
    bool refused;
  };
  const Case cases[] = {{"Icicle Ike", true},  {"Blaze Runner", true}, {"FrostByte", true}, {"Sparks", true},
                        {"Mr Freeze 2", true}, {"hotdog", false},      {"HotDog", true},    {"Heather", false},
                        {"Ashley", false},     {"Nice Guy", false},    {"Pixel 99", false}};
  for (const Case& c : cases) {
    std::vector<std::string> names = NameSource::Names();
    names[7] = c.name;
    EXPECT_EQ(NameSource::Problem(names).has_value(), c.refused) << c.name;
  }
}

// Names are dealt per level without putting them back: no two characters of one level share one, and
// a new level deals from the whole list again.
TEST(NameSource, NoNameTwiceInOneSceneAndEveryNameAgainInTheNext) {
  WorldFixture f;
  NameSource::Load(*f.content);
  platform::Engine e;  // loaded names need no content service
  for (int scene = 0; scene < 2; ++scene) {
    std::set<std::string> seen;
    for (int i = 0; i < NameSource::kNameCount; ++i) EXPECT_TRUE(seen.insert(NameSource::GetName(e)).second) << i;
    EXPECT_EQ(seen.size(), NameSource::Names().size());
    EXPECT_FALSE(NameSource::GetName(e).empty()) << "more characters than names: the deck starts over";
    e.RegisterScene("Next", [](platform::Engine&) {});
    e.LoadSceneNow("Next");
  }
}

}  // namespace
}  // namespace emberfrost::testing
