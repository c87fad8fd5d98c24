#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "core/ApplicationManager.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "cosmetics/CosmeticsTestSupport.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

namespace emberfrost {
namespace {

using testing::TestModel;
using testing::TestProfile;

SkinItemData Skin(int id, int level, int price = 10, bool rewardedOnly = false) {
  SkinItemData skin;
  skin.sprite = "skin_" + std::to_string(id);
  skin.ID = id;
  skin.level = level;
  skin.price = price;
  skin.isOnlyForShopRewarded = rewardedOnly;
  return skin;
}

TrailItemData Trail(int id) {
  TrailItemData trail;
  trail.sprite = "trail_" + std::to_string(id);
  trail.ID = id;
  return trail;
}

class CosmeticShopHelperTest : public ::testing::Test {
 protected:
  CosmeticShopHelperTest() {
    store_ = &engine_.AddService(platform::PrefsStore::InMemory());
    // Holds the free default look, two skins sold for gold at levels 3 and 6, and a rewarded-only
    // one between them. Tests index this list by position, so skinItems[3] is ID 2 at 120 gold.
    shop_.skinItems = {Skin(-1, 0, 0), Skin(0, 3, 50), Skin(1, 4, 0, true), Skin(2, 6, 120)};
    shop_.trailItems = {Trail(0), Trail(1), Trail(2)};
  }

  // Builds a helper on the fixture's catalogue, profile and preview. Values that the store should
  // hold from the start must be written before this call.
  CosmeticShopHelper& Create() {
    auto& helper = engine_.CreateObject("Match").AddComponent<CosmeticShopHelper>();
    helper.shopData = &shop_;
    helper.profile = &profile_;
    helper.previewActor = preview_.skins;
    helper.onMakePurchase.Subscribe([this] { ++purchaseEvents_; });
    return helper;
  }

