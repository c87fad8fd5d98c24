// The skin progress and trail offer screens: the percentage text, the fill and count timeline, the offer
// threshold, and the trail offer's late decline button.
#include "CosmeticsTestSupport.h"

#include "cosmetics/CosmeticScreens.h"
#include "cosmetics/SkinProgressPanel.h"
#include "cosmetics/TrailOfferPanel.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace emberfrost;
using namespace emberfrost::testing;

namespace {

// Steps the progress and trail offer screens frame by frame and checks text, fill and buttons at
// chosen game times. A progress Show sets the starting values at once, begins to fill and count
// after 0.5 s, and at 2.25 s shows either the offer or the next button; an offer gets its decline
// button at 5.25 s. The tests take the start time before Show and then run frames, because nothing
// on the screens moves without them.
constexpr double kFrame = 1.0 / 60.0;

bool Shown(const platform::GameObject* object) { return object && object->ActiveInHierarchy(); }

class OfferScreensTest : public ::testing::Test {
 protected:
  platform::Engine engine;
  ShopData shop;
  CosmeticScreens screens;
  SkinProgressPanel* progress = nullptr;
  TrailOfferPanel* trail = nullptr;
  SkinItemData skin{"skin_halo", 180, 5, 22, false};

  void SetUp() override {
    engine.AddService(platform::PrefsStore::InMemory());
    auto& helper = engine.CreateObject("Catalogue").AddComponent<CosmeticShopHelper>();
    helper.shopData = &shop;
    platform::GameObject& root = engine.CreateObject("Screens");
    root.AddComponent<platform::Canvas>();
    screens = BuildCosmeticScreens(engine, root.GetTransform(), helper);
    progress = screens.skinProgress;
    trail = screens.trailOffer;
  }
  void Frame() { engine.Frame(kFrame); }
  // Runs frames until `seconds` of game time have passed since `from`.
  void RunUntil(double from, double seconds) {
    while (engine.GetTime().time < from + seconds - 1e-9) Frame();
  }
  double Now() const { return engine.GetTime().time; }
  void ShowProgress(float prev, float curr) { progress->Show(LevelProgressData{skin, prev, curr}, {}, {}); }
};

}  // namespace

TEST(SkinProgressPanelText, WholePercentRoundedHalfToEvenAndCappedAtOneHundred) {
  struct Case {
    float p;
    int percent;
  };
  const Case cases[] = {
      {1.0f / 3.0f, 33}, {2.0f / 3.0f, 67}, {1.0f, 100},  {1.2f, 100},
      {0.0f, 0},         {0.125f, 12},      {0.375f, 38}, {-1.0f / 3.0f, -33},
  };
  for (const Case& c : cases) EXPECT_EQ(SkinProgressPanel::PercentNumber(c.p), c.percent) << c.p;
}

