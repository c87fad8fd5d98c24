// The post-match screens as the executable assembles "Game": the shop from the shop button with the real
// gold label, and the success chain through the real win screen, skin progress, shop and next level. The
// advertisements are the local stand-in, watched to their end headless.
#include "app/App.h"
#include "app/EngineSetup.h"
#include "app/WindowFrame.h"
#include "characters/ActorSkinHelper.h"
#include "characters/SkinData.h"
#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "cosmetics/CosmeticShopPanel.h"
#include "cosmetics/SkinProgressPanel.h"
#include "match/GameController.h"
#include "match/PostMatchFlows.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/text/StringTable.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/AdNetwork.h"
#include "services/AdsManager.h"
#include "ui/Toast.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "ui/MenuPanel.h"
#include "ui/ResultPanels.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <optional>

using namespace emberfrost;
using platform::testing::TempDir;

namespace {

const std::filesystem::path kContent = std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content";

// A running game on a data folder of its own. The store is borrowed from the engine's services,
// not owned. The accessors look their objects up on each call, so they still work after a scene
// reload, while a reference kept from before it belongs to the old scene.
struct Level {
  platform::Engine engine;
  TempDir data;
  platform::PrefsStore* store = nullptr;

  // The order matters: the services must be installed before the store can be fetched, and the
  // level and gold must be saved before the scene loads, so that the match starts from them.
  explicit Level(int level, int gold) {
    app::Options options;
    options.headless = true;
    options.dataDir = data.Path().string();
    options.contentDir = kContent.string();
    app::InstallEngineServices(engine, options, app::HostKind::Headless);
    store = engine.GetService<platform::PrefsStore>();
    store->SetInt("Level", level);
    store->SetInt("Coin", gold);
    app::RegisterScenes(engine, options);
    engine.LoadSceneNow(app::StartupSceneName(options));
    Frames(3);  // "Game" loads, the match controller starts
  }
  // A fixed step of 1/60 s, so the timings in the tests do not depend on the speed of the machine.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  // Adding 0.5 rounds to the nearest frame, where a plain cast would drop a frame if the product
  // fell just below a whole number: 1.9 s gives 114 frames.
  void RunSeconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
  GameController& Match() const { return *engine.FindObjectOfType<GameController>(); }
  UIController& Ui() const { return *engine.FindObjectOfType<UIController>(true); }
  // The controller holds its panels under a more general type. The cast needs the panel to be set
  // and to be of this type.
  CosmeticShopPanel& Shop() const { return *dynamic_cast<CosmeticShopPanel*>(Ui().shopPanel); }
  SkinProgressPanel& Progress() const { return *dynamic_cast<SkinProgressPanel*>(Ui().skinProgressPanel); }
  // Gives null when no tile has the id, so callers assert on the result before they use it.
  CosmeticItem* SkinTile(int id) const {
    for (CosmeticItem* item : Shop().skinItems)
      if (item->id == id) return item;
    return nullptr;
  }
};

// A null pointer counts as not shown, and so does an active object beneath an inactive parent.
bool Shown(const platform::Component* c) { return c && c->Object().ActiveInHierarchy(); }
bool Shown(const platform::GameObject* o) { return o && o->ActiveInHierarchy(); }

// The skin the shop's preview character shows: the one whose parts are all in sight (-1: none is).
int PreviewSkin(const UIController& ui) {
  // The loop stops at the first child with a skin helper. Without a preview or such a child the
  // pointer stays null and the result is -2, apart from the -1 for no complete skin.
  const ActorSkinHelper* skins = nullptr;
  if (ui.shopPreview)
    for (platform::Transform* child : ui.shopPreview->GetTransform().Children())
      if ((skins = child->Object().GetComponent<ActorSkinHelper>())) break;
  if (!skins) return -2;
  int shown = -1;
  for (const SkinData& entry : skins->skinData) {
    // An entry without parts must be ruled out first, because all_of is true for an empty range
    // and would count it as shown.
    const bool all = !entry.parts.empty() && std::all_of(entry.parts.begin(), entry.parts.end(),
                                                         [](const platform::GameObject* p) { return Shown(p); });
    // After a second complete skin the value stays at -3, since it is no longer -1.
    if (all) shown = shown == -1 ? entry.id : -3;  // -3: more than one
  }
  return shown;
}

}  // namespace

