#pragma once
// AdsManager: the single gateway between the game and the ad-mediation SDK. It starts the SDK, keeps a
// banner at the bottom of the screen, and turns the SDK's stream of events into one AdResults value per
// request, delivered to the requester's callback. While a request waits, the screen controller's ad
// spinner is shown.
//
// Long-lived: one per run, on the start-up scene's kept object, an engine service while it lives
// (GetService<AdsManager>()). The
// callbacks it holds and its screen controller belong to the scene that asked, so at every scene load it
// drops its pending callbacks (without calling them), stops its waits and forgets the screen controller
// until the next level hands one over.
//
// Inside the authoring editor (the engine's developer mode, --dev) every wait is `_timeSecondsInEditor`
// and a rewarded video that never came is answered Success.
#include "match/IAds.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Routine.h"

#include <string>

namespace platform {
class IAdMediation;
struct AdError;
struct AdPlacement;
}  // namespace platform

namespace emberfrost {

class IScreens;

class AdsManager : public platform::Component, public IAds {
 public:
  using AdDelegate = emberfrost::AdDelegate;

  // What the player is told when a rewarded video ends without its reward (keys of the string table).
  static constexpr const char* kNoVideoText = "ads.no_video";
  static constexpr const char* kNoRewardText = "ads.no_reward";
  static constexpr const char* kShowFailedText = "ads.show_failed";

  // Tuning (content)
  // The three waits may be set below 0 in content: such a wait counts as 0 (one availability check).
  float _timeoutSecondsRewardedVideo = 5.0f;  // [s] longest wait for a rewarded video to become available
  float _timeoutSecondsInterstitial = 5.0f;   // [s] longest wait for an interstitial to become ready
  float _timeSecondsInEditor = 1.0f;          // [s] the wait for both kinds inside the authoring editor
  double _coolDown = 30.0;                    // [s] least time from the last shown ad to a new interstitial

  // State
  AdDelegate interstitialFinishedCallback;  // the pending interstitial request's callback
  AdDelegate rewardedFinishedCallback;      // the pending rewarded request's callback
  double _lastTime = 0.0;                   // [s] UTC: creation, then the last ad handed to the SDK for showing
  IScreens* uiController = nullptr;         // the current screen controller, owner of the ad spinner
  bool adShowed = false;                    // an ad was handed to the SDK since the latest wait began

  void SetUIController(IScreens* controller) override;
  void ShowRewarded(const std::string& reason, AdDelegate onFinished) override;
  void ShowInterstitial(AdDelegate onFinished) override;

  static constexpr const char* kBannerSize = "BANNER";

  ~AdsManager() override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  void LoadInterstitial();
  void ShowBanner();
  void HideBanner();
  platform::Routine PlayAdCoroutine(bool interstitial);
  void UpdateSpinner(bool show);
  // `why`: the key of what the player is told when a pending request ends without its reward.
  void ResolveRewarded(AdResults result, const char* why = nullptr);
  void ResolveInterstitial(AdResults result);
  void OnSceneLoaded();

  // SDK event handlers
  void RewardedVideoAvailabilityChangedEvent(bool canShowAd);
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(const platform::AdPlacement& placement);
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAdShowFailedEvent(const platform::AdError& error);
  void RewardedVideoAdClickedEvent(const platform::AdPlacement& placement);
  void InterstitialAdReadyEvent();
  void InterstitialAdLoadFailedEvent(const platform::AdError& error);
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdShowFailedEvent(const platform::AdError& error);
  void InterstitialAdClickedEvent();
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();

  // Tells the manager of every scene load.
  class SceneWatch : public platform::EngineSystem {
   public:
    explicit SceneWatch(AdsManager& owner) : owner_(owner) {}
    void OnSceneLoaded(const std::string& name) override;

   private:
    AdsManager& owner_;
  };

  platform::IAdMediation* sdk_ = nullptr;
  SceneWatch sceneWatch_{*this};
  bool subscribed_ = false;
  bool watchingScenes_ = false;
};

}  // namespace emberfrost
