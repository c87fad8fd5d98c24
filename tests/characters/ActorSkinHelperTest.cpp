#include <gtest/gtest.h>

#include <map>

#include "characters/ActorSkinHelper.h"
#include "characters/SkinData.h"
#include "cosmetics/CosmeticsTestSupport.h"
#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "platform/scene/Renderable.h"

namespace emberfrost {
namespace {

using testing::TestModel;

TEST(ActorSkinHelperTest, KingShowsTheCrownOnlyWithTheDefaultLook) {
  platform::Engine engine;
  TestModel king = TestModel::Make(engine, {0, 3, 5}, true);

  // -1 asks for the default look, which has no parts of its own: nothing from the list is shown,
  // and on a king the crown is.
  king.skins->SetSkin(-1);
  EXPECT_TRUE(king.ShownSkins().empty());
  EXPECT_TRUE(king.crown->ActiveSelf());

  king.skins->SetSkin(3);
  EXPECT_EQ(king.ShownSkins(), std::vector<int>{3});
  EXPECT_FALSE(king.crown->ActiveSelf());

  // An ID no entry has: every part hidden, and the crown too since it is not the default look.
  king.skins->SetSkin(42);
  EXPECT_TRUE(king.ShownSkins().empty());
  EXPECT_FALSE(king.crown->ActiveSelf());

  king.skins->SetSkin(-1);
  EXPECT_TRUE(king.crown->ActiveSelf());
}

// The selected skin comes from the profile: an ID the model has no look for is said, and the king wears
// its default look with the crown rather than no look at all.
TEST(ActorSkinHelperTest, ASelectedSkinWithoutALookIsWarnedAboutAndTheDefaultLookWorn) {
  platform::Engine engine;
  TestModel king = TestModel::Make(engine, {0, 3, 5}, true);
  platform::LogCapture log;
  king.skins->WearSelectedSkin(5);
  EXPECT_EQ(king.ShownSkins(), std::vector<int>{5});
  king.skins->WearSelectedSkin(-1);
  EXPECT_TRUE(king.crown->ActiveSelf());
  // Neither a listed ID nor -1 may warn: -1 is a valid choice, not a skin that lacks a look.
  EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Warn), 0);
  // Puts on a real skin first, so its part is showing and the crown is hidden. The checks after
  // the unknown ID then prove a change back to the default look, not a state left over from the -1
  // above.
  king.skins->SetSkin(3);
  king.skins->WearSelectedSkin(42);
  EXPECT_TRUE(king.ShownSkins().empty());
  EXPECT_TRUE(king.crown->ActiveSelf());
  EXPECT_EQ(log.Count("the selected skin 42 has no look (there are 3); showing the default look"), 1);
}

TEST(ActorSkinHelperTest, FireModelHasNoCrownHandling) {
  platform::Engine engine;
  TestModel fire = TestModel::Make(engine, {0, 3}, false);
  // A crown object set on a model that is not a king is left alone.
  platform::GameObject& stray = engine.CreateObject("Stray");
  // Starts hidden because the default look is what would switch a king's crown on; if the helper
  // treated this model as a king, SetSkin(-1) below would show the object.
  stray.SetActive(false);
  fire.skins->iceKingCrown = &stray;

  fire.skins->SetSkin(0);
  EXPECT_EQ(fire.ShownSkins(), std::vector<int>{0});
  fire.skins->SetSkin(-1);
  EXPECT_TRUE(fire.ShownSkins().empty());
  EXPECT_FALSE(stray.ActiveSelf());
}

TEST(ActorSkinHelperTest, SameIdTwiceInTheListShowsBoth) {
  platform::Engine engine;
  // Two entries share ID 2, so a search that stopped at the first match would show only one of
  // them.
  TestModel model = TestModel::Make(engine, {2, 2, 4}, false, 1);
  model.skins->SetSkin(2);
  EXPECT_EQ(model.ShownSkins(), (std::vector<int>{2, 2}));
}

TEST(ActorSkinHelperTest, RandomSkinIsDrawnUniformly) {
  platform::Engine engine(7);
  TestModel model = TestModel::Make(engine, {0, 1, 2, 3}, true, 1);
  std::map<int, int> seen;
  constexpr int kDraws = 4000;
  for (int i = 0; i < kDraws; ++i) {
    model.skins->GiveRandomSkin();
    const std::vector<int> shown = model.ShownSkins();
    // Exactly one part after every draw also shows that the skin of the previous draw was taken
    // off.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(model.crown->ActiveSelf());
    ++seen[shown.front()];
  }
  // A skin that was never drawn has no entry in the map, so the loop below would pass over it; the
  // size check catches that.
  ASSERT_EQ(seen.size(), 4u);
  // 1000 expected each; five standard deviations (about 27 draws each) is far beyond chance.
  for (auto [id, count] : seen) EXPECT_NEAR(count, kDraws / 4, 140) << "skin " << id;
}

