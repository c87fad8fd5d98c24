#include "ScreensFixture.h"

#include <gtest/gtest.h>

using namespace emberfrost;
using emberfrost::testing::ScreensTest;

TEST_F(ScreensTest, TheWinPanelClosesItselfAfterTwoSecondsThenCallsBackOnce) {
  YouWinPanel& win = *ui->youWinPanel;
  int calls = 0;
  bool hiddenAtCall = false;
  ui->ShowYouWin([&] {
    ++calls;
    // Sampled inside the callback, which proves that the panel was hidden before the call and not
    // just after it.
    hiddenAtCall = !win.Object().ActiveSelf();
  });
  EXPECT_TRUE(Shown(&win));
  // The checks fall at 1.9 s and 2.1 s, on either side of the two-second mark, so rounding to
  // whole frames cannot decide the result.
  RunSeconds(1.9);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Shown(&win));
  RunSeconds(0.2);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(hiddenAtCall);
  RunSeconds(3.0);
  EXPECT_EQ(calls, 1);
}

TEST_F(ScreensTest, RestartAndSkipLeaveTheFailPanelUp) {
  int restarts = 0, skips = 0;
  ui->ShowFailPanel([&] { ++restarts; }, [&] { ++skips; });
  FailPanel& fail = *ui->failPanel;
  Tap(*fail.Object().FindChild("Card/RestartButton")->GetComponent<platform::Button>());
  Tap(*fail.Object().FindChild("Card/SkipButton")->GetComponent<platform::Button>());
  Tap(*fail.Object().FindChild("Card/SkipButton")->GetComponent<platform::Button>());
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(skips, 2);  // not locked: a second press asks again
  EXPECT_TRUE(Shown(&fail));
  // Missing callbacks are skipped.
  ui->ShowFailPanel({}, {});
  // There is nothing to count here: the test passes if both handlers return normally with no
  // callback to call.
  fail.OnClickRestart();
  fail.OnClickSkip();
}

TEST_F(ScreensTest, TheFailPanelShowsTheReasonLineUnderItsTitle) {
  ui->SetFailReason("Time's up! Some candles stayed dark", 8);
  ui->ShowFailPanel({}, {});
  FailPanel& fail = *ui->failPanel;
  ASSERT_NE(fail.iconText, nullptr);
  EXPECT_EQ(fail.iconText->GetText(), "<sprite=8>");
  ASSERT_NE(fail.reasonText, nullptr);
  EXPECT_TRUE(Shown(fail.reasonText));
  EXPECT_EQ(fail.reasonText->GetText(), "Time's up! Some candles stayed dark");
  const auto* title = fail.Object().FindChild("Card/Title")->GetComponent<platform::RectTransform>();
  const auto* reason = fail.reasonText->Object().GetComponent<platform::RectTransform>();
  const auto* skip = fail.Object().FindChild("Card/SkipButton")->GetComponent<platform::RectTransform>();
  screens.canvas->Layout();
  EXPECT_LT(reason->CanvasRect().Centre().y, title->CanvasRect().Centre().y) << "under the title";
  EXPECT_GT(reason->CanvasRect().min.y, skip->CanvasRect().max.y) << "clear of the skip button";
}

TEST_F(ScreensTest, BonusGoldOffersTheAmountAndTheDeclineButtonAfterThreeSeconds) {
  int rewarded = 0, closed = 0;
  ui->ShowBonusGold(
      30, [&] { ++rewarded; }, [&] { ++closed; });
  BonusGoldPanel& bonus = *ui->bonusGoldPanel;
  EXPECT_EQ(bonus.goldText->GetText(), "<sprite=0> 30");
  EXPECT_TRUE(Shown(bonus.rewardedButton));
  EXPECT_FALSE(Shown(bonus.noThanksButton));
  RunSeconds(2.9);
  EXPECT_FALSE(Shown(bonus.noThanksButton));
  RunSeconds(0.2);
  EXPECT_TRUE(Shown(bonus.noThanksButton));

  Tap(*bonus.rewardedButton->GetComponent<platform::Button>());
  EXPECT_EQ(rewarded, 1);
  ui->HideBonusGoldRewardedButton();
  EXPECT_FALSE(Shown(bonus.rewardedButton));
  Tap(*bonus.noThanksButton->GetComponent<platform::Button>());
  EXPECT_EQ(closed, 1);
}
