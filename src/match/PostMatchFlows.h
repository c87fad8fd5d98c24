#pragma once
// PostMatchFlows: the chains of screens and rewards after a level's outcome, on the match controller's
// object (GameController finds it there as its IPostMatchFlows). Every chain ends with a load of "Game".
//
// Success chain (after a win, and after a skip paid by an advertisement):
//   win screen (2 s) -> bonus gold on bonus levels -> trail offer if a trail was picked up -> level counted
//   (the only place) and skin progress -> next level, or the shop first when the skin was obtained.
// Fail chain: fail screen -> restart (same level) or skip ("SkipLevel"; success joins the success chain).
//
// Every offer is paid by a rewarded advertisement and grants its reward only on Success; any other result
// goes on as if declined (the skip and the skin offer: same level again / next level).
//
// Each step moves on exactly once: an offer's buttons are locked while its advertisement is pending (a
// second press of the offer or of its decline does nothing), and once a step has moved on its buttons do
// nothing at all. So a bonus is paid once and a level counted once however often a button is pressed.
//
// When every trail is owned there is no trail to offer: the trail step is skipped.
#include "match/IAds.h"
#include "match/IFeedback.h"
#include "match/IPostMatchFlows.h"
#include "platform/runtime/Component.h"

#include <functional>
#include <string>

namespace emberfrost {

class ApplicationManager;
class ICosmeticCatalogue;
class IAnalytics;
class IGoldIncome;
class IPostMatchScreens;
struct SkinItemData;
struct TrailItemData;

class PostMatchFlows : public platform::Component, public IPostMatchFlows {
 public:
  static constexpr const char* kBonusGoldPlacement = "BonusGold";
  static constexpr const char* kTrailUnlockPlacement = "TrailUnlock";
  static constexpr const char* kSkinUnlockPlacement = "SkinUnlock";
  static constexpr const char* kSkipLevelPlacement = "SkipLevel";
  static constexpr int kBonusGoldFactor = 3;
  // The fail panel's icon for each way of losing (indexes of the interface's icon set).
  static constexpr int kFailIconFrozen = 4;   // snowflake
  static constexpr int kFailIconTimeout = 8;  // clock
  static constexpr int kFailIconAllLit = 5;   // flame

  // Where one step of a chain stands.
  enum class StepState { Idle, Offering, Pending, Done };

  struct Collaborators {
    IPostMatchScreens* screens = nullptr;     // the screen controller
    ICosmeticCatalogue* catalogue = nullptr;  // looked up on this object when empty
    IAds* ads = nullptr;                      // looked up in the scene when empty
    IFeedback* feedback = nullptr;            // looked up in the scene when empty
    IGoldIncome* goldIncome = nullptr;        // looked up in the scene when empty
    IAnalytics* analytics = nullptr;          // looked up in the scene when empty
    ApplicationManager* profile = nullptr;    // the engine's ApplicationManager when empty
  };

  void SetCollaborators(const Collaborators& collaborators) { c_ = collaborators; }
  const Collaborators& GetCollaborators() const { return c_; }

  // IPostMatchFlows
  void ShowSuccessFlow(GameController& match) override;
  void ShowFailFlow(GameController& match) override;

  // The steps of the success chain.
  void ShowBonusGold();
  void ShowCustomizationProgress();
  void ShowTrailCollected(std::function<void()> onComplete);
  void ShowSkinProgress();

  // For tools and tests.
  StepState BonusStep() const { return bonus_; }
  StepState TrailStep() const { return trail_; }
  StepState SkinStep() const { return skin_; }
  StepState FailStep() const { return fail_; }

 private:
  void ResolveCollaborators();
  // Asks for a rewarded advertisement; `then` hears the answer (Fail at once without an advertisement
  // manager), never after this component is gone.
  void RequestRewarded(const char* placement, std::function<void(AdResults)> then);
  void PlayHaptic(HapticType type);
  void AnimateGoldIncome(std::function<void()> onComplete);
  // The profile's level sequence; logged and skipped without a profile.
  void LevelCompleted();
  void PlayNextLevel();
  void LevelFailed();

  // Step handlers
  void OnBonusAccepted();
  void OnBonusDeclined();
  void FinishBonus();
  void OnTrailAccepted(const TrailItemData& item, std::function<void()> onComplete);
  void OnTrailDeclined(const std::function<void()>& onComplete);
  void OnSkinPurchase(const SkinItemData& item);
  void OnSkinProgressClosed();
  void OnShopClosed();
  void OnRestart();
  void OnSkip();

  Collaborators c_;
  bool resolved_ = false;
  GameController* match_ = nullptr;
  bool winShown_ = false;
  bool winClosed_ = false;
  StepState bonus_ = StepState::Idle;
  StepState trail_ = StepState::Idle;
  StepState skin_ = StepState::Idle;
  StepState fail_ = StepState::Idle;
  bool shopClosed_ = false;
  bool warnedNoGoldIncome_ = false;
};

}  // namespace emberfrost