TEST_F(OfferScreensTest, ProgressFromOneThirdToTwoThirdsCountsInTenStepsThenShowsNext) {
  const double start = Now();
  ShowProgress(1.0f / 3.0f, 2.0f / 3.0f);
  // No frame has run yet, so these values come from Show itself.
  EXPECT_EQ(progress->percentText->GetText(), "33%");
  EXPECT_FLOAT_EQ(progress->fillImage->FillAmount(), 1.0f / 3.0f);
  EXPECT_EQ(progress->purchaseButtonText->GetText(), "<sprite=2> Get It Now!");
  EXPECT_EQ(progress->fillImage->sprite.name, "skin_halo");
  EXPECT_EQ(progress->bgImage->sprite.name, "skin_halo");
  EXPECT_EQ(progress->currentItem.ID, 5);

  std::vector<std::string> texts;
  double lastChange = 0.0;
  while (Now() < start + 2.2) {
    Frame();
    const std::string& text = progress->percentText->GetText();
    // Keeps a text only when it differs from the one before. While the list is empty the
    // comparison is with the starting "33%", which is therefore not recorded.
    if (texts.empty() ? text != "33%" : text != texts.back()) {
      texts.push_back(text);
      lastChange = Now() - start;
    }
    EXPECT_FALSE(Shown(progress->nextButton)) << "at " << Now() - start;
  }
  // Each step adds a tenth of the third, about 3.33: 36.67 gives "37%", 40 gives "40%", 43.33
  // gives "43%", and so on to 66.67.
  EXPECT_EQ(texts, (std::vector<std::string>{"37%", "40%", "43%", "47%", "50%", "53%", "57%", "60%", "63%", "67%"}));
  // The last step 0.6 s after the count began; each 0.06 s wait ends on the first frame after it, so at
  // 60 frames a second every step can be up to a frame late.
  EXPECT_GE(lastChange, 0.5 + 0.6 - 1e-6);
  // Ten waits of 0.06 s end at 1.1 s at the earliest; ten frames of delay add about 0.17 s at
  // most.
  EXPECT_LE(lastChange, 0.5 + 0.6 + 10 * kFrame + 1e-6);
  EXPECT_FLOAT_EQ(progress->fillImage->FillAmount(), 2.0f / 3.0f);
  RunUntil(start, 2.25 + kFrame);
  EXPECT_TRUE(Shown(progress->nextButton));
  EXPECT_FALSE(Shown(progress->purchaseButton));
  // Runs past 5.25 s, when a decline button would have appeared, to show that two thirds of a bar
  // never leads to an offer.
  RunUntil(start, 6.0);
  EXPECT_FALSE(Shown(progress->purchaseButton));
  EXPECT_FALSE(Shown(progress->noThanksButton));
}

TEST_F(OfferScreensTest, TheFillTakesThreeQuartersOfASecondWithTheDefaultEase) {
  const double start = Now();
  ShowProgress(0.0f, 1.0f);
  RunUntil(start, 0.5 + 0.375);
  // Halfway through the fill the default ease (OutQuad) is past the middle.
  EXPECT_GT(progress->fillImage->FillAmount(), 0.6f);
  EXPECT_LT(progress->fillImage->FillAmount(), 0.9f);
  RunUntil(start, 0.5 + 0.75 + kFrame);
  EXPECT_FLOAT_EQ(progress->fillImage->FillAmount(), 1.0f);
}

// The ring round the picture is the progress at a glance: it starts where the level began, moves with
// the picture's fill and ends at the new progress, so 0, 1/3, 2/3 and a full bar each look different.
TEST_F(OfferScreensTest, TheProgressRingFillsWithThePictureFromTheOldProgressToTheNew) {
  ASSERT_NE(progress->progressRing, nullptr);
  ASSERT_EQ(progress->progressRing->type, platform::ImageType::Filled);
  struct Case {
    float prev, curr, end;
  };
  const Case cases[] = {{0.0f, 0.0f, 0.0f},
                        {0.0f, 1.0f / 3.0f, 1.0f / 3.0f},
                        {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f},
                        {2.0f / 3.0f, 1.0f, 1.0f},
                        {0.9f, 1.2f, 1.0f}};  // beyond full: full, not past it
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.prev << " to " << c.curr);
    const double start = Now();
    ShowProgress(c.prev, c.curr);
    EXPECT_FLOAT_EQ(progress->progressRing->FillAmount(), c.prev);
    RunUntil(start, 0.5 + 0.375);  // half way through the fill
    EXPECT_FLOAT_EQ(progress->progressRing->FillAmount(), progress->fillImage->FillAmount());
    if (c.curr > c.prev) {
      EXPECT_GT(progress->progressRing->FillAmount(), c.prev);
      EXPECT_LE(progress->progressRing->FillAmount(), c.end);
    }
    RunUntil(start, 2.5);
    EXPECT_FLOAT_EQ(progress->progressRing->FillAmount(), c.end);
  }
}

