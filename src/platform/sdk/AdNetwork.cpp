#include "platform/sdk/AdNetwork.h"

#include "platform/runtime/Log.h"
#include "platform/sdk/AdOverlay.h"

#include <fmt/format.h>

#include <algorithm>

namespace platform {

namespace {

// Error codes of the stand-in, in the style of a mediation SDK's.
constexpr int kNotInitialized = 508;
constexpr int kNoFill = 509;
constexpr int kShowFailed = 520;
constexpr int kAlreadyShowing = 521;

const char* ViewerName(AdViewer viewer) {
  switch (viewer) {
    case AdViewer::WatchToEnd: return "watched to the end";
    case AdViewer::CloseEarly: return "closed early";
    case AdViewer::Player: break;
  }
  return "the player closes or skips";
}

}  // namespace

const char* AdUnitName(AdUnit unit) {
  switch (unit) {
    case AdUnit::RewardedVideo: return "rewarded video";
    case AdUnit::Interstitial: return "interstitial";
    case AdUnit::Offerwall: return "offerwall";
    case AdUnit::Banner: return "banner";
  }
  return "?";
}

// The generator is seeded once, here, and can read settings_ because that member is declared
// before mixed_. Setting mixedSeed later through Settings() turns mixed answers on but does not
// reseed.
AdNetwork::AdNetwork(Engine& engine, AdNetworkSettings settings)
    : engine_(engine), settings_(std::move(settings)), mixed_(settings_.mixedSeed.value_or(0)) {}

// Called once per show, after the checks for a running and a loaded ad, so a refused show uses up
// no draw.
AdNetwork::MixedAnswer AdNetwork::NextAnswer() {
  if (!settings_.mixedSeed) return settings_.showFails ? MixedAnswer::ShowFails : MixedAnswer::Watch;
  // The draw follows the enum's order: 0 is Watch, 1 is CloseEarly, 2 is ShowFails. Reordering
  // MixedAnswer would change what a given seed plays out.
  return static_cast<MixedAnswer>(std::uniform_int_distribution<int>(0, 2)(mixed_));
}

bool AdNetwork::HasUnit(AdUnit unit) const {
  return initialized_ && std::find(units_.begin(), units_.end(), unit) != units_.end();
}

void AdNetwork::Raise(std::function<void()> event) { pending_.push_back(std::move(event)); }

// ---------------------------------------------------------------------------------------------
// Start-up

void AdNetwork::Init(std::string_view appKey, const std::vector<AdUnit>& adUnits) {
  if (initialized_) {
    LogWarn("ads: initialised twice; the second call is ignored");
    return;
  }
  // Set before the HasUnit call below, which needs it to start the first rewarded load.
  initialized_ = true;
  units_ = adUnits;
  if (appKey.empty()) LogWarn("ads: initialised without an application key");
  std::string names;
  for (AdUnit unit : units_) names += (names.empty() ? "" : ", ") + std::string(AdUnitName(unit));
  LogDebug("ads: initialised with the ad units " + names);
  // Rewarded videos load by themselves from here on, while an interstitial waits for
  // LoadInterstitial.
  if (HasUnit(AdUnit::RewardedVideo)) RequestRewardedLoad();
  if (settings_.overlay && !overlay_) overlay_ = &AdOverlay::Create(engine_, *this);
}

void AdNetwork::ValidateIntegration() {
  std::string names;
  for (AdUnit unit : units_) names += (names.empty() ? "" : ", ") + std::string(AdUnitName(unit));
  LogDebug(fmt::format("ads: integration check: {}; ad units: {}", initialized_ ? "initialised" : "not initialised",
                       names.empty() ? "none" : names));
  LogDebug(
      fmt::format("ads: integration check: local stand-in, no network; fill {}, show failures {}, load {:.2f} s, "
                  "rewarded {:.1f} s, interstitial {:.1f} s, ads are {}",
                  settings_.fill ? "on" : "off", settings_.showFails ? "on" : "off", settings_.loadSeconds,
                  settings_.rewardedSeconds, settings_.interstitialSeconds, ViewerName(settings_.viewer)));
}

void AdNetwork::OnApplicationPause(bool paused) {
  paused_ = paused;
  LogDebug(paused ? "ads: paused" : "ads: resumed");
}

// ---------------------------------------------------------------------------------------------
// Interstitials and rewarded videos

void AdNetwork::LoadInterstitial() {
  ++interstitialLoads_;
  if (!HasUnit(AdUnit::Interstitial)) {
    Raise([this] { onInterstitialAdLoadFailed.Raise(AdError{kNotInitialized, "Interstitial unit not initialised"}); });
    return;
  }
  // A repeated call neither restarts the timer nor queues an event.
  if (interstitial_ != LoadState::None) return;  // loading or loaded already
  interstitial_ = LoadState::Loading;
  interstitialTimer_ = 0.0f;
}

bool AdNetwork::IsInterstitialReady() const { return interstitial_ == LoadState::Ready; }

void AdNetwork::ShowInterstitial() {
  ++showCalls_;
  if (shown_.active) {
    Raise([this] { onInterstitialAdShowFailed.Raise(AdError{kAlreadyShowing, "An ad is already showing"}); });
    return;
  }
  if (interstitial_ != LoadState::Ready) {
    Raise([this] { onInterstitialAdShowFailed.Raise(AdError{kNoFill, "No interstitial is loaded"}); });
    return;
  }
  interstitial_ = LoadState::None;  // a shown interstitial is used up; the next one must be loaded
  const MixedAnswer answer = NextAnswer();
  if (answer == MixedAnswer::ShowFails) {
    Raise([this] { onInterstitialAdShowFailed.Raise(AdError{kShowFailed, "Show failed (stand-in setting)"}); });
    return;
  }
  shown_ = Showing{
      true, false, 0.0f, std::max(settings_.interstitialSeconds, 0.01f), false, answer == MixedAnswer::CloseEarly};
  LogDebug("ads: showing an interstitial");
  Raise([this] { onInterstitialAdOpened.Raise(); });
  Raise([this] { onInterstitialAdShowSucceeded.Raise(); });
}

void AdNetwork::RequestRewardedLoad() {
  if (rewarded_ != LoadState::None) return;
  rewarded_ = LoadState::Loading;
  rewardedTimer_ = 0.0f;
}

bool AdNetwork::IsRewardedVideoAvailable() const { return rewarded_ == LoadState::Ready; }

void AdNetwork::ShowRewardedVideo() {
  ++showCalls_;
  if (shown_.active) {
    Raise([this] { onRewardedVideoAdShowFailed.Raise(AdError{kAlreadyShowing, "An ad is already showing"}); });
    return;
  }
  if (rewarded_ != LoadState::Ready) {
    Raise([this] { onRewardedVideoAdShowFailed.Raise(AdError{kNoFill, "No rewarded video is available"}); });
    return;
  }
  rewarded_ = LoadState::None;
  Raise([this] { onRewardedVideoAvailabilityChanged.Raise(false); });
  const MixedAnswer answer = NextAnswer();
  if (answer == MixedAnswer::ShowFails) {
    Raise([this] { onRewardedVideoAdShowFailed.Raise(AdError{kShowFailed, "Show failed (stand-in setting)"}); });
    RequestRewardedLoad();
    return;
  }
  shown_ =
      Showing{true, true, 0.0f, std::max(settings_.rewardedSeconds, 0.01f), false, answer == MixedAnswer::CloseEarly};
  LogDebug("ads: showing a rewarded video");
  Raise([this] { onRewardedVideoAdOpened.Raise(); });
  Raise([this] { onRewardedVideoAdStarted.Raise(); });
}

void AdNetwork::EndShown(bool early) {
  if (!shown_.active) return;
  const bool rewarded = shown_.rewarded;
  shown_ = Showing{};
  LogDebug(
      fmt::format("ads: the {} was closed{}", rewarded ? "rewarded video" : "interstitial", early ? " early" : ""));
  if (rewarded) {
    Raise([this] { onRewardedVideoAdClosed.Raise(); });
    if (HasUnit(AdUnit::RewardedVideo)) RequestRewardedLoad();
  } else {
    Raise([this] { onInterstitialAdClosed.Raise(); });
  }
}

// ---------------------------------------------------------------------------------------------
// Banner

void AdNetwork::LoadBanner(std::string_view size, BannerPosition position) {
  if (!HasUnit(AdUnit::Banner)) {
    LogWarn("ads: a banner load without the banner unit; nothing is shown");
    return;
  }
  bannerSize_ = std::string(size);
  bannerPosition_ = position;
  banner_ = BannerState::Loading;
  bannerTimer_ = 0.0f;
}

void AdNetwork::HideBanner() {
  // Hiding during a load also stops it, since Advance times a banner only in Loading. It takes
  // another LoadBanner to show one.
  if (banner_ == BannerState::Shown || banner_ == BannerState::Loading) banner_ = BannerState::Hidden;
}

void AdNetwork::DestroyBanner() { banner_ = BannerState::None; }

// ---------------------------------------------------------------------------------------------
// The overlay

AdOverlayState AdNetwork::Overlay() const {
  AdOverlayState state;
  state.bannerVisible = banner_ == BannerState::Shown;
  if (!shown_.active) return state;
  state.showing = true;
  state.rewarded = shown_.rewarded;
  state.secondsLeft = std::max(0.0f, shown_.length - shown_.elapsed);
  state.canClose = shown_.ended;
  // With the default settings an interstitial at 2.5 s has 0.5 s left and can be skipped; at 3 s
  // it has ended, so canSkip turns false and canClose true. A rewarded video can be skipped from
  // its first moment.
  state.canSkip = !shown_.ended && (shown_.rewarded || shown_.elapsed >= settings_.skipAfterSeconds);
  return state;
}

void AdNetwork::Close() {
  // Ignored while the countdown runs. The reward was queued when the countdown ended, so closing
  // adds only the closed event.
  if (shown_.active && shown_.ended) EndShown(false);
}

void AdNetwork::Skip() {
  if (Overlay().canSkip) EndShown(true);
}

void AdNetwork::Click() {
  if (!shown_.active) return;
  if (shown_.rewarded)
    Raise([this] { onRewardedVideoAdClicked.Raise(settings_.placement); });
  else
    Raise([this] { onInterstitialAdClicked.Raise(); });
}

// ---------------------------------------------------------------------------------------------
// The frame

void AdNetwork::Advance(float seconds) {
  if (interstitial_ == LoadState::Loading && (settings_.fill || settings_.reportNoFill)) {
    interstitialTimer_ += seconds;
    if (interstitialTimer_ >= settings_.loadSeconds) {
      if (settings_.fill) {
        interstitial_ = LoadState::Ready;
        Raise([this] { onInterstitialAdReady.Raise(); });
      } else {
        interstitial_ = LoadState::None;
        Raise([this] { onInterstitialAdLoadFailed.Raise(AdError{kNoFill, "No fill"}); });
      }
    }
  }
  if (rewarded_ == LoadState::Loading && settings_.fill) {
    rewardedTimer_ += seconds;
    if (rewardedTimer_ >= settings_.loadSeconds) {
      rewarded_ = LoadState::Ready;
      Raise([this] { onRewardedVideoAvailabilityChanged.Raise(true); });
    }
  }
  if (banner_ == BannerState::Loading) {
    bannerTimer_ += seconds;
    if (bannerTimer_ >= settings_.loadSeconds) {
      banner_ = settings_.fill ? BannerState::Shown : BannerState::None;
      LogDebug(settings_.fill ? "ads: banner shown at the " +
                                    std::string(bannerPosition_ == BannerPosition::Bottom ? "bottom" : "top")
                              : std::string("ads: no banner to show (no fill)"));
    }
  }
  if (shown_.active && !shown_.ended) {
    shown_.elapsed += seconds;
    const bool closeEarly = shown_.closeEarly || (!settings_.mixedSeed && settings_.viewer == AdViewer::CloseEarly);
    if (closeEarly && shown_.elapsed >= settings_.earlyCloseSeconds && shown_.elapsed < shown_.length) {
      EndShown(true);
    } else if (shown_.elapsed >= shown_.length) {
      shown_.ended = true;
      if (shown_.rewarded) {
        Raise([this] { onRewardedVideoAdRewarded.Raise(settings_.placement); });
        Raise([this] { onRewardedVideoAdEnded.Raise(); });
      }
      if (settings_.viewer != AdViewer::Player || settings_.mixedSeed) EndShown(false);
    }
  }
}

void AdNetwork::RaiseDue() {
  // Events queued by the handlers of these are raised in the next frame.
  std::deque<std::function<void()>> due;
  // Swapping also keeps the loop valid: a handler that leads to Raise appends to pending_, not to
  // the deque being walked.
  due.swap(pending_);
  for (auto& event : due) event();
}

// Runs after RaiseDue in both frame functions, so an ad shown by a handler is held in the same
// frame, and the pause of a closed ad ends only after its closed event was heard.
void AdNetwork::HoldPauseWhileShown() {
  if (engine_.IsPauseHeld(PauseHold::FullScreenAd) != shown_.active)
    engine_.SetPauseHold(PauseHold::FullScreenAd, shown_.active);
}

void AdNetwork::OnFrameUpdate(float /*deltaTime*/) {
  // Uses the unscaled step, so a changed time scale does not stretch an ad. While paused_ is set
  // only the timers stop; queued events are still raised.
  if (!paused_) Advance(engine_.GetTime().unscaledDeltaTime);
  RaiseDue();
  // The ad takes the screen from here: the rest of this frame runs, the next ones are paused.
  HoldPauseWhileShown();
}

void AdNetwork::OnPausedFrame(float realDeltaTime) {
  // Only the network's own pause lets its ad go on; with the window in the background it waits too.
  if (!engine_.IsPausedOnlyBy(PauseHold::FullScreenAd)) return;
  Advance(realDeltaTime);
  RaiseDue();
  if (overlay_) overlay_->Refresh();
  HoldPauseWhileShown();
}

}  // namespace platform
