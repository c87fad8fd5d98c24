// The characters of the shipped templates wear the shipped skins, and the player's character is dressed
// from the profile store when it is made the player's.
#include <gtest/gtest.h>

#include "characters/ActorSkinHelper.h"
#include "characters/ActorTrailHelper.h"
#include "cosmetics/CosmeticContent.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "cosmetics/CosmeticsTestSupport.h"
#include "characters/TrailEffect.h"
#include "platform/prefs/PrefsStore.h"
#include "world/WorldFixture.h"

namespace emberfrost {
namespace {

// Builds characters from the world's templates with the installed wardrobe and trails, then reads
// which skin parts are active. Make only fits the parts, and a character stays in the default look
// until InitializePlayerSkins passes it a helper or GiveRandomSkin draws a skin. Selection keys go
// into the store before the helper is created, and the character takes its skin and trail from
// that helper.
class PlayerDressingTest : public ::testing::Test {
 protected:
  PlayerDressingTest() {
    store = &world.engine.AddService(platform::PrefsStore::InMemory());
    cosmetics = &InstallCosmeticContent(world.engine, *world.content);
  }

  // The two arguments to Build fit the model with its skins and supply the trail holder, so the
  // character comes out of Instantiate ready to be dressed. A template without an Actor aborts the
  // whole test program, as there is nothing to return a reference to.
  Actor& Make(const CharacterTemplate& tpl) {
    platform::GameObject& character = world.engine.Instantiate(
        tpl.Build(MakeModelDresser(cosmetics->wardrobe), MakeTrailHolderTemplate(cosmetics->trails)));
    Actor* actor = character.GetComponent<Actor>();
    if (!actor) std::abort();
    return *actor;
  }

  // The profile is held by pointer, so a level set later in a test counts at the next pickup.
  CosmeticShopHelper& Cosmetics() {
    auto& helper = world.engine.CreateObject("Match").AddComponent<CosmeticShopHelper>();
    helper.profile = &profile;
    return helper;
  }

  // One active part is enough to list a skin, and the break keeps a skin of several parts from
  // being listed twice. An empty result is the default look.
  static std::vector<int> Shown(const ActorSkinHelper& skins) {
    std::vector<int> shown;
    for (const SkinData& entry : skins.skinData)
      for (platform::GameObject* part : entry.parts)
        if (part->ActiveSelf()) {
          shown.push_back(entry.id);
          break;
        }
    return shown;
  }

  testing::WorldFixture world;
  platform::PrefsStore* store = nullptr;
  const CosmeticContent* cosmetics = nullptr;
  testing::TestProfile profile;
};

TEST_F(PlayerDressingTest, CharactersStartInTheDefaultLook) {
  Actor& fire = Make(world.FireTemplate());
  Actor& king = Make(world.KingTemplate());
  ASSERT_NE(fire.actorSkinHelper, nullptr);
  ASSERT_NE(king.actorSkinHelper, nullptr);
  EXPECT_EQ(fire.actorSkinHelper->skinData.size(), cosmetics->wardrobe.fire.skinIds.size());
  EXPECT_EQ(king.actorSkinHelper->skinData.size(), cosmetics->wardrobe.king.skinIds.size());
  EXPECT_TRUE(Shown(*fire.actorSkinHelper).empty());
  EXPECT_TRUE(Shown(*king.actorSkinHelper).empty());
  EXPECT_FALSE(fire.actorSkinHelper->isKing);
  ASSERT_NE(king.actorSkinHelper->iceKingCrown, nullptr);
  EXPECT_TRUE(king.actorSkinHelper->iceKingCrown->ActiveInHierarchy());
  // No trail before the character is the player's.
  EXPECT_EQ(fire.actorTrailHelper, nullptr);
}

TEST_F(PlayerDressingTest, PlayersCharacterWearsTheStoredSelection) {
  store->SetInt("SelectedSkin_", 5);
  store->SetInt("SelectedTrail_", 2);
  CosmeticShopHelper& helper = Cosmetics();
  Actor& king = Make(world.KingTemplate());
  king.InitializePlayerSkins(&helper);
  EXPECT_EQ(Shown(*king.actorSkinHelper), std::vector<int>{5});
  // A king wearing skin 5 loses the crown that the default look keeps.
  EXPECT_FALSE(king.actorSkinHelper->iceKingCrown->ActiveSelf());
  ASSERT_NE(king.actorTrailHelper, nullptr);
  ASSERT_NE(king.actorTrailHelper->activeTrail, nullptr);
  EXPECT_NE(king.actorTrailHelper->activeTrail->GetComponent<TrailEffect>(), nullptr);
  EXPECT_EQ(king.actorTrailHelper->activeTrail->Name(), "Trail " + cosmetics->trails[2].name);

  // A pickup on level 6 offers the trail at position 1; the selection in the store stays.
  profile.level = 6;
  king.CollectTrail();
  EXPECT_EQ(king.actorTrailHelper->lastCollectedTrail, 1);
  EXPECT_EQ(king.actorTrailHelper->activeTrail->Name(), "Trail " + cosmetics->trails[1].name);
  // The pickup changes only the worn trail, from 2 to 1. The fallback -7 differs from both, so a
  // lost key would show.
  EXPECT_EQ(store->GetInt("SelectedTrail_", -7), 2);
}

TEST_F(PlayerDressingTest, ComputerCharactersDrawFromTheirSkins) {
  Actor& fire = Make(world.FireTemplate());
  // The same character draws again and again, so parts left on from an earlier, different skin
  // would make two entries.
  for (int i = 0; i < 20; ++i) {
    fire.actorSkinHelper->GiveRandomSkin();
    EXPECT_EQ(Shown(*fire.actorSkinHelper).size(), 1u);
  }
}

}  // namespace
}  // namespace emberfrost
