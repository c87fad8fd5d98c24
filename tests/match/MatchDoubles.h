#pragma once
// Recording stand-ins for the match controller's collaborators. Each writes what it was asked into one
// shared journal, so a test can check the order of calls across collaborators.
#include "core/GameData.h"
#include "core/LevelRules.h"
#include "match/CameraController.h"
#include "match/GameController.h"
#include "match/IAIRoster.h"
#include "match/IAds.h"
#include "match/IAnalytics.h"
#include "match/ICosmeticCatalogue.h"
#include "match/IFeedback.h"
#include "match/ILevelBuilder.h"
#include "match/IPlayerControl.h"
#include "match/IPostMatchFlows.h"
#include "match/IScreens.h"
#include "match/TimerHelper.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace emberfrost::testing {

struct Journal {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
  int CountPrefix(const std::string& prefix) const {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  bool Has(const std::string& line) const { return Count(line) > 0; }
  // Position of the first line equal to `line`, or -1.
  int IndexOf(const std::string& line) const {
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
  }
  // The lines from the first `from` on (all when absent).
  std::vector<std::string> From(const std::string& from) const {
    const int i = IndexOf(from);
    return i < 0 ? std::vector<std::string>{} : std::vector<std::string>(lines.begin() + i, lines.end());
  }
};

// The switch has no default, so a compiler can warn when a new enumerator is left out. A value
// outside the list gives "?", never null, which keeps the string building in PlayHaptic valid.
inline const char* Name(HapticType t) {
  switch (t) {
    case HapticType::Success: return "Success";
    case HapticType::Fail: return "Fail";
    case HapticType::Light: return "Light";
    case HapticType::Medium: return "Medium";
    case HapticType::Hard: return "Hard";
  }
  return "?";
}

// The player is its own event source: Events() returns the object itself, so a test can raise an
// event straight on this pointer and the controller's handlers receive it.
class FakePlayer : public platform::Component, public IPlayerControl, public PlayerEvents {
 public:
  Journal* journal = nullptr;
  // Holds the latest state, while the journal holds the history of switches.
  bool joystickEnabled = false;
  void EnableJoystick() override {
    joystickEnabled = true;
    journal->Add("player.EnableJoystick");
  }
  void DisableJoystick() override {
    joystickEnabled = false;
    journal->Add("player.DisableJoystick");
  }
  void GrantStartBoost() override { journal->Add("player.GrantStartBoost"); }
  PlayerEvents& Events() override { return *this; }
  // This is the transform of the object the component sits on, so moving that object in a test
  // moves the player the controller sees.
  platform::Transform& PlayerTransform() override { return GetTransform(); }
};

class FakeLevelBuilder : public platform::Component, public ILevelBuilder {
 public:
  Journal* journal = nullptr;
  // The counts are read when the controller asks for them, so they must be set before it starts.
  int candles = 3;
  bool bonus = false;
  platform::GameObject* playerObject = nullptr;  // where CreatePlayer puts the player's controller
  FakePlayer* player = nullptr;
  // Null until CreatePlayer runs. The journal line does not mention the joystick, so a test checks
  // it here.
  platform::DynamicJoystick* givenJoystick = nullptr;

