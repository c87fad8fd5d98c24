#include "match/GameController.h"

#include "core/ApplicationManager.h"
#include "match/CameraController.h"
#include "match/IAIRoster.h"
#include "match/IAnalytics.h"
#include "match/ICosmeticCatalogue.h"
#include "match/ILevelBuilder.h"
#include "match/IPlayerControl.h"
#include "match/IPostMatchFlows.h"
#include "match/IScreens.h"
#include "match/TimerHelper.h"
#include "platform/audio/AudioManager.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace emberfrost {

namespace {
// Gold earned in a level is added without wrapping: a stored balance near the largest value (an edited
// profile) stays at the largest value instead of turning negative.
int AddGold(int gold, int amount) {
  // The sum of two ints fits in 64 bits, so it can be compared before it is narrowed: 2147483647
  // plus 1 is 2147483648 here, above the limit, and the balance stays at 2147483647.
  const int64_t sum = static_cast<int64_t>(gold) + amount;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}
}  // namespace

const char* GameController::LoseGameReasonName(LoseGameReason reason) {
  switch (reason) {
    case LoseGameReason::Frozen: return "Frozen";
    case LoseGameReason::Timeout: return "Timeout";
    case LoseGameReason::AllLit: return "AllLit";
  }
  // Reached only by a value outside the enumeration; callers still get a valid text.
  return "Frozen";
}

// ---------------------------------------------------------------------------------------------
// Start sequence

void GameController::Start() {
  if (!c_.profile) c_.profile = GetEngine().GetService<ApplicationManager>();
  if (c_.profile) {
    gold_ = c_.profile->gold();
  } else {
    platform::LogError("GameController: there is no profile; playing with no gold, nothing is stored");
    gold_ = 0;
  }
  if (!c_.gameData) {
    platform::LogError("GameController: the scene gave no tuning record; using the default values");
    c_.gameData = &defaultData_;
  }
  if (c_.levelRules) {
    rules_ = *c_.levelRules;
  } else {
    platform::LogError("GameController: the scene gave no level rules; playing level 1");
    rules_ = LevelRules::Make(1, *c_.gameData, 1);
  }
  if (!rules_.tuning) rules_.tuning = c_.gameData;
  InitializeComponents();
  SetUIContent();
  RegisterListeners();
  state_ = MatchState::Menu;
  platform::LogInfo("GameController: level " + std::to_string(rules_.level) + " ready, waiting in the menu");
}

void GameController::InitializeComponents() {
  platform::GameObject& self = Object();
  if (!c_.mapController) c_.mapController = self.GetComponent<ILevelBuilder>();
  if (!c_.timerHelper) c_.timerHelper = self.GetComponent<TimerHelper>();
  if (!c_.aiHelper) c_.aiHelper = self.GetComponent<IAIRoster>();
  if (!c_.cosmeticShopHelper) c_.cosmeticShopHelper = self.GetComponent<ICosmeticCatalogue>();
  if (!c_.postMatchFlows) c_.postMatchFlows = self.GetComponent<IPostMatchFlows>();
  platform::Engine& engine = GetEngine();
  // Scene references left empty at assembly are looked for in the whole scene (inactive panels too).
  if (!c_.uiController) c_.uiController = engine.FindObjectOfType<IScreens>(true);
  if (!c_.fxController) c_.fxController = engine.FindObjectOfType<IFeedback>(true);
  if (!c_.cameraController) c_.cameraController = engine.FindObjectOfType<CameraController>(true);
  if (!c_.ads) c_.ads = engine.FindObjectOfType<IAds>();
  if (!c_.analytics) c_.analytics = engine.FindObjectOfType<IAnalytics>();
  if (!c_.audio) c_.audio = engine.GetService<platform::AudioManager>();
  const GameData& data = *c_.gameData;

  if (c_.mapController) {
    c_.mapController->Initialize(data);
    c_.mapController->CreateLevel(rules_);
    targetCandleCount_ = c_.mapController->GetTotalCandleCount();
    isBonusLevel_ = c_.mapController->IsBonusLevel();
  } else {
    platform::LogWarn("GameController: there is no level builder; the level is empty");
  }
  if (c_.uiController) c_.uiController->Initialize(data, isBonusLevel_, rules_.isTutorial);
  if (c_.timerHelper) c_.timerHelper->SetData(data, isBonusLevel_);
}

void GameController::SetUIContent() {
  if (c_.uiController) {
    IScreens& ui = *c_.uiController;
    if (isBonusLevel_) ui.SetForBonusLevel();
    if (rules_.isTutorial) ui.SetForTutorial(rules_);
    ui.SetLevel(rules_.level);
    if (c_.timerHelper) ui.SetTimer(*c_.timerHelper);
    ui.SetGold(gold_);
  }
  if (c_.ads) c_.ads->SetUIController(c_.uiController);
}

