#include <gtest/gtest.h>

#include "characters/ActorTrailHelper.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "cosmetics/CosmeticsTestSupport.h"
#include "characters/TrailEffect.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

namespace emberfrost {
namespace {

using testing::TestProfile;

// A trail holder on a player character, with effects that are plain objects named after their trail.
class ActorTrailHelperTest : public ::testing::Test {
 protected:
  // The store is registered with the engine, and the kept pointer lets a test write to that same
  // store. Ids 0 to 2 equal their positions in the shop list, so a test can use one number for
  // both.
  ActorTrailHelperTest() {
    store_ = &engine_.AddService(platform::PrefsStore::InMemory());
    for (int id = 0; id < 3; ++id) {
      TrailItemData trail;
      trail.sprite = "trail";
      trail.ID = id;
      shop_.trailItems.push_back(trail);
    }
  }

  // Each call makes a new object with its own helper. Shop data and profile are handed over as
  // pointers to the fixture's members, so a change such as a new level is seen through them.
  CosmeticShopHelper& Cosmetics() {
    auto& helper = engine_.CreateObject("Match").AddComponent<CosmeticShopHelper>();
    helper.shopData = &shop_;
    helper.profile = &profile_;
    return helper;
  }

  ActorTrailHelper& Holder() {
    platform::GameObject& player = engine_.CreateObject("Player");
    auto& holder = engine_.CreateObject("TrailHolder", &player.GetTransform()).AddComponent<ActorTrailHelper>();
    for (int id = 0; id < 3; ++id)
      holder.trails.push_back([id](platform::GameObject& root) { root.SetName("Effect " + std::to_string(id)); });
    return holder;
  }

  // The names of the holder's effect objects, shown ones only.
  static std::vector<std::string> Shown(const ActorTrailHelper& holder) {
    // A replaced effect stays a child but is inactive, so this list can be shorter than
    // ChildCount: after one replacement there are two children and one name here.
    std::vector<std::string> names;
    for (platform::Transform* child : holder.GetTransform().Children())
      if (child->Object().ActiveSelf()) names.push_back(child->Object().Name());
    return names;
  }

  platform::Engine engine_;
  platform::PrefsStore* store_ = nullptr;
  ShopData shop_;
  TestProfile profile_;
};

TEST_F(ActorTrailHelperTest, NoSelectedTrailShowsNothingUntilAPickup) {
  CosmeticShopHelper& cosmetics = Cosmetics();
  ActorTrailHelper& holder = Holder();
  holder.Initialize(cosmetics);
  EXPECT_EQ(holder.cosmeticShopHelper, &cosmetics);
  EXPECT_EQ(holder.activeTrail, nullptr);
  EXPECT_EQ(holder.GetTransform().ChildCount(), 0u);
  // -1 stands for no pickup so far; ids of trails start at 0.
  EXPECT_EQ(holder.lastCollectedTrail, -1);
}

TEST_F(ActorTrailHelperTest, SelectedTrailIsShownAsAChild) {
  store_->SetInt("SelectedTrail_", 2);
  ActorTrailHelper& holder = Holder();
  holder.Initialize(Cosmetics());
  ASSERT_NE(holder.activeTrail, nullptr);
  EXPECT_EQ(holder.activeTrail->GetTransform().Parent(), &holder.GetTransform());
  EXPECT_EQ(Shown(holder), std::vector<std::string>{"Effect 2"});
}

TEST_F(ActorTrailHelperTest, SelectedTrailWithoutAnEffectShowsNoTrailAndWarnsOnce) {
  // With three effects the valid ids are 0 to 2, so 3 is the first one past the end and -5 lies
  // below the start.
  for (int stored : {3, -5}) {
    store_->SetInt("SelectedTrail_", stored);
    // A new capture for each stored value, opened before the holder exists, so the counts begin at
    // zero and include anything logged during set-up.
    platform::LogCapture log;
    ActorTrailHelper& holder = Holder();
    holder.Initialize(Cosmetics());
    EXPECT_EQ(holder.activeTrail, nullptr);
    EXPECT_EQ(holder.GetTransform().ChildCount(), 0u);
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Warn), 1) << "stored " << stored;
    EXPECT_EQ(log.Count("selected trail " + std::to_string(stored)), 1);
  }
}