TEST_F(OfferScreensTest, AFullBarOffersTheSkinAndTheDeclineThreeSecondsLater) {
  const double start = Now();
  SkinItemData offered;
  int closes = 0;
  progress->Show(
      LevelProgressData{skin, 2.0f / 3.0f, 1.0f}, [&](const SkinItemData& item) { offered = item; }, [&] { ++closes; });
  RunUntil(start, 2.2);
  EXPECT_FALSE(Shown(progress->purchaseButton));
  RunUntil(start, 2.25 + kFrame);
  EXPECT_TRUE(Shown(progress->purchaseButton));
  EXPECT_FALSE(Shown(progress->noThanksButton));
  EXPECT_EQ(progress->percentText->GetText(), "100%");
  RunUntil(start, 5.2);
  EXPECT_FALSE(Shown(progress->noThanksButton));
  RunUntil(start, 5.25 + kFrame);
  EXPECT_TRUE(Shown(progress->noThanksButton));
  EXPECT_FALSE(Shown(progress->nextButton));
  progress->OnClickPurchase();
  EXPECT_EQ(offered.ID, 5);
  progress->OnClickNext();
  EXPECT_EQ(closes, 1);
}

TEST_F(OfferScreensTest, TheOfferThresholdIsPointNinetyNine) {
  struct Case {
    float curr;
    bool offer;
  };
  // 0.99 itself already makes an offer, so the limit is inclusive, and a value above 1 counts as
  // full.
  for (const Case c : {Case{0.995f, true}, Case{0.99f, true}, Case{0.98f, false}, Case{1.3f, true}}) {
    SCOPED_TRACE(c.curr);
    // Called by hand to build new screens on the same engine and point progress at them, so
    // buttons shown for the previous case do not count. Game time runs on, which is why start is
    // taken afterwards.
    SetUp();  // fresh screens
    const double start = Now();
    ShowProgress(0.5f, c.curr);
    RunUntil(start, 2.25 + kFrame);
    EXPECT_EQ(Shown(progress->purchaseButton), c.offer);
    EXPECT_EQ(Shown(progress->nextButton), !c.offer);
    if (c.curr > 1.0f) {
      EXPECT_EQ(progress->percentText->GetText(), "100%");
    }
  }
}

TEST_F(OfferScreensTest, WithoutProgressOnlyTheNextButtonShowsAtOnce) {
  // A marker text: finding it unchanged after Show proves that the percentage is left alone when
  // there is no progress.
  progress->percentText->SetText("earlier");
  progress->Show(std::nullopt, {}, {});
  EXPECT_TRUE(Shown(progress->nextButton));
  EXPECT_EQ(progress->percentText->GetText(), "earlier");
  RunUntil(Now(), 6.0);
  EXPECT_FALSE(Shown(progress->purchaseButton));
  EXPECT_FALSE(Shown(progress->noThanksButton));
  progress->OnClickNext();  // a missing callback is skipped
}

TEST_F(OfferScreensTest, TheTrailOfferShowsItsDeclineAfterThreeSeconds) {
  const double start = Now();
  TrailItemData offered;
  int closes = 0;
  trail->Show(
      TrailItemData{"trail_frost", 1}, [&](const TrailItemData& item) { offered = item; }, [&] { ++closes; });
  EXPECT_TRUE(trail->Object().ActiveSelf());
  EXPECT_EQ(trail->trailImage->sprite.name, "trail_frost");
  EXPECT_FALSE(Shown(trail->noThanksButton));
  trail->OnClickPurchase();  // the offer is there from the start
  EXPECT_EQ(offered.ID, 1);
  RunUntil(start, 2.95);
  EXPECT_FALSE(Shown(trail->noThanksButton));
  RunUntil(start, 3.0 + kFrame);
  EXPECT_TRUE(Shown(trail->noThanksButton));
  trail->OnClickNext();
  EXPECT_EQ(closes, 1);
}