TEST(PostMatchScene, TheShopButtonOpensTheShopWhereABoughtSkinShowsTheNewBalance) {
  // Exactly the price of the party hat, so the purchase must leave 0.
  Level level(5, 40);
  UIController& ui = level.Ui();
  ASSERT_NE(ui.shopPanel, nullptr);
  ASSERT_NE(ui.shopPreview, nullptr);
  EXPECT_EQ(ui.goldText->GetText(), "40 <sprite=0>");
  ASSERT_TRUE(Shown(ui.shopButton));

  ui.shopButton->Press();
  level.Frames(1);
  ASSERT_TRUE(Shown(&level.Shop()));
  EXPECT_TRUE(Shown(ui.shopPreview));
  EXPECT_FALSE(Shown(ui.menuPanel)) << "the menu would show through the shop's clear top";
  CosmeticItem* partyHat = level.SkinTile(0);  // 40 gold, unlocked after level 3
  ASSERT_NE(partyHat, nullptr);
  ASSERT_TRUE(Shown(partyHat->purchaseButton));
  EXPECT_EQ(partyHat->priceText->GetText(), "BUY <sprite=0>40");

  partyHat->purchaseButton->Press();
  EXPECT_EQ(ui.goldText->GetText(), "0 <sprite=0>");
  // The default of -1 tells a saved 0 from a missing entry.
  EXPECT_EQ(level.store->GetInt("Coin", -1), 0);
  EXPECT_EQ(level.Match().gold(), 0);
  EXPECT_EQ(partyHat->selectText->GetText(), "SELECTED <sprite=6>");
  EXPECT_EQ(PreviewSkin(ui), 0) << "the preview character wears the skin just bought";

  level.Shop().OnClickClose();
  EXPECT_FALSE(Shown(&level.Shop()));
  EXPECT_FALSE(Shown(ui.shopPreview)) << "the shop button's close action hides the preview";
  EXPECT_TRUE(Shown(ui.menuPanel));
  // Opened again, and in the next level's scene, the preview still wears it.
  ui.shopButton->Press();
  level.Frames(1);
  EXPECT_EQ(PreviewSkin(ui), 0);
  level.Shop().OnClickClose();
  // Replaces the scene, so from here on the UI is fetched again through level.Ui() and the old
  // reference is left alone.
  level.engine.LoadSceneNow("Game");
  level.Frames(3);
  level.Ui().shopButton->Press();
  level.Frames(1);
  EXPECT_EQ(PreviewSkin(level.Ui()), 0) << "after the scene reload";
}

TEST(PostMatchScene, AWinShowsTheWinScreenForTwoSecondsThenTheProgressThenTheNextLevel) {
  Level level(5, 0);
  GameController& match = level.Match();
  UIController& ui = level.Ui();
  auto* flows = match.Object().GetComponent<PostMatchFlows>();
  ASSERT_NE(flows, nullptr) << "the match controller finds its flows beside it";
  // Starts the success chain directly, without playing a match to its win.
  flows->ShowSuccessFlow(match);
  EXPECT_NE(flows->GetCollaborators().goldIncome, nullptr) << "the feedback controller's coins";
  EXPECT_NE(flows->GetCollaborators().ads, nullptr);
  EXPECT_NE(flows->GetCollaborators().analytics, nullptr);
  EXPECT_TRUE(Shown(ui.youWinPanel));
  // The two runs bracket the 2 s of the win screen: after 114 frames the progress must still be
  // hidden, after 12 more (2.1 s) it must have taken over.
  level.RunSeconds(1.9);
  EXPECT_FALSE(Shown(&level.Progress()));
  level.RunSeconds(0.2);
  EXPECT_FALSE(Shown(ui.youWinPanel));
  ASSERT_TRUE(Shown(&level.Progress()));
  // The new level is saved as soon as the progress shows, before the player presses Next.
  EXPECT_EQ(level.store->GetInt("Level", -1), 6);
  level.RunSeconds(2.4);
  ASSERT_TRUE(Shown(level.Progress().nextButton));
  // Taken just before the press, so the check for one more load catches a missing reload as well
  // as a double one.
  const uint64_t loads = level.engine.SceneLoadCount();
  level.Progress().OnClickNext();
  level.Frames(2);
  EXPECT_EQ(level.engine.SceneLoadCount(), loads + 1);
  EXPECT_EQ(level.Match().level(), 6);
}