TEST(ActorSkinHelperTest, RandomSkinOnAModelWithoutSkinsIsAContentError) {
  platform::Engine engine;
  TestModel model = TestModel::Make(engine, {}, false);
  // Set by hand so the test can tell that the error carries the model's own source place, where
  // the empty skin list would be mended.
  model.skins->sourceFile = "skins.json";
  model.skins->sourcePath = "/models/fire/skins";
  try {
    model.skins->GiveRandomSkin();
    FAIL() << "no error";
  } catch (const platform::ContentError& error) {
    EXPECT_EQ(error.File(), "skins.json");
    EXPECT_EQ(error.Path(), "/models/fire/skins");
    EXPECT_NE(error.Reason().find("at least one skin"), std::string::npos);
  }
}

TEST(DressModelTest, BuildsEveryListedSkinAndStartsInTheDefaultLook) {
  platform::Engine engine;
  SkinWardrobe wardrobe;
  wardrobe.skins = {
      {4, "Hat", {{.name = "Top", .shape = platform::Shape::Cone, .size = {0.2f, 0.4f, 0.2f}}}},
      {6, "Horns", {{.name = "Left", .offset = {-0.2f, 0, 0}}, {.name = "Right", .offset = {0.2f, 0.1f, 0}}}}};
  ModelSkins king;
  king.headTop = {0, 2, 0};
  king.scale = 2.0f;
  king.skinIds = {6, 4};
  king.crown = {{.name = "Band", .shape = platform::Shape::Cylinder}};

  platform::GameObject& model = engine.CreateObject("King");
  ActorSkinHelper& helper = DressModel(model, wardrobe, king);
  EXPECT_EQ(model.GetComponent<ActorSkinHelper>(), &helper);
  EXPECT_TRUE(helper.isKing);
  ASSERT_EQ(helper.skinData.size(), 2u);
  EXPECT_EQ(helper.skinData[0].id, 6);
  EXPECT_EQ(helper.skinData[0].parts.size(), 2u);
  EXPECT_EQ(helper.skinData[1].id, 4);
  for (const SkinData& entry : helper.skinData)
    for (platform::GameObject* part : entry.parts) EXPECT_FALSE(part->ActiveSelf());
  ASSERT_NE(helper.iceKingCrown, nullptr);
  EXPECT_TRUE(helper.iceKingCrown->ActiveSelf());

  // Parts are placed from the model's head top and scaled with the model.
  const platform::GameObject& right = *helper.skinData[0].parts[1];
  EXPECT_EQ(right.Name(), "Right");
  const glm::vec3 at = right.GetTransform().Position();
  EXPECT_FLOAT_EQ(at.x, 0.4f);
  EXPECT_FLOAT_EQ(at.y, 2.2f);
  EXPECT_FLOAT_EQ(at.z, 0.0f);
  const platform::Renderable* top = helper.skinData[1].parts[0]->GetComponent<platform::Renderable>();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->shape, platform::Shape::Cone);
  EXPECT_EQ(top->size, glm::vec3(0.4f, 0.8f, 0.4f));

  helper.SetSkin(4);
  EXPECT_TRUE(helper.skinData[1].parts[0]->ActiveInHierarchy());
  EXPECT_FALSE(helper.iceKingCrown->ActiveSelf());
}

TEST(DressModelTest, TheShippedModelsWearEverySkinTheyList) {
  platform::Content content(EMBERFROST_SOURCE_DIR "/content");
  const SkinWardrobe wardrobe = LoadSkinWardrobe(content);
  platform::Engine engine;
  // Pointers to the wardrobe's own members, not copies, since the isKing check below tells the
  // models apart by address.
  for (const ModelSkins* looks : {&wardrobe.fire, &wardrobe.king}) {
    SCOPED_TRACE(looks->name);
    platform::GameObject& model = engine.CreateObject(looks->name);
    ActorSkinHelper& helper = DressModel(model, wardrobe, *looks);
    EXPECT_EQ(helper.isKing, looks == &wardrobe.king);
    ASSERT_EQ(helper.skinData.size(), looks->skinIds.size());
    for (const SkinData& entry : helper.skinData) {
      // The skins are worn one after another with no return to the default look, so each step also
      // has to hide the parts of the one before. Comparing IDs rather than entries lets entries
      // with the same ID show together.
      helper.SetSkin(entry.id);
      for (const SkinData& other : helper.skinData)
        for (platform::GameObject* part : other.parts) EXPECT_EQ(part->ActiveSelf(), other.id == entry.id);
    }
  }
}

}  // namespace
}  // namespace emberfrost