void GameController::RegisterListeners() {
  // The guard ties each subscription to this component's life, since the callbacks capture this.
  // The player's events are subscribed separately in SetPlayerCallbacks, because there is no
  // player until a side is chosen.
  const platform::LifeGuard guard = LifeToken();
  if (c_.mapController)
    c_.mapController->onCandleLit.Subscribe([this](int current, int total) { OnCandleLit(current, total); }, guard);
  if (c_.timerHelper) c_.timerHelper->onFinish.Subscribe([this] { OnTimerFinish(); }, guard);
  if (c_.uiController) {
    // Opening the developer panel ends every outcome of this level.
    c_.uiController->onAdminAccess.Subscribe(
        [this] {
          // Clearing isGameRunning_ is not enough: if the panel is opened during the start delay,
          // StartGame would set it again. This flag stops that.
          adminAccessed_ = true;
          isGameRunning_ = false;
        },
        guard);
    c_.uiController->onSelectGameMode.Subscribe([this](GameMode mode) { OnSelectGameMode(mode); }, guard);
    c_.uiController->onClickStartWithBoost.Subscribe([this] { OnClickStartWithBoost(); }, guard);
  }
  if (c_.aiHelper) c_.aiHelper->onAllFrozen.Subscribe([this] { AI_OnAllFrozen(); }, guard);
  if (c_.cosmeticShopHelper)
    c_.cosmeticShopHelper->onMakePurchase.Subscribe(
        [this] {
          // gold_ is a working copy of the profile's balance, so it is read again after a
          // purchase.
          if (c_.profile) gold_ = c_.profile->gold();
          if (c_.uiController) c_.uiController->SetGold(gold_);
        },
        guard);
}

// Has to run after CreatePlayer. Without a player there is nothing to subscribe to and the level
// goes on.
void GameController::SetPlayerCallbacks() {
  if (!playerController_) return;
  PlayerEvents& e = playerController_->Events();
  const platform::LifeGuard guard = LifeToken();
  e.onHelpOthers.Subscribe([this] { Player_OnHelpOthers(); }, guard);
  e.onFreeze.Subscribe([this] { Player_OnFreeze(); }, guard);
  e.onUnFreeze.Subscribe([this] { Player_OnUnFreeze(); }, guard);
  e.onLitCandle.Subscribe([this] { Player_OnLitCandle(); }, guard);
  e.onCollectCoin.Subscribe([this] { Player_OnCollectCoin(); }, guard);
  e.onGetBoost.Subscribe([this] { Player_OnGetBoost(); }, guard);
  e.onAttack.Subscribe([this] { Player_OnAttack(); }, guard);
  e.onFirstTap.Subscribe([this] { OnFirstTap(); }, guard);
  e.onCollectTrail.Subscribe([this] { Player_OnCollectTrail(); }, guard);
}

// ---------------------------------------------------------------------------------------------
// Menu

void GameController::OnClickStartWithBoost() {
  if (!c_.ads) {
    platform::LogWarn("GameController: there is no advertisement manager; no boosted start");
    return;
  }
  // A weak pointer does not keep the token alive while the advertisement runs; once it has
  // expired, the callback returns before it touches a member.
  std::weak_ptr<const void> alive = LifeToken();
  c_.ads->ShowRewarded(kStartWithBoostPlacement, [this, alive](AdResults result) {
    if (alive.expired() || result != AdResults::Success) return;
    // In the menu this flag is enough, because OnSelectGameMode passes it to CreatePlayer. The
    // direct grant below covers an answer that comes after that call. Once the level is won or
    // lost, nothing is granted.
    isInitialBoostEnabled_ = true;
    if (c_.uiController) c_.uiController->ShowBoostEnabled();
    // The player chose a side before the advertisement answered: the controller was created without the
    // boost, so it is granted now rather than promised and never given.
    if (playerController_ && (state_ == MatchState::Starting || state_ == MatchState::Running))
      playerController_->GrantStartBoost();
  });
}

void GameController::OnSelectGameMode(GameMode mode) {
  if (state_ != MatchState::Menu) {
    platform::LogWarn("GameController: a side was chosen again; the first choice stands");
    return;
  }
  gameMode_ = mode;
  rules_.side = mode;
  if (c_.mapController)
    playerController_ = c_.mapController->CreatePlayer(mode, c_.dynamicJoystick, isInitialBoostEnabled_);
  if (c_.cameraController && playerController_) {
    if (c_.mapController) c_.cameraController->SetArena(c_.mapController->ArenaSize());
    c_.cameraController->SetPlayer(*playerController_);
  }
  if (c_.aiHelper) {
    if (playerController_) c_.aiHelper->SetPlayer(*playerController_, mode);
    c_.aiHelper->InitializeAgents(rules_);
  }
  SetPlayerCallbacks();
  state_ = MatchState::Starting;
  StartRoutine(StartGame());
  if (c_.analytics) c_.analytics->TrackLevelStart(rules_.level, GameModeName(gameMode_), "");
}