// The window shows a frame only once the scene in it has set itself up: through a reload, no shown frame
// has the top bar's pills empty or the level missing.
TEST(PostMatchScene, EveryFrameTheWindowShowsBetweenLevelsHasItsTopBarFilledIn) {
  // The two ways out of a level that reload the scene, each run on a fresh game.
  struct Case {
    const char* how;
    std::function<void(Level&)> reload;
  };
  const Case cases[] = {
      {"next level", [](Level& l) { l.Progress().OnClickNext(); }},
      {"restart", [](Level& l) { l.Ui().OnClickRestart(); }},
  };
  for (const Case& c : cases) {
    Level level(5, 12);
    // Next is pressed on the progress screen, so the success chain has to run first: about 2 s of
    // win screen and the time until the button appears, together 4.6 s. The restart needs no such
    // preparation.
    if (std::string(c.how) == "next level") {
      GameController& match = level.Match();
      match.Object().GetComponent<PostMatchFlows>()->ShowSuccessFlow(match);
      level.RunSeconds(4.6);
      ASSERT_TRUE(Shown(level.Progress().nextButton)) << c.how;
    }
    const uint64_t loads = level.engine.SceneLoadCount();
    c.reload(level);
    int held = 0;
    for (int frame = 0; frame < 6; ++frame) {
      level.Frames(1);
      // Asks what the window would ask. A frame held back is counted and not examined, as its
      // scene may not be set up yet.
      if (!app::ShowsFrame(level.engine)) {
        ++held;
        continue;
      }
      // Fetched anew for each shown frame, because the reload puts another controller in place of
      // the first.
      UIController& ui = level.Ui();
      EXPECT_FALSE(ui.levelText->GetText().empty()) << c.how << ", frame " << frame;
      EXPECT_FALSE(ui.goldText->GetText().empty()) << c.how << ", frame " << frame;
      EXPECT_NE(level.engine.FindObjectOfType<GameController>(), nullptr) << c.how << ", frame " << frame;
    }
    EXPECT_EQ(level.engine.SceneLoadCount(), loads + 1) << c.how;
    // Of the six frames one is held and five are examined. A count of 0 would mean that the
    // loading frame was shown, a higher one that the window stood still for longer than needed.
    EXPECT_EQ(held, 1) << c.how << ": the frame that loaded the level is not shown, and only that one";
  }
}