  void Initialize(const GameData&) override { journal->Add("map.Initialize"); }
  void CreateLevel(const LevelRules& rules) override { journal->Add("map.CreateLevel " + std::to_string(rules.level)); }
  int GetTotalCandleCount() const override { return candles; }
  bool IsBonusLevel() const override { return bonus; }
  IPlayerControl* CreatePlayer(GameMode mode, platform::DynamicJoystick* joystick, bool startWithBoost) override {
    journal->Add(std::string("map.CreatePlayer ") + GameModeName(mode) + (startWithBoost ? " boost" : " noboost"));
    givenJoystick = joystick;
    player = &playerObject->AddComponent<FakePlayer>();
    player->journal = journal;
    return player;
  }
};

class FakeAIRoster : public platform::Component, public IAIRoster {
 public:
  Journal* journal = nullptr;
  void SetPlayer(IPlayerControl&, GameMode mode) override {
    journal->Add(std::string("ai.SetPlayer ") + GameModeName(mode));
  }
  void InitializeAgents(const LevelRules& rules) override {
    journal->Add("ai.InitializeAgents " + std::to_string(rules.level));
  }
  void RunAll() override { journal->Add("ai.RunAll"); }
  void StopAll() override { journal->Add("ai.StopAll"); }
};

// A catalogue with nothing in it: the match controller only listens to its purchase event.
class FakeCatalogue : public platform::Component, public ICosmeticCatalogue {
 public:
  // Nothing in this class writes to the journal, so calls to it leave no trace there. The answers
  // are fixed: -1, null, no progress and a refused purchase.
  int GetSelectedSkin() const override { return -1; }
  int GetSelectedTrail() const override { return -1; }
  const TrailItemData* GetTrailOffer() const override { return nullptr; }
  std::optional<LevelProgressData> GetCurrentProgress() const override { return std::nullopt; }
  bool PurchaseSkin(const SkinItemData&, bool) override { return false; }
  void PurchaseTrail(const TrailItemData&) override {}
};

class FakeScreens : public platform::Component, public IScreens {
 public:
  Journal* journal = nullptr;
  void Initialize(const GameData&, bool isBonusLevel, bool isTutorial) override {
    journal->Add(std::string("ui.Initialize") + (isBonusLevel ? " bonus" : "") + (isTutorial ? " tutorial" : ""));
  }
  void SetForBonusLevel() override { journal->Add("ui.SetForBonusLevel"); }
  void SetForTutorial(const LevelRules& rules) override {
    journal->Add("ui.SetForTutorial " + std::to_string(rules.level));
  }
  void SetLevel(int level) override { journal->Add("ui.SetLevel " + std::to_string(level)); }
  void SetTimer(TimerHelper&) override { journal->Add("ui.SetTimer"); }
  void SetGold(int gold) override { journal->Add("ui.SetGold " + std::to_string(gold)); }
  void SetCandleText(int current, int max) override {
    journal->Add("ui.SetCandleText " + std::to_string(current) + "/" + std::to_string(max));
  }
  void ShowGamePanel() override { journal->Add("ui.ShowGamePanel"); }
  void HideTutorial() override { journal->Add("ui.HideTutorial"); }
  void ShowCountdownPanel() override { journal->Add("ui.ShowCountdownPanel"); }
  void HideCountdownPanel() override { journal->Add("ui.HideCountdownPanel"); }
  void ShowBoostEnabled() override { journal->Add("ui.ShowBoostEnabled"); }
  void UpdateAdSpinner(bool show) override { journal->Add(std::string("ui.UpdateAdSpinner ") + (show ? "on" : "off")); }
};

class FakeFeedback : public IFeedback {
 public:
  Journal* journal = nullptr;
  // Keeps the latest position only, as numbers, so tests can compare it without parsing text.
  glm::vec3 lastBonusPosition{0.0f};
  void PlayHaptic(HapticType type) override { journal->Add(std::string("fx.Haptic ") + Name(type)); }
  void ShowBonusTime(glm::vec3 position, int seconds) override {
    lastBonusPosition = position;
    journal->Add("fx.ShowBonusTime " + std::to_string(seconds));
  }
};

// Answers every request with `answer` at once, unless `hold` is set: then requests wait in `pending`
// until the test answers them.
class FakeAds : public platform::Component, public IAds {
 public:
  Journal* journal = nullptr;
  AdResults answer = AdResults::Success;
  bool hold = false;
  std::deque<AdDelegate> pending;

  void ShowRewarded(const std::string& placement, AdDelegate callback) override {
    // Written before the request is handled, so the request line comes ahead of whatever the
    // callback records. Without `hold` the callback runs before this method returns.
    journal->Add("ads.ShowRewarded " + placement);
    Handle(std::move(callback));
  }
  void ShowInterstitial(AdDelegate callback) override {
    journal->Add("ads.ShowInterstitial");
    Handle(std::move(callback));
  }
  // The pointer is only tested for null and is not kept.
  void SetUIController(IScreens* ui) override { journal->Add(ui ? "ads.SetUIController" : "ads.SetUIController none"); }
  // Needs at least one waiting request, since front() on an empty deque is undefined. Requests are
  // answered oldest first.
  void AnswerNext(AdResults result) {
    AdDelegate cb = std::move(pending.front());
    // Removed before the callback runs, so a callback may ask for another advert. With A and B
    // waiting, if A requests C, the queue is then B, C.
    pending.pop_front();
    cb(result);
  }

 private:
  void Handle(AdDelegate callback) {
    // `hold` and `answer` are read per request. Clearing `hold` later does not release requests
    // already waiting.
    if (hold) {
      pending.push_back(std::move(callback));
    } else {
      callback(answer);
    }
  }
};

// The two parameters follow the level unlabelled and separated by spaces, as in
// "analytics.Complete 5 p1 p2".
class FakeAnalytics : public platform::Component, public IAnalytics {
 public:
  Journal* journal = nullptr;
  void TrackLevelStart(int level, const std::string& p1, const std::string& p2) override {
    journal->Add("analytics.Start " + std::to_string(level) + " " + p1 + " " + p2);
  }
  void TrackLevelComplete(int level, const std::string& p1, const std::string& p2) override {
    journal->Add("analytics.Complete " + std::to_string(level) + " " + p1 + " " + p2);
  }
  void TrackLevelFail(int level, const std::string& p1, const std::string& p2) override {
    journal->Add("analytics.Fail " + std::to_string(level) + " " + p1 + " " + p2);
  }
};

class FakeFlows : public platform::Component, public IPostMatchFlows {
 public:
  Journal* journal = nullptr;
  // Returns at once without calling the controller back, so a test has to take the next step
  // itself.
  void ShowSuccessFlow(GameController&) override { journal->Add("flows.Success"); }
  void ShowFailFlow(GameController&) override { journal->Add("flows.Fail"); }
};

}  // namespace emberfrost::testing