platform::Routine GameController::StartGame() {
  if (c_.uiController) c_.uiController->ShowGamePanel();
  if (c_.cameraController) c_.cameraController->FocusToGame();
  // During this wait isGameRunning_ is still false, so freezes and outcome events have no effect.
  co_await platform::WaitSeconds{kStartDelay};
  if (playerController_) playerController_->EnableJoystick();
  if (c_.aiHelper) c_.aiHelper->RunAll();
  if (c_.timerHelper) c_.timerHelper->StartTimer();
  // Once the developer panel has been opened the level never counts again.
  if (adminAccessed_ || state_ != MatchState::Starting) co_return;
  // Set after the opponents and the timer are started, so an outcome event raised inside those
  // calls is ignored.
  isGameRunning_ = true;
  state_ = MatchState::Running;
}

// ---------------------------------------------------------------------------------------------
// Player events

void GameController::Player_OnHelpOthers() {
  if (c_.timerHelper) c_.timerHelper->GiveBonus();
  if (c_.fxController && playerController_)
    c_.fxController->ShowBonusTime(playerController_->PlayerTransform().Position(), c_.gameData->helpBonusTime);
  PlaySound(SfxHelpOthers);
  PlaySound(SfxHelpOthers2);
}

void GameController::Player_OnFreeze() {
  // A freeze before play begins or after an outcome starts no wait and shows no countdown.
  if (!isGameRunning_) return;
  isWaitingForHelp_ = true;
  if (c_.uiController) c_.uiController->ShowCountdownPanel();
  // A freeze always starts a fresh wait.
  StopRoutine(waitingHelpCoroutine_);
  // If an earlier wait were left running, it could end the level too soon. Frozen at 0 s, thawed
  // at 3 s and frozen again at 4 s, the old wait would end at 5 s, after one second of the new
  // freeze; the fresh one ends at 9 s.
  waitingHelpCoroutine_ = StartRoutine(LoseTimer());
  PlayHaptic(HapticType::Hard);
  PlaySound(SfxFreeze);
}

void GameController::Player_OnUnFreeze() {
  // There is no check of isGameRunning_ here, so a thaw after the outcome still hides the
  // countdown panel and stops the wait.
  isWaitingForHelp_ = false;
  if (c_.uiController) c_.uiController->HideCountdownPanel();
  StopRoutine(waitingHelpCoroutine_);
  PlayHaptic(HapticType::Light);
  PlaySound(SfxUnfreeze);
}

void GameController::Player_OnLitCandle() {
  // Feedback only, and only on the fire side; counting candles and deciding the outcome belong to
  // OnCandleLit.
  if (gameMode_ != GameMode::FIRE) return;
  PlayHaptic(HapticType::Light);
  PlaySound(SfxLitCandle);
}

void GameController::Player_OnCollectCoin() {
  PlayHaptic(HapticType::Light);
  // gold_ is the whole balance, while collectedGold_ counts only the coins of this level. Neither
  // is written to the profile here; WinGame and LoseGame store the balance.
  gold_ = AddGold(gold_, 1);
  ++collectedGold_;
  if (c_.uiController) c_.uiController->SetGold(gold_);
  PlaySound(SfxCollectCoin);
}

void GameController::Player_OnGetBoost() {
  PlayHaptic(HapticType::Light);
  PlaySound(SfxGetBoost);
}

void GameController::Player_OnAttack() {
  PlayHaptic(HapticType::Light);
  PlaySound(SfxAttack);
}

void GameController::OnFirstTap() {
  if (c_.uiController) c_.uiController->HideTutorial();
}

void GameController::Player_OnCollectTrail() {
  PlayHaptic(HapticType::Medium);
  // Only remembered here, for the post-match flows to read through the getter.
  collectedTrailInLevel_ = true;
}

// The flags are read again when the wait ends: a thaw, or an outcome decided meanwhile by another rule,
// leaves nothing to do.
platform::Routine GameController::LoseTimer() {
  co_await platform::WaitSeconds{kWaitForHelp};
  if (isWaitingForHelp_ && isGameRunning_) {
    loseGameReason_ = LoseGameReason::Frozen;
    LoseGame();
  }
}

// ---------------------------------------------------------------------------------------------
// Outcome rules: each clears isGameRunning before anything else, so one outcome happens per level.