TEST(PostMatchScene, ASkinObtainedOnTheProgressScreenOpensTheShopBeforeTheNextLevel) {
  Level level(6, 0);  // completing level 6 fills the viking horns (level 6)
  GameController& match = level.Match();
  UIController& ui = level.Ui();
  match.Object().GetComponent<PostMatchFlows>()->ShowSuccessFlow(match);
  level.RunSeconds(2.1);
  if (match.isBonusLevel()) {
    level.RunSeconds(3.1);
    ASSERT_TRUE(Shown(ui.bonusGoldPanel->noThanksButton));
    ui.bonusGoldPanel->OnClickNext();
  }
  level.RunSeconds(2.3);
  SkinProgressPanel& progress = level.Progress();
  ASSERT_TRUE(Shown(progress.purchaseButton));
  EXPECT_EQ(progress.percentText->GetText(), "100%");
  EXPECT_EQ(progress.currentItem.ID, 2);
  progress.OnClickPurchase();
  const uint64_t loads = level.engine.SceneLoadCount();
  for (int i = 0; i < 60 * 10 && !Shown(ui.shopPanel); ++i) level.Frames(1);
  ASSERT_TRUE(Shown(ui.shopPanel)) << "the watched advertisement opens the shop";
  level.Frames(1);
  auto* helper = match.Object().GetComponent<CosmeticShopHelper>();
  EXPECT_TRUE(helper->IsSkinPurchased(2));
  EXPECT_EQ(helper->GetSelectedSkin(), 2);
  ASSERT_NE(level.SkinTile(2), nullptr);
  EXPECT_EQ(level.SkinTile(2)->selectText->GetText(), "SELECTED <sprite=6>");
  EXPECT_EQ(PreviewSkin(ui), 2) << "the preview character wears the skin just won";
  EXPECT_EQ(level.engine.SceneLoadCount(), loads) << "the next level waits for the shop";
  level.Shop().OnClickClose();
  level.Frames(2);
  EXPECT_EQ(level.engine.SceneLoadCount(), loads + 1);
  EXPECT_EQ(level.Match().level(), 7);
}

TEST(PostMatchScene, APaidBonusWaitsForTheCoinsOfTheFeedbackControllerBeforeTheProgress) {
  Level level(6, 5);  // level 6 is a bonus level
  GameController& match = level.Match();
  ASSERT_TRUE(match.isBonusLevel());
  UIController& ui = level.Ui();
  match.Object().GetComponent<PostMatchFlows>()->ShowSuccessFlow(match);
  level.RunSeconds(2.1);
  ASSERT_TRUE(Shown(ui.bonusGoldPanel));
  EXPECT_EQ(ui.bonusGoldPanel->goldText->GetText(), "<sprite=0> 0");
  ui.bonusGoldPanel->OnClickPurchase();
  // The advertisement is watched to its end; then the coins fly for 2 s.
  int frames = 0;
  while (frames < 60 * 10 && ui.bonusGoldPanel->rewardedButton->ActiveSelf()) {
    level.Frames(1);
    ++frames;
  }
  ASSERT_FALSE(ui.bonusGoldPanel->rewardedButton->ActiveSelf()) << "hidden once the reward was paid and animated";
  EXPECT_TRUE(Shown(&level.Progress()));
  EXPECT_FALSE(Shown(ui.bonusGoldPanel));
  EXPECT_EQ(ui.goldText->GetText(), "5 <sprite=0>");
  EXPECT_EQ(level.store->GetInt("Level", -1), 7);
}

// A full-screen ad pauses the game as on a phone: what the flows show beneath it waits for it to close.
TEST(PostMatchScene, AWinPanelBehindAnInterstitialIsSeenForItsWholeTwoSecondsAfterTheAdCloses) {
  Level level(5, 0);
  AdsManager* ads = level.engine.GetService<AdsManager>();
  ASSERT_NE(ads, nullptr);
  level.RunSeconds(ads->_coolDown + 1.0);  // past the interstitial cool-down after start-up
  GameController& match = level.Match();
  UIController& ui = level.Ui();
  auto* flows = match.Object().GetComponent<PostMatchFlows>();
  auto* network = level.engine.GetService<platform::AdNetwork>();
  ASSERT_NE(network, nullptr);
  ASSERT_TRUE(network->IsInterstitialReady());
  // What the match controller does at a win: the interstitial first, the win screens whatever it answers.
  ads->ShowInterstitial([&](AdResults) { flows->ShowSuccessFlow(match); });
  level.Frames(2);
  ASSERT_TRUE(network->Overlay().showing);
  EXPECT_TRUE(level.engine.IsPaused());
  EXPECT_TRUE(Shown(ui.youWinPanel)) << "the show-succeeded answer arrives while the ad is up";
  const double gameTime = level.engine.GetTime().time;
  level.RunSeconds(2.5);  // the stand-in's interstitial runs 3 s, watched to its end headless
  EXPECT_EQ(level.engine.GetTime().time, gameTime);
  EXPECT_TRUE(Shown(ui.youWinPanel));
  for (int i = 0; i < 60 && network->Overlay().showing; ++i) level.Frames(1);
  ASSERT_FALSE(network->Overlay().showing);
  EXPECT_FALSE(level.engine.IsPaused());
  level.RunSeconds(1.9);
  EXPECT_TRUE(Shown(ui.youWinPanel)) << "the player sees the win screen after the ad";
  level.RunSeconds(0.2);
  EXPECT_FALSE(Shown(ui.youWinPanel));
  EXPECT_TRUE(Shown(&level.Progress()));
}

