#pragma once
// A level with the real match controller, profile, catalogue and post-match flows; the screens, the
// advertisements, analytics, feedback and the level itself are the recording stand-ins of MatchDoubles.h.
// The post-match screens record each call and keep its callbacks, so a test presses the buttons.
#include "MatchDoubles.h"

#include "core/ApplicationManager.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "match/IGoldIncome.h"
#include "match/IPostMatchScreens.h"
#include "match/PostMatchFlows.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace emberfrost::testing {

class FakePostMatchScreens : public platform::Component, public IPostMatchScreens {
 public:
  Journal* journal = nullptr;
  // The callbacks of the latest call of each kind.
  Callback winClose, bonusRewarded, bonusClose, trailClose, skinClose, shopClose, failRestart, failSkip;
  TrailCallback trailRewarded;
  SkinCallback skinPurchase;
  std::optional<TrailItemData> trailOffer;
  std::optional<LevelProgressData> progress;
  bool progressShown = false;

  void ShowYouWin(Callback onClose) override {
    journal->Add("post.ShowYouWin");
    winClose = std::move(onClose);
  }
  void ShowBonusGold(int goldCount, Callback onRewarded, Callback onClose) override {
    journal->Add("post.ShowBonusGold " + std::to_string(goldCount));
    bonusRewarded = std::move(onRewarded);
    bonusClose = std::move(onClose);
  }
  void HideBonusGoldRewardedButton() override { journal->Add("post.HideBonusGoldRewardedButton"); }
  void SetGold(int gold) override { journal->Add("post.SetGold " + std::to_string(gold)); }
  void ShowTrailOffer(const TrailItemData& trail, TrailCallback onRewarded, Callback onClose) override {
    journal->Add("post.ShowTrailOffer " + std::to_string(trail.ID));
    trailOffer = trail;
    trailRewarded = std::move(onRewarded);
    trailClose = std::move(onClose);
  }
  void ShowSkinProgress(const std::optional<LevelProgressData>& data, SkinCallback onPurchase,
                        Callback onClose) override {
    journal->Add(data ? "post.ShowSkinProgress " + std::to_string(data->item.ID) : "post.ShowSkinProgress none");
    progress = data;
    progressShown = true;
    skinPurchase = std::move(onPurchase);
    skinClose = std::move(onClose);
  }
  void OpenShop(Callback onClose) override {
    journal->Add("post.OpenShop");
    shopClose = std::move(onClose);
  }
  void ShowFailPanel(Callback onRestart, Callback onSkip) override {
    journal->Add("post.ShowFailPanel");
    failRestart = std::move(onRestart);
    failSkip = std::move(onSkip);
  }
  void HideFailPanel() override { journal->Add("post.HideFailPanel"); }
  void SetFailReason(const std::string& line, int icon) override {
    journal->Add("post.SetFailReason " + line);
    journal->Add("post.FailIcon " + std::to_string(icon));
  }
};

// Records the animation and keeps its completion for the test to run.
class FakeGoldIncome : public IGoldIncome {
 public:
  Journal* journal = nullptr;
  std::function<void()> onComplete;
  void AnimateGoldIncome(std::function<void()> complete) override {
    journal->Add("fx.AnimateGoldIncome");
    onComplete = std::move(complete);
  }
  void Complete() {
    auto done = std::move(onComplete);
    onComplete = nullptr;
    if (done) done();
  }
};

struct PostMatchSetup {
  int level = 5;  // stored level
  int gold = 0;   // stored gold
  int candles = 3;
  bool bonus = false;
};

class PostMatchFixture {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit PostMatchFixture(PostMatchSetup setup = {}) : setup_(setup) {
    // Skins of levels 3 and 6 to work towards; two trails.
    shop.skinItems = {{"skin_default", 0, -1, 0, false}, {"skin_a", 40, 0, 3, false}, {"skin_b", 80, 1, 6, false}};
    shop.trailItems = {{"trail_a", 0}, {"trail_b", 1}};
    store = &engine.AddService(platform::PrefsStore::InMemory());
    store->SetInt("Level", setup.level);
    store->SetInt("Coin", setup.gold);
    engine.RegisterScene("Startup", [this](platform::Engine& e) { BuildStartup(e); });
    engine.RegisterScene("Game", [this](platform::Engine& e) { BuildGame(e); });
    engine.LoadSceneNow("Startup");
    Frame();  // "Game" loads at the end of the first frame
    Frame();  // the match controller starts
  }

