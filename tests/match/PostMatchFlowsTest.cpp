// The chains after a level: win screen, bonus gold, trail offer, skin progress, shop and next level; the
// fail screen with restart and skip. The screens are pressed through the callbacks they were given.
#include "PostMatchFixture.h"

#include <gtest/gtest.h>

using namespace emberfrost;
using namespace emberfrost::testing;

namespace {

// The coins are not raised here. They wait in the fixture's before list, which Win replays once
// play has started, so this call must come before Win. Lose never runs the list, so coins queued
// for a loss would have no effect.
void CollectCoins(PostMatchFixture& f, int coins) {
  f.before.push_back([coins](PlayerEvents& e) {
    for (int i = 0; i < coins; ++i) e.onCollectCoin.Raise();
  });
}
// Queued in the same way as the coins, so it takes effect only in a later Win.
void PickUpTrail(PostMatchFixture& f) {
  f.before.push_back([](PlayerEvents& e) { e.onCollectTrail.Raise(); });
}

}  // namespace

TEST(PostMatchFlows, APlainWinShowsTheWinScreenThenTheProgressThenLoadsTheNextLevel) {
  PostMatchFixture f;
  // On return the level is won and the win screen is waiting. The rest of the chain runs inside
  // the callbacks the test calls, with no frame needed between the steps.
  f.Win();
  EXPECT_TRUE(f.journal.Has("post.ShowYouWin"));
  EXPECT_FALSE(f.post->progressShown) << "the progress waits for the win screen to close";
  EXPECT_EQ(f.StoredLevel(), 5);

  f.post->winClose();
  // Completing level 5 works towards the level-6 skin from the level-3 one: 1/3 -> 2/3.
  ASSERT_TRUE(f.post->progress.has_value());
  // Item 1 is the skin tied to level 6 and the previous one is tied to level 3, so the span is 3
  // levels. Four levels done give (4 - 3) / 3 = 1/3, and the fifth gives (5 - 3) / 3 = 2/3.
  EXPECT_EQ(f.post->progress->item.ID, 1);
  EXPECT_FLOAT_EQ(f.post->progress->prevPercentage, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(f.post->progress->currPercentage, 2.0f / 3.0f);
  EXPECT_EQ(f.StoredLevel(), 6) << "the level is counted when the progress is shown";
  EXPECT_FALSE(f.journal.Has("post.ShowBonusGold 0"));
  EXPECT_EQ(f.journal.CountPrefix("post.ShowTrailOffer"), 0);
  // The count starts at 1 because the fixture's constructor has already loaded "Game". Still 1
  // after a frame means that showing the progress did not ask for a load by itself.
  EXPECT_EQ(f.LoadsAfterFrame(), 1);

  // Closing the progress asks for the load, which happens at the end of the frame. The fixture
  // then points post, gc and the other level pointers at the new load's objects, so callbacks of
  // the old screen are no longer reachable through f.post.
  f.post->skinClose();
  EXPECT_EQ(f.LoadsAfterFrame(), 2);
  EXPECT_EQ(f.StoredLevel(), 6);
  f.Frame();  // the new match controller starts
  EXPECT_EQ(f.gc->level(), 6) << "the next load plays the next level";
}

TEST(PostMatchFlows, ABonusWinOffersTripleTheCoinsAndStoresFourTimesInAll) {
  // On a bonus level Win raises the timer's finish instead of lighting the candles.
  PostMatchFixture f({.level = 5, .gold = 0, .candles = 3, .bonus = true});
  CollectCoins(f, 7);
  f.Win();
  EXPECT_EQ(f.StoredGold(), 7) << "the coins are stored with the win";
  f.post->winClose();
  // The offer is three times the pick-ups, 7 * 3 = 21, on top of the 7 already stored, so
  // accepting it ends at 28.
  ASSERT_TRUE(f.journal.Has("post.ShowBonusGold 21"));

  f.post->bonusRewarded();
  EXPECT_TRUE(f.journal.Has("ads.ShowRewarded BonusGold"));
  EXPECT_EQ(f.StoredGold(), 28) << "the bonus is stored at once, before the animation";
  EXPECT_EQ(f.gc->gold(), 28);
  EXPECT_FALSE(f.post->progressShown) << "the chain waits for the coin animation";
  // The stored gold and the controller's gold already hold 28 here, while the number on the screen
  // changes only after the animation.
  EXPECT_FALSE(f.journal.Has("post.SetGold 28"));

  // Runs the completion that the fake kept, and the chain goes on to the skin progress within this
  // call.
  f.goldIncome.Complete();
  // Entry 0 is the animation itself, so the checks start at 1. The size assertion keeps the
  // indexing inside the list.
  const std::vector<std::string> tail = f.journal.From("fx.AnimateGoldIncome");
  ASSERT_GE(tail.size(), 4u);
  EXPECT_EQ(tail[1], "post.HideBonusGoldRewardedButton");
  EXPECT_EQ(tail[2], "post.SetGold 28");
  EXPECT_EQ(tail[3], "post.ShowSkinProgress 1");
  EXPECT_EQ(f.StoredGold(), 28);
}

TEST(PostMatchFlows, ADeclinedOrFailedBonusGoesOnWithTheGoldUnchanged) {
  // Both ways out must end in the same state: 10 stored plus 7 collected is 17, with nothing of
  // the 21 on offer paid. The failing answer matters only to the second case, because a decline
  // shows no advertisement.
  for (bool decline : {true, false}) {
    SCOPED_TRACE(decline ? "declined" : "advertisement failed");
    PostMatchFixture f({.level = 5, .gold = 10, .candles = 3, .bonus = true});
    CollectCoins(f, 7);
    f.ads->answer = AdResults::Fail;
    f.Win();
    f.post->winClose();
    if (decline)
      f.post->bonusClose();
    else
      f.post->bonusRewarded();
    EXPECT_TRUE(f.post->progressShown);
    EXPECT_EQ(f.StoredGold(), 17);
    EXPECT_EQ(f.gc->gold(), 17);
    EXPECT_FALSE(f.journal.Has("fx.AnimateGoldIncome"));
  }
}

TEST(PostMatchFlows, PressingTheBonusAgainWhileItIsPaidOutPaysItOnce) {
  PostMatchFixture f({.level = 5, .gold = 0, .candles = 3, .bonus = true});
  CollectCoins(f, 7);
  f.Win();
  // Without the hold the advertisement would answer inside bonusRewarded, and there would be no
  // pending time in which to press again.
  f.ads->hold = true;  // from now on the test answers
  f.post->winClose();
  f.post->bonusRewarded();
  f.post->bonusRewarded();
  // Closing is locked too. Otherwise the chain would move on to the progress now and again when
  // the advertisement answers.
  f.post->bonusClose();
  EXPECT_EQ(f.journal.Count("ads.ShowRewarded BonusGold"), 1) << "locked while the advertisement is pending";
  EXPECT_FALSE(f.post->progressShown);
  f.ads->AnswerNext(AdResults::Success);
  // During the coin animation.
  f.post->bonusRewarded();
  f.post->bonusClose();
  f.goldIncome.Complete();
  // The chain has left the bonus step by now, but the test still holds its callbacks. They must
  // stay without effect, or the level would be counted a second time.
  f.post->bonusRewarded();
  f.post->bonusClose();
  EXPECT_EQ(f.journal.Count("ads.ShowRewarded BonusGold"), 1);
  // One payout gives 7 + 21 = 28, whereas a second would have given 49.
  EXPECT_EQ(f.StoredGold(), 28);
  EXPECT_EQ(f.journal.CountPrefix("post.ShowSkinProgress"), 1);
  EXPECT_EQ(f.StoredLevel(), 6) << "counted once";
}

TEST(PostMatchFlows, APickedUpTrailIsOfferedAndBoughtOnlyOnSuccess) {
  // Every result other than Success must leave the trail unbought and still carry the chain on to
  // the progress.
  for (AdResults result : {AdResults::Success, AdResults::Fail, AdResults::Timeout, AdResults::Aborted}) {
    SCOPED_TRACE(static_cast<int>(result));
    PostMatchFixture f;
    PickUpTrail(f);
    f.Win();
    f.ads->answer = result;
    f.post->winClose();
    // Level 5: the scan starts at position (5 div 4) mod 2 = 1.
    ASSERT_TRUE(f.journal.Has("post.ShowTrailOffer 1"));
    EXPECT_EQ(f.StoredLevel(), 5) << "not counted before the progress";
    // Hands back the trail the screen was given, as the real button would.
    f.post->trailRewarded(*f.post->trailOffer);
    EXPECT_TRUE(f.journal.Has("ads.ShowRewarded TrailUnlock"));
    const bool success = result == AdResults::Success;
    EXPECT_EQ(f.catalogue->IsTrailPurchased(1), success);
    // A bought trail is also selected at once, and -1 means that none is selected.
    EXPECT_EQ(f.catalogue->GetSelectedTrail(), success ? 1 : -1);
    EXPECT_EQ(f.journal.Count("fx.Haptic Success"), success ? 2 : 1) << "one for the win, one for the trail";
    EXPECT_TRUE(f.post->progressShown);
    EXPECT_EQ(f.StoredLevel(), 6);
  }
}

TEST(PostMatchFlows, DecliningTheTrailWhileItsAdvertisementIsPendingDoesNotCountTheLevelTwice) {
  PostMatchFixture f;
  PickUpTrail(f);
  f.Win();
  f.ads->hold = true;
  f.post->winClose();
  f.post->trailRewarded(*f.post->trailOffer);
  // The decline and the second press both fall in the pending time and must be ignored. The answer
  // alone moves the chain on, even when it is a failure.
  f.post->trailClose();
  f.post->trailRewarded(*f.post->trailOffer);
  EXPECT_FALSE(f.post->progressShown);
  f.ads->AnswerNext(AdResults::Fail);
  f.post->trailClose();
  EXPECT_EQ(f.journal.Count("ads.ShowRewarded TrailUnlock"), 1);
  EXPECT_EQ(f.journal.CountPrefix("post.ShowSkinProgress"), 1);
  // The level is counted along with the progress, so showing the progress twice would have stored
  // 7.
  EXPECT_EQ(f.StoredLevel(), 6);
}

TEST(PostMatchFlows, WithEveryTrailOwnedTheTrailStepIsSkipped) {
  PostMatchFixture f;
  // Written after the level has loaded, so the test also relies on ownership being read from the
  // store when the offer is chosen.
  f.store->SetInt("PurchasedTrail_0", 1);
  f.store->SetInt("PurchasedTrail_1", 1);
  PickUpTrail(f);
  f.Win();
  f.post->winClose();
  EXPECT_EQ(f.journal.CountPrefix("post.ShowTrailOffer"), 0);
  EXPECT_TRUE(f.post->progressShown);
  EXPECT_EQ(f.StoredLevel(), 6);
}

TEST(PostMatchFlows, AFailedSkinUnlockGoesToTheNextLevelASuccessfulOneOpensTheShopFirst) {
  for (bool success : {false, true}) {
    SCOPED_TRACE(success ? "Success" : "Fail");
    // The bar goes from (5 - 3) / 3 = 2/3 to (6 - 3) / 3 = 1, which is when the unlock can be
    // tried.
    PostMatchFixture f({.level = 6});  // completing level 6 fills the level-6 skin
    f.Win();
    f.post->winClose();
    ASSERT_TRUE(f.post->progress.has_value());
    EXPECT_FLOAT_EQ(f.post->progress->currPercentage, 1.0f);
    f.ads->answer = success ? AdResults::Success : AdResults::Fail;
    f.post->skinPurchase(f.post->progress->item);
    EXPECT_TRUE(f.journal.Has("ads.ShowRewarded SkinUnlock"));
    EXPECT_EQ(f.catalogue->IsSkinPurchased(1), success);
    EXPECT_EQ(f.journal.Has("post.OpenShop"), success);
    if (success) {
      EXPECT_EQ(f.catalogue->GetSelectedSkin(), 1);
      EXPECT_EQ(f.StoredGold(), 0) << "no gold is taken";
      EXPECT_EQ(f.LoadsAfterFrame(), 1) << "the shop is open; the next level waits for its close";
      f.post->skinClose();  // the progress screen under the shop does nothing any more
      EXPECT_EQ(f.LoadsAfterFrame(), 1);
      f.post->shopClose();
    }
    // A failure gets here straight from the unlock and a success through the shop's close, and
    // each adds exactly one load to the first.
    EXPECT_EQ(f.LoadsAfterFrame(), 2);
    EXPECT_EQ(f.StoredLevel(), 7);
  }
}

TEST(PostMatchFlows, NoSkinLeftShowsTheProgressWithoutData) {
  // Level 9 lies beyond the last skin level, 6, so there is nothing to work towards. The step is
  // still shown, because the level is counted and the next load is reached through it.
  PostMatchFixture f({.level = 9});
  f.Win();
  f.post->winClose();
  EXPECT_TRUE(f.journal.Has("post.ShowSkinProgress none"));
  f.post->skinClose();
  EXPECT_EQ(f.LoadsAfterFrame(), 2);
  EXPECT_EQ(f.StoredLevel(), 10);
}

TEST(PostMatchFlows, RestartAfterALossReloadsTheSameLevel) {
  PostMatchFixture f;
  f.Lose();
  ASSERT_TRUE(f.journal.Has("post.ShowFailPanel"));
  f.post->failRestart();
  // The second press must not add a load: the count is the fixture's own load plus one restart.
  f.post->failRestart();
  EXPECT_EQ(f.LoadsAfterFrame(), 2);
  EXPECT_EQ(f.StoredLevel(), 5);
  f.Frame();
  EXPECT_EQ(f.gc->level(), 5);
}

TEST(PostMatchFlows, TheFailPanelSaysHowTheLevelWasLost) {
  enum class Way { TimeUp, AllFrozen, AllLitAsKing };
  struct Case {
    Way way;
    const char* line;
    int icon;  // a clock for the time, the snowflake for the freeze, a flame for the candles lit
  };
  for (const Case& c : {Case{Way::TimeUp, "Time's up! Some candles stayed dark", 8},
                        Case{Way::AllFrozen, "Frozen! Nobody came to thaw you", 4},
                        Case{Way::AllLitAsKing, "They lit every candle!", 5}}) {
    PostMatchFixture f;
    switch (c.way) {
      case Way::TimeUp: f.Lose(); break;
      case Way::AllFrozen:
        f.StartPlaying(GameMode::FIRE);
        f.engine.FindObjectOfType<FakeAIRoster>()->onAllFrozen.Raise();
        break;
      case Way::AllLitAsKing:
        f.StartPlaying(GameMode::ICE);
        for (int i = 1; i <= 3; ++i) f.map->onCandleLit.Raise(i, 3);
        break;
    }
    const int reason = f.journal.IndexOf(std::string("post.SetFailReason ") + c.line);
    ASSERT_GE(reason, 0) << c.line;
    EXPECT_TRUE(f.journal.Has("post.FailIcon " + std::to_string(c.icon))) << c.line;
    EXPECT_GT(f.journal.IndexOf("post.ShowFailPanel"), reason) << "the line is set before the panel shows";
  }
}

TEST(PostMatchFlows, AFailedSkipReloadsTheSameLevelASuccessfulOneCountsIt) {
  for (AdResults result : {AdResults::Fail, AdResults::Success}) {
    const bool success = result == AdResults::Success;
    SCOPED_TRACE(success ? "Success" : "Fail");
    PostMatchFixture f;
    f.Lose();
    f.ads->answer = result;
    f.post->failSkip();
    EXPECT_TRUE(f.journal.Has("ads.ShowRewarded SkipLevel"));
    if (!success) {
      EXPECT_EQ(f.LoadsAfterFrame(), 2);
      EXPECT_EQ(f.StoredLevel(), 5);
      EXPECT_FALSE(f.journal.Has("post.ShowYouWin"));
      continue;
    }
    // A paid skip turns the loss into a completion, and the fail panel must be hidden before the
    // win screen comes up.
    const std::vector<std::string> tail = f.journal.From("ads.ShowRewarded SkipLevel");
    ASSERT_GE(tail.size(), 5u);
    EXPECT_EQ(tail[1], "fx.Haptic Success");
    EXPECT_EQ(tail[2], "analytics.Complete 5 FIRE ");
    EXPECT_EQ(tail[3], "post.HideFailPanel");
    EXPECT_EQ(tail[4], "post.ShowYouWin");
    // The skip itself does not count the level. That happens later in the shared chain, at the
    // progress.
    EXPECT_EQ(f.StoredLevel(), 5);
    f.post->winClose();
    EXPECT_EQ(f.StoredLevel(), 6);
    f.post->skinClose();
    EXPECT_EQ(f.LoadsAfterFrame(), 2);
    f.Frame();
    EXPECT_EQ(f.gc->level(), 6);
  }
}

TEST(PostMatchFlows, RestartWhileTheSkipIsPendingDoesNothing) {
  PostMatchFixture f;
  f.Lose();
  f.ads->hold = true;
  f.post->failSkip();
  f.post->failSkip();
  f.post->failRestart();
  EXPECT_EQ(f.journal.Count("ads.ShowRewarded SkipLevel"), 1);
  EXPECT_EQ(f.LoadsAfterFrame(), 1);
  f.ads->AnswerNext(AdResults::Success);
  // A late press on the replaced fail panel. If it still worked, it would ask for a reload in the
  // middle of the win chain.
  f.post->failRestart();
  f.post->winClose();
  EXPECT_EQ(f.StoredLevel(), 6);
  f.post->skinClose();
  EXPECT_EQ(f.LoadsAfterFrame(), 2);
  EXPECT_EQ(f.StoredLevel(), 6);
}

TEST(PostMatchFlows, ASkippedBonusLevelStillOffersTheBonus) {
  PostMatchFixture f({.level = 5, .gold = 0, .candles = 3, .bonus = true});
  // A bonus level is lost only by freezing: the player stays frozen for 5 s.
  f.StartPlaying(GameMode::FIRE);
  // Raised directly, since queued events are replayed only by Win. The offer is then 4 * 3 = 12.
  for (int i = 0; i < 4; ++i) f.Player().onCollectCoin.Raise();
  f.Player().onFreeze.Raise();
  f.RunSeconds(5.1);
  ASSERT_TRUE(f.journal.Has("post.ShowFailPanel"));
  f.post->failSkip();
  f.post->winClose();
  EXPECT_TRUE(f.journal.Has("post.ShowBonusGold 12"));
}
