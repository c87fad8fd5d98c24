// The shop screen as the game lays it out: tile states, buying, rewarded skins, selecting, the refresh at
// every show and the close order. Buttons are pressed as a tap would (Button::Press honours
// interactable).
#include "CosmeticsTestSupport.h"

#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticScreens.h"
#include "cosmetics/CosmeticShopPanel.h"
#include "match/MatchDoubles.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

#include <gtest/gtest.h>

#include <string>

using namespace emberfrost;
using namespace emberfrost::testing;

namespace {

// Runs a real shop panel and its catalogue helper on a bare engine, with an in-memory store, a
// profile double and a fake ad source standing in for the rest of the game. Stored keys have to be
// written before Open, because the helper takes its selection from the store on creation; Open
// then wires the helper, preview model and ads and shows the panel. Presses travel from a tile's
// button through the panel to the helper, and the tests read the outcome back from the tiles, the
// store, the gold and the preview. Shown treats a null pointer as hidden.
bool Shown(const platform::GameObject* object) { return object && object->ActiveInHierarchy(); }
// The whole parent chain has to be active, so a tile inside a hidden tab container reads as hidden
// even when its own flag is on.
bool Shown(const platform::Component* widget) { return widget && widget->Object().ActiveInHierarchy(); }

class ShopTest : public ::testing::Test {
 protected:
  platform::Engine engine;
  platform::PrefsStore* store = nullptr;
  // The helper holds a pointer to this, so a level or gold value changed after Open is what the
  // next refresh or purchase sees.
  TestProfile profile;
  ShopData shop;
  Journal journal;
  FakeAds* ads = nullptr;
  CosmeticShopHelper* helper = nullptr;
  TestModel preview;
  CosmeticShopPanel* panel = nullptr;
  int closes = 0;
  // Counts onMakePurchase notifications, not debits as profile.purchases does: a skin won through
  // an advertisement raises it as well.
  int purchases = 0;

  void SetUp() override {
    store = &engine.AddService(platform::PrefsStore::InMemory());
    // Each entry gives name, price, ID, level and rewarded-only. The level is kept one below the
    // number on the tile: 4 reads "Unlock At Level 5", so a profile on level 5 may have it and one
    // on level 4 may not. IDs start at -1 for the default look, which puts ID 3 at index 4.
    shop.skinItems = {
        {"skin_default", 0, -1, 0, false},  // the default look
        {"skin_a", 50, 0, 4, false},        // for gold from level 5 on
        {"skin_b", 0, 1, 2, true},          // rewarded-only, unlocked from level 3
        {"skin_c", 0, 2, 9, true},          // rewarded-only, still locked on level 5
        {"skin_d", 30, 3, 1, false},
    };
    shop.trailItems = {{"trail_a", 0}, {"trail_b", 1}};
    profile.level = 5;
  }

  // Creates the catalogue (which reads the selection from the store) and the shop, and opens it.
  void Open() {
    platform::GameObject& owner = engine.CreateObject("Catalogue");
    helper = &owner.AddComponent<CosmeticShopHelper>();
    helper->shopData = &shop;
    helper->profile = &profile;
    helper->onMakePurchase.Subscribe([this] { ++purchases; });
    // One part per skin, and no entry for -1, so the default look comes back from ShownSkins as an
    // empty list.
    preview = TestModel::Make(engine, {0, 1, 2, 3}, false, 1);
    helper->previewActor = preview.skins;
    ads = &engine.CreateObject("Ads").AddComponent<FakeAds>();
    ads->journal = &journal;
    platform::GameObject& screens = engine.CreateObject("Screens");
    screens.AddComponent<platform::Canvas>();
    panel = BuildCosmeticScreens(engine, screens.GetTransform(), *helper).shop;
    panel->ads = ads;
    Show();
  }
  // The callback runs later, inside OnClickClose, so the hidden-before-callback rule is checked in
  // whichever test closes the shop.
  void Show() {
    panel->Show([this] {
      ++closes;
      EXPECT_FALSE(Shown(panel)) << "hidden before its close callback";
    });
    Frame();  // the tiles are built on the panel's first frame
  }
  void Frame() { engine.Frame(1.0 / 60.0); }

  // Searches by ID because IDs and positions differ. An unknown ID records a failure and falls
  // back to the first tile to keep the reference valid, which needs the tiles to be built already,
  // so call it after Show has run its frame.
  CosmeticItem& Skin(int id) {
    for (CosmeticItem* item : panel->skinItems)
      if (item->id == id) return *item;
    ADD_FAILURE() << "no skin tile " << id;
    return *panel->skinItems.front();
  }
  CosmeticItem& Trail(int id) {
    for (CosmeticItem* item : panel->trailItems)
      if (item->id == id) return *item;
    ADD_FAILURE() << "no trail tile " << id;
    return *panel->trailItems.front();
  }
  static std::string SelectText(const CosmeticItem& item) { return item.selectText->GetText(); }
};

}  // namespace

