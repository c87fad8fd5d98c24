#include "services/AdsManager.h"
#include "platform/text/StringTable.h"

#include "emberfrost/BuildSettings.h"
#include "match/IScreens.h"
#include "platform/runtime/Log.h"
#include "platform/sdk/IAdMediation.h"
#include "services/AnalyticsManager.h"

#include <algorithm>

namespace emberfrost {

namespace {

constexpr const char* kTag = "[Ads] ";

void Log(const std::string& text) { platform::LogDebug(kTag + text); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

void AdsManager::Awake() {
  _lastTime = GetEngine().UtcNow();
  GetEngine().AddServiceAs<AdsManager>(*this);
  sdk_ = GetEngine().GetService<platform::IAdMediation>();
  if (!sdk_) platform::LogWarn("ads: there is no ad network; every request will end in Fail");
  GetEngine().AddSystem(&sceneWatch_);
  watchingScenes_ = true;
}

void AdsManager::OnEnable() {
  // Subscribed once for the whole run (nothing unsubscribes them); the guard only keeps a destroyed
  // manager from being called.
  if (subscribed_ || !sdk_) return;
  subscribed_ = true;
  const auto guard = LifeToken();
  sdk_->onRewardedVideoAdOpened.Subscribe([this] { RewardedVideoAdOpenedEvent(); }, guard);
  sdk_->onRewardedVideoAdClosed.Subscribe([this] { RewardedVideoAdClosedEvent(); }, guard);
  sdk_->onRewardedVideoAvailabilityChanged.Subscribe([this](bool can) { RewardedVideoAvailabilityChangedEvent(can); },
                                                     guard);
  sdk_->onRewardedVideoAdStarted.Subscribe([this] { RewardedVideoAdStartedEvent(); }, guard);
  sdk_->onRewardedVideoAdEnded.Subscribe([this] { RewardedVideoAdEndedEvent(); }, guard);
  sdk_->onRewardedVideoAdRewarded.Subscribe(
      [this](platform::AdPlacement placement) { RewardedVideoAdRewardedEvent(placement); }, guard);
  sdk_->onRewardedVideoAdShowFailed.Subscribe(
      [this](platform::AdError error) { RewardedVideoAdShowFailedEvent(error); }, guard);
  sdk_->onRewardedVideoAdClicked.Subscribe(
      [this](platform::AdPlacement placement) { RewardedVideoAdClickedEvent(placement); }, guard);
  sdk_->onInterstitialAdReady.Subscribe([this] { InterstitialAdReadyEvent(); }, guard);
  sdk_->onInterstitialAdLoadFailed.Subscribe([this](platform::AdError error) { InterstitialAdLoadFailedEvent(error); },
                                             guard);
  sdk_->onInterstitialAdShowSucceeded.Subscribe([this] { InterstitialAdShowSucceededEvent(); }, guard);
  sdk_->onInterstitialAdShowFailed.Subscribe([this](platform::AdError error) { InterstitialAdShowFailedEvent(error); },
                                             guard);
  sdk_->onInterstitialAdClicked.Subscribe([this] { InterstitialAdClickedEvent(); }, guard);
  sdk_->onInterstitialAdOpened.Subscribe([this] { InterstitialAdOpenedEvent(); }, guard);
  sdk_->onInterstitialAdClosed.Subscribe([this] { InterstitialAdClosedEvent(); }, guard);
}

void AdsManager::Start() {
  if (!sdk_) return;
  sdk_->Init(build::kAdsAppKey, {platform::AdUnit::RewardedVideo, platform::AdUnit::Interstitial,
                                 platform::AdUnit::Offerwall, platform::AdUnit::Banner});
  sdk_->ValidateIntegration();
  // Loaded ahead of any request, because ShowInterstitial and its coroutine only wait for a ready
  // ad and never ask for one.
  LoadInterstitial();
  ShowBanner();
}

AdsManager::~AdsManager() = default;

void AdsManager::OnDestroy() {
  if (watchingScenes_) GetEngine().RemoveSystem(&sceneWatch_);
  watchingScenes_ = false;
  // A destroyed manager must not be found (the game never destroys it).
  GetEngine().RemoveService<AdsManager>(*this);
}

void AdsManager::OnApplicationPause(bool paused) {
  if (sdk_) sdk_->OnApplicationPause(paused);
}

void AdsManager::SceneWatch::OnSceneLoaded(const std::string& /*name*/) { owner_.OnSceneLoaded(); }

// The scene that asked is gone: its callbacks and its screen controller must not be called any more.
void AdsManager::OnSceneLoaded() {
  // SDK events that arrive after this find empty slots and call nothing. The new scene has to call
  // SetUIController again before spinner and toasts work; until then requests run without them.
  rewardedFinishedCallback = nullptr;
  interstitialFinishedCallback = nullptr;
  uiController = nullptr;
  // Ends a PlayAdCoroutine that is still waiting, which could otherwise open an ad in the new
  // scene for a request of the old one.
  StopAllRoutines();
}

// ---------------------------------------------------------------------------------------------
// Requests

void AdsManager::SetUIController(IScreens* controller) { uiController = controller; }

void AdsManager::ShowRewarded(const std::string& reason, AdDelegate onFinished) {
  Ostrel::Tracking::AnalyticsManager::TrackRewardedClick(GetEngine(), reason);
  rewardedFinishedCallback = std::move(onFinished);
  UpdateSpinner(true);
  StartRoutine(PlayAdCoroutine(false));
}

void AdsManager::ShowInterstitial(AdDelegate onFinished) {
  const double elapsed = GetEngine().UtcNow() - _lastTime;
  // With a _coolDown of 30, for example, a request 29 seconds after the last ad gets Aborted at
  // once, with no spinner and no routine, while one at exactly 30 goes ahead.
  if (elapsed < _coolDown) {
    if (onFinished) onFinished(AdResults::Aborted);
    return;
  }
  interstitialFinishedCallback = std::move(onFinished);
  UpdateSpinner(true);
  StartRoutine(PlayAdCoroutine(true));
}

// The first step runs inside the request; then one availability check per frame on real time.
platform::Routine AdsManager::PlayAdCoroutine(bool interstitial) {
  adShowed = false;
  float timeout = GetEngine().IsDeveloperMode()
                      ? _timeSecondsInEditor
                      : (interstitial ? _timeoutSecondsInterstitial : _timeoutSecondsRewardedVideo);
  timeout = std::max(timeout, 0.0f);
  float timer = 0.0f;
  while (timer <= timeout) {
    const bool available = sdk_ && (interstitial ? sdk_->IsInterstitialReady() : sdk_->IsRewardedVideoAvailable());
    if (available) {
      if (interstitial)
        sdk_->ShowInterstitial();
      else
        sdk_->ShowRewardedVideo();
      _lastTime = GetEngine().UtcNow();
      adShowed = true;
      co_return;  // the spinner stays up; the SDK's events take over
    }
    co_await platform::NextFrame{};
    timer += GetEngine().GetTime().unscaledDeltaTime;
  }
  if (!adShowed) {
    Log("Could not load an ad!");
    if (interstitial) {
      ResolveInterstitial(AdResults::Fail);
    } else {
      LoadInterstitial();
      ResolveRewarded(GetEngine().IsDeveloperMode() ? AdResults::Success : AdResults::Fail, kNoVideoText);
    }
  }
  UpdateSpinner(false);
}

// ---------------------------------------------------------------------------------------------
// Helpers

void AdsManager::LoadInterstitial() {
  if (sdk_) sdk_->LoadInterstitial();
}

void AdsManager::ShowBanner() {
  if (sdk_) sdk_->LoadBanner(kBannerSize, platform::BannerPosition::Bottom);
}

void AdsManager::HideBanner() {
  if (!sdk_) return;
  sdk_->HideBanner();
  sdk_->DestroyBanner();
}

void AdsManager::UpdateSpinner(bool show) {
  if (uiController) uiController->UpdateAdSpinner(show);
}

// The callback is called before its slot is cleared; a callback that requests again keeps its new one.
void AdsManager::ResolveRewarded(AdResults result, const char* why) {
  AdDelegate callback = std::move(rewardedFinishedCallback);
  rewardedFinishedCallback = nullptr;
  // The player asked for a reward and gets none: say so (the request's buttons do the rest).
  if (callback && result != AdResults::Success && why && uiController)
    uiController->ShowToast(platform::Tr(GetEngine(), why));
  if (callback) callback(result);
}

void AdsManager::ResolveInterstitial(AdResults result) {
  AdDelegate callback = std::move(interstitialFinishedCallback);
  // Same order as in ResolveRewarded: the slot is empty before the callback runs, so it may start
  // a new request.
  interstitialFinishedCallback = nullptr;
  if (callback) callback(result);
}

// ---------------------------------------------------------------------------------------------
// SDK events

void AdsManager::RewardedVideoAvailabilityChangedEvent(bool canShowAd) {
  Log(std::string("I got RewardedVideoAvailabilityChangedEvent, value = ") + (canShowAd ? "True" : "False"));
}

void AdsManager::RewardedVideoAdOpenedEvent() {
  Log("I got RewardedVideoAdOpenedEvent");
  UpdateSpinner(false);
}

void AdsManager::RewardedVideoAdStartedEvent() {
  Log("I got RewardedVideoAdStartedEvent");
  UpdateSpinner(false);
}

void AdsManager::RewardedVideoAdEndedEvent() {
  Log("I got RewardedVideoAdEndedEvent");
  ResolveRewarded(AdResults::Fail, kNoRewardText);
}

void AdsManager::RewardedVideoAdRewardedEvent(const platform::AdPlacement& placement) {
  Log("I got RewardedVideoAdRewardedEvent, amount = " + std::to_string(placement.rewardAmount) +
      " name = " + placement.rewardName);
  ResolveRewarded(AdResults::Success);
  UpdateSpinner(false);
}

void AdsManager::RewardedVideoAdClosedEvent() {
  Log("I got RewardedVideoAdClosedEvent");
  // After a reward the slot is already empty and this Fail has no effect; it counts when the video
  // is closed with the request still open.
  ResolveRewarded(AdResults::Fail, kNoRewardText);
  UpdateSpinner(false);
}

void AdsManager::RewardedVideoAdShowFailedEvent(const platform::AdError& error) {
  Log("I got RewardedVideoAdShowFailedEvent, code :  " + std::to_string(error.code) +
      ", description : " + error.description);
  ResolveRewarded(AdResults::Fail, kShowFailedText);
  UpdateSpinner(false);
}

void AdsManager::RewardedVideoAdClickedEvent(const platform::AdPlacement& placement) {
  Log("I got RewardedVideoAdClickedEvent, name = " + placement.rewardName);
}

void AdsManager::InterstitialAdReadyEvent() { Log("I got InterstitialAdReadyEvent"); }

void AdsManager::InterstitialAdLoadFailedEvent(const platform::AdError& error) {
  Log("I got InterstitialAdLoadFailedEvent, code: " + std::to_string(error.code) +
      ", description : " + error.description);
  // Settles an open request without waiting for the timeout. When the load was only made ahead, as
  // in Start, the slot is empty and nothing is called.
  ResolveInterstitial(AdResults::Fail);
  UpdateSpinner(false);
}

void AdsManager::InterstitialAdShowSucceededEvent() {
  Log("I got InterstitialAdShowSucceededEvent");
  // The request succeeds as soon as the ad is shown, so its callback does not wait for the ad to
  // be closed.
  ResolveInterstitial(AdResults::Success);
  UpdateSpinner(false);
}

void AdsManager::InterstitialAdShowFailedEvent(const platform::AdError& error) {
  Log("I got InterstitialAdShowFailedEvent, code :  " + std::to_string(error.code) +
      ", description : " + error.description);
  ResolveInterstitial(AdResults::Fail);
  UpdateSpinner(false);
}

void AdsManager::InterstitialAdClickedEvent() { Log("I got InterstitialAdClickedEvent"); }

void AdsManager::InterstitialAdOpenedEvent() {
  Log("I got InterstitialAdOpenedEvent");
  UpdateSpinner(false);
}

void AdsManager::InterstitialAdClosedEvent() {
  Log("I got InterstitialAdClosedEvent");
  // Finds the slot empty when the show event has already settled the request; otherwise the
  // request is settled here.
  ResolveInterstitial(AdResults::Success);
  // Gets the next ad ready, since the one just closed is used up and the request path loads none.
  LoadInterstitial();
}

}  // namespace emberfrost