  void Frame() { engine.Frame(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void RunSeconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

  void StartPlaying(GameMode mode) {
    ui->onSelectGameMode.Raise(mode);
    RunSeconds(0.5);
  }
  PlayerEvents& Player() { return *map->player; }
  // A win on the fire side: every candle lit (or, on a bonus level, the timer out).
  void Win() {
    StartPlaying(GameMode::FIRE);
    for (PlayerEvents* e = &Player(); const auto& hook : before) hook(*e);
    if (setup_.bonus)
      timer->onFinish.Raise();
    else
      for (int i = 1; i <= setup_.candles; ++i) map->onCandleLit.Raise(i, setup_.candles);
  }
  // A loss on the fire side: the timer out on a regular level.
  void Lose() {
    StartPlaying(GameMode::FIRE);
    timer->onFinish.Raise();
  }
  int StoredLevel() const { return store->GetInt("Level", -99); }
  int StoredGold() const { return store->GetInt("Coin", -99); }
  // Whether a load of "Game" was asked for: it happens at the end of the frame.
  int LoadsAfterFrame() {
    Frame();
    return gameLoads;
  }

  platform::Engine engine;
  Journal journal;
  GameData data;
  FakeFeedback fx;
  FakeGoldIncome goldIncome;
  ShopData shop;
  platform::PrefsStore* store = nullptr;
  std::vector<std::function<void(PlayerEvents&)>> before;  // player events raised before the win
  // Long-lived
  ApplicationManager* profile = nullptr;
  FakeAds* ads = nullptr;
  FakeAnalytics* analytics = nullptr;
  // The current load of "Game"
  GameController* gc = nullptr;
  TimerHelper* timer = nullptr;
  FakeLevelBuilder* map = nullptr;
  FakeScreens* ui = nullptr;
  FakePostMatchScreens* post = nullptr;
  CosmeticShopHelper* catalogue = nullptr;
  PostMatchFlows* flows = nullptr;
  int gameLoads = 0;

 private:
  void BuildStartup(platform::Engine& e) {
    platform::GameObject& root = e.CreateObject("Application");
    profile = &root.AddComponent<ApplicationManager>();
    ads = &root.AddComponent<FakeAds>();
    ads->journal = &journal;
    analytics = &root.AddComponent<FakeAnalytics>();
    analytics->journal = &journal;
  }

  void BuildGame(platform::Engine& e) {
    ++gameLoads;
    fx.journal = &journal;
    goldIncome.journal = &journal;
    platform::GameObject& uiObject = e.CreateObject("UI");
    ui = &uiObject.AddComponent<FakeScreens>();
    ui->journal = &journal;
    post = &uiObject.AddComponent<FakePostMatchScreens>();
    post->journal = &journal;
    platform::GameObject& playerObject = e.CreateObject("Player");

    platform::GameObject& match = e.CreateObject("GameController");
    match.SetActive(false);
    map = &match.AddComponent<FakeLevelBuilder>();
    map->journal = &journal;
    map->candles = setup_.candles;
    map->bonus = setup_.bonus;
    map->playerObject = &playerObject;
    timer = &match.AddComponent<TimerHelper>();
    match.AddComponent<FakeAIRoster>().journal = &journal;
    catalogue = &match.AddComponent<CosmeticShopHelper>();
    catalogue->shopData = &shop;
    flows = &match.AddComponent<PostMatchFlows>();
    PostMatchFlows::Collaborators pc;
    pc.screens = post;
    pc.feedback = &fx;
    pc.goldIncome = &goldIncome;
    flows->SetCollaborators(pc);  // the catalogue, advertisements, analytics and profile are found
    gc = &match.AddComponent<GameController>();
    GameController::Collaborators c;
    c.uiController = ui;
    c.gameData = &data;
    // As the game's scene assembly makes them (the stand-in level builder has no layout lists).
    c.levelRules = LevelRules::Make(profile ? profile->level() : 1, data, 10);
    c.fxController = &fx;
    gc->SetCollaborators(c);
    match.SetActive(true);
  }

  PostMatchSetup setup_;
};

}  // namespace emberfrost::testing