TEST_F(ShopTest, SkinTilesShowLockedForSaleRewardedOwnedAndSelected) {
  // The first key makes skin 3 owned and the second makes it the selection. Skin -1 needs no key
  // to count as owned.
  store->SetInt("PurchasedSkin_3", 1);
  store->SetInt("SelectedSkin_", 3);
  Open();
  ASSERT_EQ(panel->skinItems.size(), 5u);
  ASSERT_EQ(panel->trailItems.size(), 2u);

  // A null selectText means the label is not compared, as those rows have their select button
  // hidden.
  struct Row {
    int id;
    bool lock, buy, video, select, rewardedBg, silhouette;
    const char* selectText;
  };
  // Level 5: -1 owned from the start; 0 (level 4) for sale; 1 rewarded-only and unlocked; 2 rewarded-only
  // and locked; 3 owned and selected.
  const Row rows[] = {
      {-1, false, false, false, true, false, false, "SELECT"},
      {0, false, true, false, false, false, false, nullptr},
      {1, false, false, true, false, true, false, nullptr},
      {2, true, false, true, false, true, true, nullptr},
      {3, false, false, false, true, false, false, "SELECTED <sprite=6>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("skin " + std::to_string(row.id));
    CosmeticItem& tile = Skin(row.id);
    EXPECT_TRUE(tile.isSkin);
    EXPECT_EQ(Shown(tile.lockImage), row.lock);
    EXPECT_EQ(Shown(tile.levelTextParent), row.lock);
    EXPECT_EQ(Shown(tile.purchaseButton), row.buy);
    EXPECT_EQ(Shown(tile.videoButton), row.video);
    EXPECT_EQ(Shown(tile.selectButton), row.select);
    EXPECT_EQ(Shown(tile.rewardedBg), row.rewardedBg);
    // Black tints the picture into a silhouette, white leaves its colours as they are. Of these
    // rows only skin 2 is locked and not owned.
    EXPECT_EQ(tile.image->colour, row.silhouette ? glm::vec4(0, 0, 0, 1) : glm::vec4(1, 1, 1, 1));
    if (row.selectText) {
      EXPECT_EQ(SelectText(tile), row.selectText);
    }
  }
  EXPECT_EQ(Skin(0).priceText->GetText(), "BUY <sprite=0>50");
  EXPECT_EQ(Skin(2).levelText->GetText(), "Unlock At Level 10");
  EXPECT_EQ(preview.ShownSkins(), std::vector<int>{3}) << "the preview wears the selected skin";
}

TEST_F(ShopTest, ASkinOfLevelFourIsASilhouetteUpToLevelFourAndForSaleFromLevelFive) {
  // Each pass opens a new catalogue and panel over the same store, and helper and panel then point
  // to the newest ones. Nothing is bought, so the first pass leaves no ownership behind for the
  // second.
  for (int level : {4, 5}) {
    SCOPED_TRACE(level);
    profile.level = level;
    Open();
    CosmeticItem& tile = Skin(0);
    EXPECT_EQ(tile.levelText->GetText(), "Unlock At Level 5");
    EXPECT_EQ(Shown(tile.lockImage), level == 4);
    EXPECT_EQ(Shown(tile.purchaseButton), level == 5);
    EXPECT_EQ(tile.image->colour.x, level == 4 ? 0.0f : 1.0f);
  }
}

TEST_F(ShopTest, BuyingWithExactlyEnoughGoldOwnsAndSelectsTheSkin) {
  store->SetInt("PurchasedSkin_3", 1);
  store->SetInt("SelectedSkin_", 3);
  profile.gold = 50;
  Open();
  // The profile refuses only when gold is below the price, so 50 against 50 goes through and
  // leaves 0.
  Skin(0).purchaseButton->Press();
  EXPECT_EQ(profile.gold, 0);
  EXPECT_EQ(purchases, 1);
  EXPECT_TRUE(helper->IsSkinPurchased(0));
  // The fallback -99 is no skin's ID, so a key that was never written cannot pass for a stored 0.
  EXPECT_EQ(store->GetInt("SelectedSkin_", -99), 0);
  EXPECT_FALSE(Shown(Skin(0).purchaseButton));
  EXPECT_TRUE(Shown(Skin(0).selectButton));
  EXPECT_EQ(SelectText(Skin(0)), "SELECTED <sprite=6>");
  // Both other owned tiles must read as unselected, the default look as well as the skin that was
  // selected before.
  for (int other : {-1, 3}) EXPECT_EQ(SelectText(Skin(other)), "SELECT") << other;
  EXPECT_EQ(preview.ShownSkins(), std::vector<int>{0});
}

TEST_F(ShopTest, BuyingWithOneGoldTooLittleChangesNothing) {
  profile.gold = 49;
  Open();
  // 49 is below 50, so the debit is refused and everything after it has to be skipped: no
  // notification, no ownership and no new selection.
  Skin(0).purchaseButton->Press();
  EXPECT_EQ(profile.gold, 49);
  EXPECT_EQ(purchases, 0);
  EXPECT_FALSE(helper->IsSkinPurchased(0));
  EXPECT_TRUE(Shown(Skin(0).purchaseButton));
  EXPECT_EQ(helper->GetSelectedSkin(), -1);
}

TEST_F(ShopTest, ARewardedSkinIsObtainedOnlyWhenTheAdvertisementSucceeds) {
  // Fail has to come first: a success stores the skin as owned, and the next pass would then open
  // with no video to press.
  for (AdResults result : {AdResults::Fail, AdResults::Success}) {
    SCOPED_TRACE(static_cast<int>(result));
    Open();
    // Set after Open, since each Open creates a new FakeAds.
    ads->answer = result;
    CosmeticItem& tile = Skin(2);  // still locked: the video button is there all the same
    tile.videoButton->Press();
    EXPECT_TRUE(journal.Has("ads.ShowRewarded ShopSkinUnlock"));
    const bool success = result == AdResults::Success;
    EXPECT_EQ(helper->IsSkinPurchased(2), success);
    EXPECT_EQ(Shown(tile.selectButton), success);
    EXPECT_EQ(Shown(tile.videoButton), !success);
    EXPECT_EQ(helper->GetSelectedSkin(), success ? 2 : -1);
    // Owned before its level: the player's skin, not a locked one.
    EXPECT_EQ(Shown(tile.lockImage), !success);
    EXPECT_EQ(Shown(tile.levelTextParent), !success);
    EXPECT_EQ(tile.image->colour, success ? glm::vec4(1, 1, 1, 1) : glm::vec4(0, 0, 0, 1));
    EXPECT_FALSE(tile.isUnlocked) << "its level is still ahead";
    if (success) {
      EXPECT_EQ(SelectText(tile), "SELECTED <sprite=6>");
      EXPECT_EQ(SelectText(Skin(-1)), "SELECT");
      // The counter runs on across both passes, so 1 also shows that the failed advertisement sent
      // no notification.
      EXPECT_EQ(purchases, 1);
    }
    // Both passes write to the same journal. Without clearing it, the entry from the failed pass
    // would satisfy the check in the next one.
    journal.lines.clear();
  }
}

TEST_F(ShopTest, SelectingDeselectsEveryTileThenStoresThenMarksThePressedOne) {
  store->SetInt("PurchasedSkin_3", 1);
  store->SetInt("SelectedSkin_", 3);
  Open();
  CosmeticItem& pressed = Skin(-1);
  // Proves that the handler ran; without it, a press that raised no event would skip the checks
  // inside unnoticed.
  bool checked = false;
  // Heard after the shop's own handler, before the tile marks itself.
  pressed.onClickSelect.Subscribe([&](int id, bool isSkin) {
    checked = true;
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(isSkin);
    // Halfway through the press even the pressed tile reads "SELECT", while the store already
    // holds the new ID. At no point are two tiles marked.
    for (CosmeticItem* item : panel->skinItems) EXPECT_EQ(SelectText(*item), "SELECT") << item->id;
    EXPECT_EQ(store->GetInt("SelectedSkin_", -99), -1);
  });
  pressed.selectButton->Press();
  EXPECT_TRUE(checked);
  EXPECT_EQ(SelectText(pressed), "SELECTED <sprite=6>");
  EXPECT_EQ(SelectText(Skin(3)), "SELECT");
  EXPECT_EQ(preview.ShownSkins(), std::vector<int>{}) << "the default look shows no parts";
}

TEST_F(ShopTest, OnlyAnOwnedTrailCanBeSelected) {
  profile.level = 1;
  store->SetInt("PurchasedTrail_0", 1);
  Open();
  panel->OnClickTrailTab();
  CosmeticItem& owned = Trail(0);
  CosmeticItem& notOwned = Trail(1);
  for (CosmeticItem* tile : {&owned, &notOwned}) {
    EXPECT_FALSE(tile->isSkin);
    EXPECT_FALSE(Shown(tile->purchaseButton));
  }
  EXPECT_FALSE(Shown(owned.lockImage));
  EXPECT_TRUE(Shown(owned.selectButton));
  EXPECT_FALSE(Shown(owned.levelTextParent));
  EXPECT_TRUE(owned.selectButton->interactable);
  // The one not owned says where it is found (level 2's pickup offers it, trail 0 being owned) instead of
  // a select button that cannot be pressed.
  EXPECT_TRUE(Shown(notOwned.lockImage));
  EXPECT_FALSE(Shown(notOwned.selectButton));
  EXPECT_TRUE(Shown(notOwned.levelTextParent));
  EXPECT_EQ(notOwned.levelText->GetText(), "Found on Level 2");
  EXPECT_FALSE(notOwned.selectButton->interactable);

  notOwned.selectButton->Press();
  EXPECT_EQ(helper->GetSelectedTrail(), -1);
  EXPECT_EQ(SelectText(notOwned), "SELECT");
  owned.selectButton->Press();
  EXPECT_EQ(store->GetInt("SelectedTrail_", -99), 0);
  EXPECT_EQ(SelectText(owned), "SELECTED <sprite=6>");
}

TEST_F(ShopTest, ASecondShowRefreshesTheSkinTilesButNotTheTrailTiles) {
  profile.level = 4;
  Open();
  // Pins the state before the change, so that a difference after the second Show can only come
  // from that refresh.
  ASSERT_TRUE(Shown(Skin(0).lockImage));
  ASSERT_FALSE(Trail(1).selectButton->interactable);
  panel->OnClickClose();
  // The level was won meanwhile, and a trail obtained.
  profile.level = 5;
  // Written straight to the store, so no helper event tells the open or closed panel about it.
  store->SetInt("PurchasedTrail_1", 1);
  Show();
  EXPECT_FALSE(Shown(Skin(0).lockImage));
  EXPECT_TRUE(Shown(Skin(0).purchaseButton));
  EXPECT_FALSE(Trail(1).selectButton->interactable) << "trail tiles keep the state they were built with";
  EXPECT_EQ(panel->skinItems.size(), 5u) << "built once";
}

// A skin granted while the shop is closed (the progress screen's reward) is the only selected tile
// when the shop opens again.
TEST_F(ShopTest, ASkinGrantedWhileClosedIsTheOnlySelectedTileOnTheNextShow) {
  Open();
  ASSERT_EQ(SelectText(Skin(-1)), "SELECTED <sprite=6>");
  panel->OnClickClose();
  // Index 4 is skin 3. It costs 30 and the profile has 0 gold, yet with true passed the grant goes
  // through and selects the skin.
  helper->PurchaseSkin(shop.skinItems[4], true);
  ASSERT_EQ(helper->GetSelectedSkin(), 3);
  Show();
  std::vector<int> selected;
  // Collects every marked tile instead of looking at one, so a mark left on the default look would
  // give -1 and 3 here.
  for (CosmeticItem* item : panel->skinItems)
    if (SelectText(*item) == "SELECTED <sprite=6>") selected.push_back(item->id);
  EXPECT_EQ(selected, std::vector<int>{3});
  EXPECT_EQ(SelectText(Skin(-1)), "SELECT");
}

TEST_F(ShopTest, CloseHidesTheShopBeforeItsCallbackAndBringsBackWhatItHid) {
  Open();
  platform::GameObject& behind = engine.CreateObject("Menu");
  // Ends the show that Open began, so the list of objects to hide is set while the panel is
  // closed. This is the first of the two closes counted below.
  panel->OnClickClose();
  panel->hiddenWhileOpen = {&behind};
  Show();
  EXPECT_FALSE(behind.ActiveSelf());
  panel->OnClickClose();
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(behind.ActiveSelf());
}

TEST_F(ShopTest, TheTabsShowOneContainerAtATime) {
  Open();
  EXPECT_TRUE(Shown(panel->skinsParent));
  EXPECT_FALSE(Shown(panel->trailsParent));
  // The tab handlers are called directly; each swaps the active container, and skins are the tab a
  // newly opened shop starts on.
  panel->OnClickTrailTab();
  EXPECT_FALSE(Shown(panel->skinsParent));
  EXPECT_TRUE(Shown(panel->trailsParent));
  panel->OnClickSkinTab();
  EXPECT_TRUE(Shown(panel->skinsParent));
}
