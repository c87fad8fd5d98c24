#include "../ai/AiFixture.h"

#include "characters/FireContacts.h"
#include "characters/PlayerControllers.h"
#include "platform/physics/Collider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace emberfrost::testing {
namespace {

// A steerer that records the rule's hooks (speed writes left out) and forwards its contacts.
class RecordingSteerer : public platform::Component, public FireContacts::Steerer {
 public:
  bool wantsToLight = true;
  float dynamicSpeed = 7.0f;
  float normalSpeed = 7.0f;
  std::vector<std::string> log;
  FireContacts contacts{*this, *this, dynamicSpeed, normalSpeed};

  bool WantsToLight(const ICandle& /*candle*/) const override { return wantsToLight; }
  void OnLightingStarted() override { log.push_back("lighting"); }
  void OnLeftCandle() override { log.push_back("left"); }
  void OnCandleLit() override { log.push_back("lit"); }
  void OnCandleLitBoosted() override { log.push_back("litBoosted"); }
  void OnFriendThawed() override { log.push_back("thawed"); }
  void OnBoostStarting() override { log.push_back("boost"); }

 protected:
  void OnTriggerEnter(platform::Collider& other) override { contacts.Enter(other.Object()); }
  void OnTriggerStay(platform::Collider& other) override { contacts.Stay(other.Object()); }
  void OnTriggerExit(platform::Collider& other) override { contacts.Exit(other.Object()); }
};

struct ContactsRig : AiRig {
  ContactsRig() {
    fire = &AddFireChar({10, 0, 10}, "Self");
    steerer = &fire->Object().AddComponent<RecordingSteerer>();
    steerer->contacts.SetCharacter(fire, &data);
    Frame();
  }
  void MoveTo(glm::vec3 at) {
    fire->GetTransform().SetPosition(at);
    Frame();
  }
  FireChar* fire = nullptr;
  RecordingSteerer* steerer = nullptr;
};

TEST(FireContacts, EnteringACandleByItsStateAndTheSteerersWish) {
  struct Case {
    bool lit, wanted;
    std::vector<std::string> log;
    bool pose;
  };
  for (const Case& c : {Case{false, true, {"lighting"}, true}, Case{false, false, {}, false},
                        Case{true, true, {"boost"}, false}, Case{true, false, {"boost"}, false}}) {
    SCOPED_TRACE(::testing::Message() << "lit " << c.lit << " wanted " << c.wanted);
    ContactsRig rig;
    rig.steerer->wantsToLight = c.wanted;
    rig.AddCandle({0, 0, 0}, c.lit);
    rig.MoveTo({0.3f, 0, 0});
    EXPECT_EQ(rig.steerer->log, c.log);
    EXPECT_EQ(rig.fire->IsLighting(), c.pose);
    EXPECT_EQ(rig.fire->IsBoosted(), c.lit);
  }
}

TEST(FireContacts, ACandleLitWhileWaitingEndsThePoseThenBoostsAndLeavingStopsTheWait) {
  ContactsRig rig;
  Candle& candle = rig.AddCandle({0, 0, 0});
  rig.MoveTo({0.3f, 0, 0});
  rig.MoveTo({10, 0, 10});   // left before it lit: no longer waited for
  rig.MoveTo({0.3f, 0, 0});  // entered again: one wait, not two
  rig.steerer->log.clear();
  candle.LightManually();
  EXPECT_EQ(rig.steerer->log, (std::vector<std::string>{"lit", "boost", "litBoosted"}));
  EXPECT_FALSE(rig.fire->IsLighting());
  EXPECT_TRUE(rig.fire->IsBoosted());

  ContactsRig other;
  Candle& left = other.AddCandle({0, 0, 0});
  other.MoveTo({0.3f, 0, 0});
  other.MoveTo({10, 0, 10});
  other.steerer->log.clear();
  left.LightManually();
  EXPECT_TRUE(other.steerer->log.empty());
}

TEST(FireContacts, OnlyAnUnfrozenCharacterThawsAFrozenFriend) {
  struct Case {
    bool selfFrozen, friendFrozen;
    bool thawed;
  };
  for (const Case& c : {Case{false, true, true}, Case{true, true, false}, Case{false, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "self frozen " << c.selfFrozen << " friend frozen " << c.friendFrozen);
    ContactsRig rig;
    FireChar& friendChar = rig.AddFireChar({0, 0, 0}, "Friend");
    int unfreezes = 0;
    friendChar.onUnFreeze.Subscribe([&] { ++unfreezes; });
    if (c.friendFrozen) friendChar.Freeze();
    if (c.selfFrozen) rig.fire->Freeze();
    rig.MoveTo({0.3f, 0, 0});
    EXPECT_EQ(unfreezes, c.thawed ? 1 : 0);
    EXPECT_EQ(friendChar.IsFrozen(), c.friendFrozen && !c.thawed);
    EXPECT_EQ(rig.steerer->log, c.thawed ? std::vector<std::string>{"thawed"} : std::vector<std::string>{});
  }
}

// The player's controller and a computer character's AI go through one rule: the same contacts give
// the same speeds, step by step (boost, its decay, an ice field entered and left during a boost, two
// overlapping boosts).
TEST(FireContacts, PlayerAndComputerCharacterKeepTheSameSpeedsThroughTheSameContacts) {
  AiRig rig;
  rig.data.firePlayerSpeed = rig.data.fireAISpeed;
  FireChar& playerChar = rig.AddFireChar({-20, 0, 0}, "Player");
  auto& player = playerChar.Object().AddComponent<FirePlayerController>();
  ManualStick stick;
  player.Initialize(rig.data, &stick, false);
  SimpleFireCharAI& ai = rig.AddFireAI({20, 0, 0});
  rig.AddZone({-20, 0, 30}, "IceField", 1.0f);
  rig.AddZone({20, 0, 30}, "IceField", 1.0f);
  rig.Frame();
  rig.Configure(ai, GameMode::FIRE);
  ai.Run();
  ai.decisionTimer = 1000.0f;
  ai.targetPosition = {20, 0, 0};

  std::vector<float> playerSpeeds, aiSpeeds;
  auto step = [&] {
    rig.Frame();
    playerSpeeds.push_back(player.dynamicSpeed);
    aiSpeeds.push_back(ai.dynamicSpeed);
  };
  auto both = [&](glm::vec3 offset) {
    playerChar.GetTransform().SetPosition(glm::vec3(-20, 0, 0) + offset);
    ai.GetTransform().SetPosition(glm::vec3(20, 0, 0) + offset);
  };
  player.GiveBoost();
  ai.GiveBoost();
  for (int i = 0; i < 20; ++i) step();
  both({0, 0, 30});  // into the ice fields while boosted
  for (int i = 0; i < 5; ++i) step();
  both({0, 0, 0});
  for (int i = 0; i < 5; ++i) step();
  player.GiveBoost();
  ai.GiveBoost();
  for (int i = 0; i < 10; ++i) step();
  player.GiveBoost();
  ai.GiveBoost();
  for (int i = 0; i < 80; ++i) step();

  EXPECT_EQ(playerSpeeds, aiSpeeds);
  EXPECT_FLOAT_EQ(playerSpeeds[22], rig.data.fireAISpeed * FireContacts::kIceFieldFactor);
  EXPECT_FLOAT_EQ(playerSpeeds.back(), rig.data.fireAISpeed);
  EXPECT_EQ(player.RunningBoostRoutines(), 0);
  EXPECT_FALSE(ai.fireChar->IsBoosted());
}

}  // namespace
}  // namespace emberfrost::testing