void GameController::OnCandleLit(int current, int /*total*/) {
  // Bonus levels ignore candles altogether, the counter text included, and end by the timer or by
  // freezing. Otherwise the count is compared with the target read at the build: with a target of
  // 5, a count of 4 only updates the text and 5 decides, as a win for the fire side and a loss for
  // the other.
  if (!isGameRunning_ || isBonusLevel_) return;
  if (c_.uiController) c_.uiController->SetCandleText(current, targetCandleCount_);
  if (current != targetCandleCount_) return;
  if (gameMode_ == GameMode::FIRE) {
    isGameRunning_ = false;
    WinGame();
  } else {
    loseGameReason_ = LoseGameReason::AllLit;
    LoseGame();
  }
}

void GameController::OnTimerFinish() {
  if (!isGameRunning_ || rules_.isTutorial) return;
  if (gameMode_ == GameMode::FIRE && !isBonusLevel_) {
    loseGameReason_ = LoseGameReason::Timeout;
    LoseGame();
  } else {
    isGameRunning_ = false;
    WinGame();
  }
}

void GameController::AI_OnAllFrozen() {
  // On the fire side this loses at once, without the five-second wait, as no friend is left to
  // thaw the player.
  if (!isGameRunning_) return;
  if (gameMode_ == GameMode::FIRE) {
    loseGameReason_ = LoseGameReason::Frozen;
    LoseGame();
  } else {
    isGameRunning_ = false;
    WinGame();
  }
}

void GameController::WinGame() {
  isGameRunning_ = false;
  state_ = MatchState::Won;
  platform::LogInfo("GameController: level " + std::to_string(rules_.level) + " won on the " + GameModeName(gameMode_) +
                    " side");
  if (playerController_) playerController_->DisableJoystick();
  if (c_.analytics) c_.analytics->TrackLevelComplete(rules_.level, GameModeName(gameMode_), "");
  if (c_.timerHelper) c_.timerHelper->Stop();
  if (c_.aiHelper) c_.aiHelper->StopAll();
  PlayHaptic(HapticType::Success);
  if (c_.profile) c_.profile->SetGold(gold_);
  RequestInterstitial(&GameController::ContinueAfterWin);
}

void GameController::LoseGame() {
  isGameRunning_ = false;
  state_ = MatchState::Lost;
  platform::LogInfo("GameController: level " + std::to_string(rules_.level) + " lost on the " +
                    GameModeName(gameMode_) + " side (" + LoseGameReasonName(loseGameReason_) + ")");
  if (playerController_) playerController_->DisableJoystick();
  PlayHaptic(HapticType::Fail);
  if (c_.aiHelper) c_.aiHelper->StopAll();
  if (c_.profile) c_.profile->SetGold(gold_);
  if (c_.analytics)
    c_.analytics->TrackLevelFail(rules_.level, GameModeName(gameMode_), LoseGameReasonName(loseGameReason_));
  // The timer keeps counting after a loss; its finish is ignored because the level no longer runs.
  RequestInterstitial(&GameController::ContinueAfterLoss);
}

void GameController::ContinueAfterWin() {
  if (c_.postMatchFlows) {
    // The flow gets this controller and reads level, gold and flags from it, so they must be final
    // by now.
    c_.postMatchFlows->ShowSuccessFlow(*this);
    return;
  }
  // Without the post-match screens the level sequence still goes on: counted, then the next level.
  platform::LogWarn("GameController: there are no post-match screens; going on to the next level");
  if (c_.profile) {
    c_.profile->LevelCompleted();
    c_.profile->PlayNextLevel();
  }
}

void GameController::ContinueAfterLoss() {
  if (c_.postMatchFlows) {
    c_.postMatchFlows->ShowFailFlow(*this);
    return;
  }
  platform::LogWarn("GameController: there are no post-match screens; playing the level again");
  // This single call is all that follows a loss here, whereas a win needs both LevelCompleted and
  // PlayNextLevel.
  if (c_.profile) c_.profile->LevelFailed();
}

void GameController::AddBonusGold(int amount) {
  // WinGame has stored the balance by the time a bonus is given, so it is stored again here.
  // collectedGold_ stays as it is and still tells only the coins picked up.
  gold_ = AddGold(gold_, amount);
  if (c_.profile) c_.profile->SetGold(gold_);
}

// ---------------------------------------------------------------------------------------------
// Helpers

void GameController::PlayHaptic(HapticType type) {
  if (c_.fxController) c_.fxController->PlayHaptic(type);
}

void GameController::PlaySound(const std::string& group) {
  if (c_.audio) c_.audio->Play(group);
}

void GameController::RequestInterstitial(void (GameController::*then)()) {
  // Without advertisements the continuation runs inside this call, before WinGame or LoseGame
  // returns; for that reason the request is their last statement.
  if (!c_.ads) {
    (this->*then)();
    return;
  }
  std::weak_ptr<const void> alive = LifeToken();
  // Whatever the advertisement answers, the flow goes on.
  c_.ads->ShowInterstitial([this, alive, then](AdResults) {
    if (!alive.expired()) (this->*then)();
  });
}

}  // namespace emberfrost