TEST(PostMatchScene, ASkippedLevelWaitsForTheRewardedAdToBeClosedBeforeItsWinPanelRuns) {
  Level level(5, 0);
  auto* network = level.engine.GetService<platform::AdNetwork>();
  network->Settings().viewer = platform::AdViewer::Player;  // the player closes it, as in the window
  level.RunSeconds(1.0);                                    // a rewarded video loads
  GameController& match = level.Match();
  UIController& ui = level.Ui();
  match.Object().GetComponent<PostMatchFlows>()->ShowFailFlow(match);
  ASSERT_TRUE(Shown(ui.failPanel));
  ui.failPanel->OnClickSkip();
  level.Frames(2);
  ASSERT_TRUE(network->Overlay().showing);
  level.RunSeconds(6.0);  // the reward arrives at 5 s; the overlay stays until Close
  ASSERT_TRUE(network->Overlay().canClose);
  EXPECT_FALSE(Shown(ui.failPanel)) << "the reward has been granted";
  EXPECT_TRUE(Shown(ui.youWinPanel));
  EXPECT_TRUE(level.engine.IsPaused());
  network->Close();
  level.Frames(1);
  EXPECT_FALSE(level.engine.IsPaused());
  level.RunSeconds(1.9);
  EXPECT_TRUE(Shown(ui.youWinPanel));
  level.RunSeconds(0.2);
  EXPECT_TRUE(Shown(&level.Progress()));
}

// A press that ends without what it asked for says why in a toast.
TEST(PostMatchScene, ABuyWithoutEnoughGoldAndARewardedVideoWithoutItsRewardSayWhy) {
  Level level(5, 10);
  level.Ui().shopButton->Press();
  level.Frames(1);
  CosmeticItem* partyHat = level.SkinTile(0);  // 40 gold
  ASSERT_NE(partyHat, nullptr);
  partyHat->purchaseButton->Press();
  Toast* toast = Toast::Find(level.engine);
  ASSERT_NE(toast, nullptr);
  EXPECT_TRUE(toast->IsShown());
  EXPECT_EQ(toast->GetText(), platform::Tr(level.engine, CosmeticShopPanel::kNotEnoughGoldText));
  EXPECT_EQ(level.store->GetInt("Coin", -1), 10) << "the rules of the button are unchanged";
  level.RunSeconds(Toast::kShowSeconds + 0.1);
  EXPECT_FALSE(toast->IsShown());
  level.Shop().OnClickClose();

  struct Case {
    platform::AdViewer viewer;
    bool fill;
    const char* text;
  };
  for (const Case& c : {Case{platform::AdViewer::CloseEarly, true, AdsManager::kNoRewardText},
                        Case{platform::AdViewer::WatchToEnd, false, AdsManager::kNoVideoText}}) {
    SCOPED_TRACE(c.text);
    Level other(5, 0);
    auto* network = other.engine.GetService<platform::AdNetwork>();
    network->Settings().viewer = c.viewer;
    network->Settings().fill = c.fill;
    other.RunSeconds(1.0);
    std::optional<AdResults> result;
    other.engine.GetService<AdsManager>()->ShowRewarded("StartWithBoost", [&result](AdResults r) { result = r; });
    for (int i = 0; i < 8 * 60 && !result; ++i) other.Frames(1);
    ASSERT_EQ(result, AdResults::Fail);
    Toast* shown = Toast::Find(other.engine);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsShown());
    EXPECT_EQ(shown->GetText(), platform::Tr(other.engine, c.text));
  }
}