  platform::Engine engine_;
  platform::PrefsStore* store_ = nullptr;
  ShopData shop_;
  TestProfile profile_;
  // Made from engine_, so it has to be declared after it.
  TestModel preview_ = TestModel::Make(engine_, {0, 1, 2}, false);
  int purchaseEvents_ = 0;
};

TEST_F(CosmeticShopHelperTest, FirstStartWithAnEmptyStoreOwnsOnlyTheDefaultLook) {
  CosmeticShopHelper& helper = Create();
  EXPECT_EQ(helper.GetSelectedSkin(), -1);
  EXPECT_EQ(helper.GetSelectedTrail(), -1);
  // The fallback is 0, so a 1 can only come from a write made while the helper was created.
  EXPECT_EQ(store_->GetInt("PurchasedSkin_-1", 0), 1);
  EXPECT_TRUE(helper.IsSkinPurchased(-1));
  for (const SkinItemData& skin : helper.GetSkinItems())
    EXPECT_EQ(helper.IsSkinPurchased(skin.ID), skin.ID == -1) << skin.ID;
  for (const TrailItemData& trail : helper.GetTrailItems()) EXPECT_FALSE(helper.IsTrailPurchased(trail.ID)) << trail.ID;
  // Creation writes only the default look's ownership.
  EXPECT_FALSE(store_->HasKey("SelectedSkin_"));
  EXPECT_FALSE(store_->HasKey("SelectedTrail_"));
}

TEST_F(CosmeticShopHelperTest, CatalogueListsAreTheCataloguesOwn) {
  CosmeticShopHelper& helper = Create();
  EXPECT_EQ(&helper.GetSkinItems(), &shop_.skinItems);
  EXPECT_EQ(&helper.GetTrailItems(), &shop_.trailItems);
}

TEST_F(CosmeticShopHelperTest, StoreKeysAreExactlyAsNamed) {
  CosmeticShopHelper& helper = Create();
  profile_.gold = 1000;
  ASSERT_TRUE(helper.PurchaseSkin(shop_.skinItems[3], false));
  helper.PurchaseTrail(shop_.trailItems[1]);
  EXPECT_EQ(store_->GetInt("PurchasedSkin_2", -1), 1);
  // The fallback of -7 is no ID in use, so a selection stored under another key cannot pass by
  // chance.
  EXPECT_EQ(store_->GetInt("SelectedSkin_", -7), 2);
  EXPECT_EQ(store_->GetInt("PurchasedTrail_1", -1), 1);
  EXPECT_EQ(store_->GetInt("SelectedTrail_", -7), 1);
  EXPECT_EQ(PurchasedSkinKey(-1), "PurchasedSkin_-1");
  EXPECT_EQ(PurchasedTrailKey(12), "PurchasedTrail_12");
}

TEST_F(CosmeticShopHelperTest, OwnershipIsReadFromTheStoreOnEveryQuery) {
  CosmeticShopHelper& helper = Create();
  EXPECT_FALSE(helper.IsTrailPurchased(2));
  // Written past the helper, straight to the store: a copy of ownership kept in the helper would
  // miss it.
  store_->SetInt("PurchasedTrail_2", 1);
  EXPECT_TRUE(helper.IsTrailPurchased(2));
  // Anything but -1 counts as owned; only 1 is ever written.
  store_->SetInt("PurchasedSkin_0", 7);
  EXPECT_TRUE(helper.IsSkinPurchased(0));
  store_->SetInt("PurchasedSkin_0", -1);
  EXPECT_FALSE(helper.IsSkinPurchased(0));
}

TEST_F(CosmeticShopHelperTest, StoredSelectionIsTrustedAsItIs) {
  // Neither 42 nor 9 is in the catalogue; the getters return them unchanged, with no fallback to
  // -1.
  store_->SetInt("SelectedSkin_", 42);
  store_->SetInt("SelectedTrail_", 9);
  CosmeticShopHelper& helper = Create();
  EXPECT_EQ(helper.GetSelectedSkin(), 42);
  EXPECT_EQ(helper.GetSelectedTrail(), 9);
  helper.OnShopOpen();  // a skin no entry has: every part hidden
  EXPECT_TRUE(preview_.ShownSkins().empty());
}

TEST(CosmeticShopHelperRestartTest, OwnershipAndSelectionSurviveARestart) {
  platform::testing::TempDir dir;
  const std::filesystem::path file = dir / "profile.sqlite";
  ShopData shop;
  shop.skinItems = {Skin(-1, 0, 0), Skin(5, 2, 30)};
  shop.trailItems = {Trail(0), Trail(1)};
  TestProfile profile;
  profile.gold = 30;
  {
    // Engine and store are destroyed at the end of this block, before the same file is opened
    // again, so the values read later must come from the file.
    platform::Engine engine;
    platform::PrefsStore::OpenReport report;
    engine.AddService(platform::PrefsStore::Open(file, report));
    auto& helper = engine.CreateObject("Match").AddComponent<CosmeticShopHelper>();
    helper.shopData = &shop;
    helper.profile = &profile;
    ASSERT_TRUE(helper.PurchaseSkin(shop.skinItems[1], false));
    helper.PurchaseTrail(shop.trailItems[1]);
  }
  platform::Engine engine;
  platform::PrefsStore::OpenReport report;
  engine.AddService(platform::PrefsStore::Open(file, report));
  ASSERT_EQ(report.outcome, platform::PrefsStore::OpenReport::Outcome::Opened);
  auto& helper = engine.CreateObject("Match").AddComponent<CosmeticShopHelper>();
  helper.shopData = &shop;
  helper.profile = &profile;
  EXPECT_EQ(helper.GetSelectedSkin(), 5);
  EXPECT_EQ(helper.GetSelectedTrail(), 1);
  EXPECT_TRUE(helper.IsSkinPurchased(5));
  EXPECT_TRUE(helper.IsTrailPurchased(1));
  EXPECT_FALSE(helper.IsTrailPurchased(0));
}

struct PurchaseCase {
  const char* name;
  int gold;
  bool rewarded;
  bool succeeds;
  int goldAfter;
};

class PurchaseSkinTest : public CosmeticShopHelperTest, public ::testing::WithParamInterface<PurchaseCase> {};

// A purchase that succeeds changes ownership, selection, event count and preview together, and one
// that is refused changes none of them.
TEST_P(PurchaseSkinTest, PaysOrRefusesAndChangesNothing) {
  const PurchaseCase& c = GetParam();
  CosmeticShopHelper& helper = Create();
  profile_.gold = c.gold;
  const SkinItemData& item = shop_.skinItems[1];  // ID 0, price 50
  // Hides every preview part first, so a part shown afterwards was put there by the purchase.
  preview_.skins->SetSkin(-1);

  EXPECT_EQ(helper.PurchaseSkin(item, c.rewarded), c.succeeds);
  EXPECT_EQ(profile_.gold, c.goldAfter);
  EXPECT_EQ(helper.IsSkinPurchased(0), c.succeeds);
  EXPECT_EQ(helper.GetSelectedSkin(), c.succeeds ? 0 : -1);
  // A refused purchase must not even write the default selection, so the key itself is checked and
  // not just its value.
  EXPECT_EQ(store_->HasKey("SelectedSkin_"), c.succeeds);
  EXPECT_EQ(purchaseEvents_, c.succeeds ? 1 : 0);
  // Buying selects at once and dresses the shop's preview character.
  EXPECT_EQ(preview_.ShownSkins(), c.succeeds ? std::vector<int>{0} : std::vector<int>{});
}

// The price is 50: a balance of 50 is enough and leaves 0, while 49 is refused and stays 49. With
// the rewarded flag the balance is neither a condition nor reduced, so 0 stays 0 and 80 stays 80.
INSTANTIATE_TEST_SUITE_P(Cases, PurchaseSkinTest,
                         ::testing::Values(PurchaseCase{"ExactlyTheBalance", 50, false, true, 0},
                                           PurchaseCase{"OneShort", 49, false, false, 49},
                                           PurchaseCase{"RewardedWithNoGold", 0, true, true, 0},
                                           PurchaseCase{"RewardedTakesNoGold", 80, true, true, 80}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CosmeticShopHelperTest, EverySuccessfulPurchaseRaisesTheEventAndTrailsNone) {
  CosmeticShopHelper& helper = Create();
  // Pays for ID 0 at 50 and ID 2 at 120, with the rewarded skin between them free: 170 - 50 - 120
  // = 0.
  profile_.gold = 170;
  EXPECT_TRUE(helper.PurchaseSkin(shop_.skinItems[1], false));
  EXPECT_TRUE(helper.PurchaseSkin(shop_.skinItems[2], true));
  EXPECT_TRUE(helper.PurchaseSkin(shop_.skinItems[3], false));
  EXPECT_FALSE(helper.PurchaseSkin(shop_.skinItems[3], false));  // 0 gold left
  EXPECT_EQ(purchaseEvents_, 3);
  // Buying again what is owned still pays: which tiles offer what is the screens' business.
  profile_.gold = 50;
  EXPECT_TRUE(helper.PurchaseSkin(shop_.skinItems[1], false));
  EXPECT_EQ(profile_.gold, 0);
  EXPECT_EQ(purchaseEvents_, 4);

  helper.PurchaseTrail(shop_.trailItems[2]);
  // Buying a trail stores and selects it but raises no event, so the count stays at 4.
  EXPECT_EQ(purchaseEvents_, 4);
  EXPECT_TRUE(helper.IsTrailPurchased(2));
  EXPECT_EQ(helper.GetSelectedTrail(), 2);
}

TEST_F(CosmeticShopHelperTest, PurchaseIsRaisedWithoutSubscribers) {
  auto& helper = engine_.CreateObject("Match").AddComponent<CosmeticShopHelper>();
  helper.shopData = &shop_;
  helper.profile = &profile_;
  EXPECT_TRUE(helper.PurchaseSkin(shop_.skinItems[2], true));
  EXPECT_EQ(helper.GetSelectedSkin(), 1);  // no preview character: nothing to dress
}

TEST_F(CosmeticShopHelperTest, SelectingDressesOnlyForSkins) {
  CosmeticShopHelper& helper = Create();
  helper.SetSelectedSkin(2);
  EXPECT_EQ(preview_.ShownSkins(), std::vector<int>{2});
  EXPECT_EQ(store_->GetInt("SelectedSkin_", -7), 2);
  // Undresses the preview, so that selecting a trail can be seen to leave it alone. OnShopOpen
  // then dresses it again from the stored selection, 2.
  preview_.skins->SetSkin(-1);
  helper.SetSelectedTrail(1);
  EXPECT_TRUE(preview_.ShownSkins().empty());
  EXPECT_EQ(store_->GetInt("SelectedTrail_", -7), 1);
  helper.OnShopOpen();
  EXPECT_EQ(preview_.ShownSkins(), std::vector<int>{2});
}

TEST_F(CosmeticShopHelperTest, SkinUnlocksOnlyAfterItsLevel) {
  CosmeticShopHelper& helper = Create();
  const SkinItemData skin = Skin(9, 4);
  // The skin's level must be passed, not just reached: for a level 4 skin, level 4 is still locked
  // and 5 opens it.
  for (auto [level, unlocked] : {std::pair{3, false}, {4, false}, {5, true}, {40, true}}) {
    profile_.level = level;
    EXPECT_EQ(helper.IsSkinUnlocked(skin), unlocked) << "level " << level;
  }
}

// Progress, as the skin progress screen gets it after the level has been advanced.
struct ProgressRow {
  int level;  // current level, already advanced: level - 1 was just completed
  std::optional<int> target;
  float prev;
  float curr;
};

// Sets each level in turn and compares the progress; a row without a target expects none. A failed
// ASSERT_EQ leaves only this function, skipping its remaining rows while the calling test goes on.
void ExpectProgress(CosmeticShopHelper& helper, TestProfile& profile, const std::vector<ProgressRow>& rows) {
  for (const ProgressRow& row : rows) {
    profile.level = row.level;
    const std::optional<LevelProgressData> progress = helper.GetCurrentProgress();
    ASSERT_EQ(progress.has_value(), row.target.has_value()) << "level " << row.level;
    if (!progress) continue;
    EXPECT_EQ(progress->item.ID, *row.target) << "level " << row.level;
    EXPECT_FLOAT_EQ(progress->prevPercentage, row.prev) << "level " << row.level;
    EXPECT_FLOAT_EQ(progress->currPercentage, row.curr) << "level " << row.level;
  }
}

const std::vector<ProgressRow> kThreeAndSix = {
    {2, 3, 0.0f, 1.0f / 3},        {3, 3, 1.0f / 3, 2.0f / 3},     {4, 3, 2.0f / 3, 1.0f},
    {5, 6, 0.0f, 1.0f / 3},        {6, 6, 1.0f / 3, 2.0f / 3},     {7, 6, 2.0f / 3, 1.0f},
    {8, std::nullopt, 0.0f, 0.0f}, {30, std::nullopt, 0.0f, 0.0f},
};

TEST_F(CosmeticShopHelperTest, ProgressCountsFromThePreviousSkinsLevel) {
  shop_.skinItems = {Skin(3, 3), Skin(6, 6)};
  CosmeticShopHelper& helper = Create();
  ExpectProgress(helper, profile_, kThreeAndSix);
}

TEST_F(CosmeticShopHelperTest, RewardedOnlySkinsNeitherTargetNorStartAStretch) {
  // Between the two, at a level of its own and at the next skin's level: the rows are the same.
  for (int rewardedLevel : {4, 5, 6}) {
    // ID 50 would turn up in the rows if the rewarded-only skin were picked as a target.
    shop_.skinItems = {Skin(3, 3), Skin(50, rewardedLevel, 0, true), Skin(6, 6)};
    CosmeticShopHelper& helper = Create();
    SCOPED_TRACE("rewarded-only skin at level " + std::to_string(rewardedLevel));
    ExpectProgress(helper, profile_, kThreeAndSix);
  }
  // A rewarded-only skin at level 5 between skins of levels 3 and 8, level 4 just completed: the level-8
  // skin is measured from 3, never below 0.
  shop_.skinItems = {Skin(3, 3), Skin(5, 5, 0, true), Skin(8, 8)};
  CosmeticShopHelper& helper = Create();
  // The stretch from 3 to 8 is 5 levels long. At level 5, with 4 completed, prev is (3 - 3) / 5 =
  // 0 and curr is (4 - 3) / 5 = 0.2. Measured from the rewarded-only skin's level 5, prev would be
  // negative.
  ExpectProgress(helper, profile_, {{5, 8, 0.0f, 0.2f}, {6, 8, 0.2f, 0.4f}, {9, 8, 0.8f, 1.0f}});
}

TEST_F(CosmeticShopHelperTest, ProgressOfTheShippedKindOfList) {
  // The default look first (level 0) and a last skin that is rewarded-only.
  shop_.skinItems = {Skin(-1, 0, 0), Skin(0, 3), Skin(1, 4, 0, true), Skin(2, 8), Skin(4, 9, 0, true)};
  CosmeticShopHelper& helper = Create();
  ExpectProgress(helper, profile_,
                 {{2, 0, 0.0f, 1.0f / 3},
                  {4, 0, 2.0f / 3, 1.0f},
                  {5, 2, 0.0f, 0.2f},
                  {9, 2, 0.8f, 1.0f},
                  {10, std::nullopt, 0, 0}});
}

TEST_F(CosmeticShopHelperTest, NoProgressWithoutSkins) {
  shop_.skinItems.clear();
  CosmeticShopHelper& helper = Create();
  EXPECT_FALSE(helper.GetCurrentProgress().has_value());
  // The helper reads the list through its pointer on each call, so the change reaches it without a
  // new helper.
  shop_.skinItems = {Skin(7, 5, 0, true)};
  EXPECT_FALSE(helper.GetCurrentProgress().has_value());
}

// The IDs in the order the offer hands them out as each one is bought.
std::vector<int> OfferOrder(CosmeticShopHelper& helper) {
  std::vector<int> order;
  while (const TrailItemData* offer = helper.GetTrailOffer()) {
    order.push_back(offer->ID);
    // Keeps an offer that never runs out from looping forever.
    if (order.size() > 10) break;
    helper.PurchaseTrail(*offer);
  }
  return order;
}

TEST_F(CosmeticShopHelperTest, TrailOfferStartsByLevelAndWrapsAround) {
  CosmeticShopHelper& helper = Create();
  profile_.level = 9;  // (9 div 4) mod 3 = 2
  // From start 2 the search wraps to 0 and then 1. The level stays at 9, so only ownership moves
  // the offer on.
  EXPECT_EQ(OfferOrder(helper), (std::vector<int>{2, 0, 1}));
  // Every trail owned: nothing to offer.
  EXPECT_EQ(helper.GetTrailOffer(), nullptr);
}

TEST_F(CosmeticShopHelperTest, TrailOfferSkipsOwnedTrails) {
  CosmeticShopHelper& helper = Create();
  // Levels 1 to 3 all give 0 in (level div 4) mod 3, so the offer starts at the first trail.
  for (int level : {1, 2, 3}) {
    profile_.level = level;
    ASSERT_NE(helper.GetTrailOffer(), nullptr);
    EXPECT_EQ(helper.GetTrailOffer()->ID, 0) << "level " << level;
  }
  store_->SetInt("PurchasedTrail_0", 1);
  profile_.level = 2;
  // Level 2 starts at trail 0, which is now owned, so the search moves on. The address shows that
  // the offer points into the catalogue.
  EXPECT_EQ(helper.GetTrailOffer(), &shop_.trailItems[1]);
  profile_.level = 6;  // start 1
  EXPECT_EQ(helper.GetTrailOffer()->ID, 1);
  profile_.level = 14;  // start (14 div 4) mod 3 = 0, owned: the next one
  EXPECT_EQ(helper.GetTrailOffer()->ID, 1);
}

// Where the shop says a trail is found: the trail level (2, 6, 10, ...) whose pickup offers it if every
// trail offered before is taken. Three trails from level 9: 10 offers trail 2, 14 trail 0, 18 trail 1.
TEST_F(CosmeticShopHelperTest, ATrailIsFoundOnTheTrailLevelWhoseOfferReachesIt) {
  CosmeticShopHelper& helper = Create();
  struct Case {
    int level;
    int owned;  // -1: none
    int found[3];
  };
  const Case cases[] = {
      {9, -1, {14, 18, 10}},
      {10, -1, {14, 18, 10}},  // a trail level itself offers first
      {9, 2, {10, 14, -1}},    // the owned one is found nowhere; the others move up
      {1, -1, {2, 6, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << ", owned " << c.owned);
    profile_.level = c.level;
    for (int id = 0; id < 3; ++id) store_->DeleteKey("PurchasedTrail_" + std::to_string(id));
    if (c.owned >= 0) store_->SetInt("PurchasedTrail_" + std::to_string(c.owned), 1);
    for (int id = 0; id < 3; ++id) EXPECT_EQ(helper.TrailFoundOnLevel(id), c.found[id]) << "trail " << id;
  }
}

TEST_F(CosmeticShopHelperTest, MissingProfileIsReportedOnceAndBuysNothing) {
  auto& helper = engine_.CreateObject("Match").AddComponent<CosmeticShopHelper>();
  helper.shopData = &shop_;
  platform::LogCapture log;
  EXPECT_FALSE(helper.PurchaseSkin(shop_.skinItems[1], false));
  EXPECT_TRUE(helper.IsSkinUnlocked(shop_.skinItems[0]));  // as on level 1
  EXPECT_FALSE(helper.IsSkinUnlocked(shop_.skinItems[1]));
  // Three calls needed the profile, yet the message appears once.
  EXPECT_EQ(log.Count("there is no profile"), 1);
  EXPECT_FALSE(helper.IsSkinPurchased(0));
}

TEST_F(CosmeticShopHelperTest, WithoutAProfileSetItPaysThroughTheApplicationProfile) {
  engine_.RegisterScene("Game", [](platform::Engine&) {});
  auto& app = engine_.CreateObject("Startup").AddComponent<ApplicationManager>();
  ASSERT_EQ(engine_.GetService<ApplicationManager>(), &app);
  app.SetGold(50);
  auto& helper = engine_.CreateObject("Match").AddComponent<CosmeticShopHelper>();
  helper.shopData = &shop_;
  // The match controller finds it as its catalogue and hears the purchase there.
  ICosmeticCatalogue* catalogue = helper.Object().GetComponent<ICosmeticCatalogue>();
  ASSERT_EQ(catalogue, &helper);
  int heard = 0;
  catalogue->onMakePurchase.Subscribe([&] { ++heard; });

  EXPECT_FALSE(helper.IsSkinUnlocked(shop_.skinItems[1]));  // level 3 skin on level 1
  EXPECT_TRUE(helper.PurchaseSkin(shop_.skinItems[1], false));
  EXPECT_EQ(app.gold(), 0);
  EXPECT_EQ(store_->GetInt("Coin", -1), 0);
  EXPECT_FALSE(helper.PurchaseSkin(shop_.skinItems[3], false));
  EXPECT_EQ(heard, 1);
  engine_.Destroy(app.Object());
  engine_.Frame(1.0 / 60.0);
  EXPECT_EQ(engine_.GetService<ApplicationManager>(), nullptr) << "a destroyed profile is no longer found";
}

TEST(CosmeticShopHelperStoreTest, WithoutAProfileStoreItPlaysUnsaved) {
  platform::Engine engine;
  // Capturing starts before the component is created because the message is logged at that moment.
  platform::LogCapture log;
  auto& helper = engine.CreateObject("Match").AddComponent<CosmeticShopHelper>();
  EXPECT_EQ(log.Count("no profile store"), 1);
  EXPECT_TRUE(helper.IsSkinPurchased(-1));
  // Without a store the selection still holds for this helper; 0 differs from the -1 of an
  // untouched selection.
  helper.SetSelectedTrail(0);
  EXPECT_EQ(helper.GetSelectedTrail(), 0);
}

}  // namespace
}  // namespace emberfrost