TEST_F(ActorTrailHelperTest, PickupReplacesTheSelectedTrailByTheOfferedOne) {
  store_->SetInt("SelectedTrail_", 0);
  store_->SetInt("PurchasedTrail_0", 1);
  profile_.level = 6;  // the offer starts at position 1
  ActorTrailHelper& holder = Holder();
  holder.Initialize(Cosmetics());
  // Kept before the pickup, since activeTrail points to another object afterwards.
  platform::GameObject* selected = holder.activeTrail;

  holder.CollectTrail();
  EXPECT_EQ(holder.lastCollectedTrail, 1);
  EXPECT_EQ(Shown(holder), std::vector<std::string>{"Effect 1"});
  // The replaced trail is hidden, not destroyed.
  EXPECT_FALSE(selected->IsDestroyed());
  EXPECT_FALSE(selected->ActiveSelf());
  // The pickup changes nothing in the profile.
  EXPECT_EQ(store_->GetInt("SelectedTrail_", -7), 0);
  // Asking for the key catches a write of any value, even 0.
  EXPECT_FALSE(store_->HasKey("PurchasedTrail_1"));

  // A second pickup with the same trail on offer leaves it as it is.
  platform::GameObject* collected = holder.activeTrail;
  holder.CollectTrail();
  EXPECT_EQ(holder.activeTrail, collected);
  // The two children are the hidden Effect 0 and the shown Effect 1; a third would mean that the
  // second pickup had built Effect 1 again.
  EXPECT_EQ(holder.GetTransform().ChildCount(), 2u);
  EXPECT_EQ(Shown(holder), std::vector<std::string>{"Effect 1"});
}

TEST_F(ActorTrailHelperTest, WithEveryTrailOwnedAPickupKeepsTheShownTrail) {
  // With ids 0, 1 and 2 all purchased nothing is left to offer, so the pickup must neither swap
  // the effect nor record an id.
  for (int id = 0; id < 3; ++id) store_->SetInt("PurchasedTrail_" + std::to_string(id), 1);
  store_->SetInt("SelectedTrail_", 1);
  ActorTrailHelper& holder = Holder();
  holder.Initialize(Cosmetics());
  platform::GameObject* shown = holder.activeTrail;
  holder.CollectTrail();
  EXPECT_EQ(holder.activeTrail, shown);
  EXPECT_EQ(holder.lastCollectedTrail, -1);
  EXPECT_EQ(Shown(holder), std::vector<std::string>{"Effect 1"});
}

TEST_F(ActorTrailHelperTest, HolderTemplateCarriesOneEffectPerTrail) {
  TrailLook look;
  look.name = "Test";
  look.ribbons = {RibbonLook{}, RibbonLook{}};
  std::vector<TrailLook> looks(2, look);
  looks[0].id = 0;
  looks[1].id = 1;
  platform::GameObject& player = engine_.CreateObject("Player");
  platform::GameObject& holderObject = engine_.Instantiate(MakeTrailHolderTemplate(looks), &player.GetTransform());
  ActorTrailHelper* holder = holderObject.GetComponent<ActorTrailHelper>();
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->trails.size(), 2u);
  // Storing the selection after the holder is built still works, because it is read in Initialize.
  store_->SetInt("SelectedTrail_", 1);
  holder->Initialize(Cosmetics());
  ASSERT_NE(holder->activeTrail, nullptr);
  const TrailEffect* effect = holder->activeTrail->GetComponent<TrailEffect>();
  ASSERT_NE(effect, nullptr);
  // One mesh for each of the two ribbons in the look.
  EXPECT_EQ(effect->meshes.size(), 2u);
}

}  // namespace
}  // namespace emberfrost
