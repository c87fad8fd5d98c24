#pragma once
// GameController: runs one level of "Game", from the build of the level to its outcome, and alone decides
// win or loss.
//
// On its first frame it builds the level, sets up the screens and the timer and waits in the main menu.
// When the player picks a side it creates the player's character, configures the opponents and, 0.5 s
// after the game panel is shown, starts the joystick, the opponents and the timer together. Three outcome
// events (all candles lit, timer finished, every fire character frozen) and its own five-second wait for
// help turn into exactly one win or loss; then the gold is stored, the result reported, an interstitial
// requested, and the post-match flow continues whatever the advertisement answered.
//
// The level's rules (LevelRules) are made where the scene is assembled and given with the collaborators;
// the match controller keeps them, adds the side once chosen, and passes them to the level builder, the
// screens and the AI roster. Collaborators are set at scene assembly (Collaborators). Where one is left empty, the level builder,
// timer, AI roster, catalogue and post-match flows are looked up among the components of this object,
// the screen controller, feedback controller, camera rig, advertisement manager and analytics facade
// anywhere in the scene, the profile among the engine's services (ApplicationManager) and the audio manager among
// the engine's services (all on the first frame). A collaborator that
// does not exist is skipped: the level still runs its course.
#include "core/GameData.h"
#include "core/GameMode.h"
#include "core/LevelRules.h"
#include "match/IAds.h"
#include "match/IFeedback.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"

#include <optional>
#include <string>

namespace platform {
class AudioManager;
class DynamicJoystick;
}  // namespace platform

namespace emberfrost {

class ApplicationManager;
class CameraController;
class IAIRoster;
class IAnalytics;
class ICosmeticCatalogue;
class ILevelBuilder;
class IPlayerControl;
class IPostMatchFlows;
class IScreens;
class TimerHelper;

class GameController : public platform::Component {
 public:
  enum class LoseGameReason { Frozen = 0, Timeout = 1, AllLit = 2 };
  // Where the level stands (for the host, tools and tests).
  enum class MatchState { Loading, Menu, Starting, Running, Won, Lost };

  struct Collaborators {
    // References set in content
    IScreens* uiController = nullptr;
    const GameData* gameData = nullptr;
    IFeedback* fxController = nullptr;
    CameraController* cameraController = nullptr;
    platform::DynamicJoystick* dynamicJoystick = nullptr;
    // Components of this object (looked up when empty)
    ILevelBuilder* mapController = nullptr;
    TimerHelper* timerHelper = nullptr;
    IAIRoster* aiHelper = nullptr;
    ICosmeticCatalogue* cosmeticShopHelper = nullptr;
    IPostMatchFlows* postMatchFlows = nullptr;
    // The level's rules, made where the scene is assembled (level 1's when empty)
    std::optional<LevelRules> levelRules;
    // Long-lived (looked up when empty)
    ApplicationManager* profile = nullptr;
    IAds* ads = nullptr;
    IAnalytics* analytics = nullptr;
    platform::AudioManager* audio = nullptr;
  };

  static constexpr float kStartDelay = 0.5f;   // [s] from the game panel to play
  static constexpr float kWaitForHelp = 5.0f;  // [s] a frozen player may wait for a friend
  static constexpr const char* kStartWithBoostPlacement = "StartWithBoost";

  // Sound groups played for the player's events (content).
  std::string SfxHelpOthers;
  std::string SfxHelpOthers2;
  std::string SfxFreeze;
  std::string SfxUnfreeze;
  std::string SfxLitCandle;
  std::string SfxCollectCoin;
  std::string SfxGetBoost;
  std::string SfxAttack;

  // Before the first frame.
  void SetCollaborators(const Collaborators& collaborators) { c_ = collaborators; }
  const Collaborators& GetCollaborators() const { return c_; }

  // Read by the post-match flows.
  const LevelRules& Rules() const { return rules_; }
  int level() const { return rules_.level; }
  int gold() const { return gold_; }
  int collectedGold() const { return collectedGold_; }
  bool isBonusLevel() const { return isBonusLevel_; }
  bool isTutorialLevel() const { return rules_.isTutorial; }
  bool collectedTrailInLevel() const { return collectedTrailInLevel_; }
  GameMode gameMode() const { return gameMode_; }
  LoseGameReason loseGameReason() const { return loseGameReason_; }
  // The triple-gold bonus after a won bonus level: added to the level's gold and stored at once.
  void AddBonusGold(int amount);

  // State, for the host, tools and tests.
  MatchState State() const { return state_; }
  bool isGameRunning() const { return isGameRunning_; }
  bool isWaitingForHelp() const { return isWaitingForHelp_; }
  bool isInitialBoostEnabled() const { return isInitialBoostEnabled_; }
  int targetCandleCount() const { return targetCandleCount_; }
  IPlayerControl* playerController() const { return playerController_; }

  static const char* LoseGameReasonName(LoseGameReason reason);

 protected:
  void Start() override;

 private:
  // Start sequence
  void InitializeComponents();
  void SetUIContent();
  void RegisterListeners();
  void SetPlayerCallbacks();

  // Menu
  void OnClickStartWithBoost();
  void OnSelectGameMode(GameMode mode);
  platform::Routine StartGame();

  // Player events
  void Player_OnHelpOthers();
  void Player_OnFreeze();
  void Player_OnUnFreeze();
  void Player_OnLitCandle();
  void Player_OnCollectCoin();
  void Player_OnGetBoost();
  void Player_OnAttack();
  void OnFirstTap();
  void Player_OnCollectTrail();
  platform::Routine LoseTimer();

  // Outcome
  void OnCandleLit(int current, int total);
  void OnTimerFinish();
  void AI_OnAllFrozen();
  void WinGame();
  void LoseGame();
  void ContinueAfterWin();
  void ContinueAfterLoss();

  // Helpers
  void PlayHaptic(HapticType type);
  void PlaySound(const std::string& group);
  // Calls `then` with the interstitial's answer, or at once when there is no advertisement manager; never
  // after this component is gone.
  void RequestInterstitial(void (GameController::*then)());

  Collaborators c_;
  GameData defaultData_;  // only when the scene gave no tuning record

  IPlayerControl* playerController_ = nullptr;
  GameMode gameMode_ = GameMode::FIRE;
  platform::RoutineHandle waitingHelpCoroutine_;
  LevelRules rules_;
  bool isGameRunning_ = false;
  bool isWaitingForHelp_ = false;
  bool isBonusLevel_ = false;
  bool collectedTrailInLevel_ = false;
  bool isInitialBoostEnabled_ = false;
  bool adminAccessed_ = false;
  int targetCandleCount_ = 0;
  int gold_ = 0;
  int collectedGold_ = 0;
  LoseGameReason loseGameReason_ = LoseGameReason::Frozen;
  MatchState state_ = MatchState::Loading;
};

}  // namespace emberfrost
