#pragma once
// The local stand-in of the ad-mediation SDK (IAdMediation), no network.
//
// Every event is raised on the main thread, in the engine's frame (systems' frame update, after the
// routines), never inside the call that caused it: a show call returns before "opened" is heard.
// Fill, load latency, failures, the ads' lengths and who ends a shown ad are settings, so every path
// of a caller can be exercised. Time is real time (the unscaled frame step); nothing advances while
// the application is paused.
//
// A shown ad is a full-screen overlay ("Advertisement" with a countdown) that the window draws from
// Overlay() and operates through Close(), Skip() and Click(); the banner is a strip at the bottom.
//   rewarded, watched:      opened, started, (countdown) rewarded, ended, closed
//   rewarded, closed early: opened, started, closed
//   interstitial:           opened, show succeeded, (countdown or skip) closed
// The application key is never logged.
#include "platform/runtime/Engine.h"
#include "platform/runtime/Event.h"
#include "platform/sdk/IAdMediation.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AdOverlay;

// Who ends a shown ad.
enum class AdViewer {
  Player,      // the player closes or skips it (the window's overlay)
  WatchToEnd,  // watched to its end, then closed
  CloseEarly,  // closed before its end (a rewarded video earns nothing)
};

struct AdNetworkSettings {
  bool fill = true;                  // ads are there to load; without fill nothing is ever available
  bool reportNoFill = true;          // an interstitial load without fill answers load failed (else never answers)
  bool showFails = false;            // every show answers show failed
  float loadSeconds = 0.5f;          // [s] >= 0, from a load request to ready (interstitial, rewarded, banner)
  float rewardedSeconds = 5.0f;      // [s] > 0, length of a rewarded video
  float interstitialSeconds = 3.0f;  // [s] > 0, length of an interstitial
  float skipAfterSeconds = 2.0f;     // [s] >= 0, an interstitial can be skipped after this
  float earlyCloseSeconds = 1.0f;    // [s] >= 0, when CloseEarly closes a shown ad
  AdViewer viewer = AdViewer::Player;
  AdPlacement placement;  // reported with the rewarded and clicked events
  bool overlay = false;   // Init puts up the on-screen overlay (AdOverlay) for the window
  // Mixed answers (soak runs): each ad shown is, at random from this seed, watched to its end, closed
  // early or a failed show, whatever `viewer` and `showFails` say. The draws have their own sequence,
  // so the game's random numbers are the same as with any other setting.
  std::optional<uint64_t> mixedSeed;
};

// What the window draws.
struct AdOverlayState {
  bool showing = false;      // a full-screen ad is up
  bool rewarded = false;     // ... and it is a rewarded video (else an interstitial)
  float secondsLeft = 0.0f;  // [s] of the countdown
  bool canSkip = false;      // Skip() ends it now (a rewarded video then earns nothing)
  bool canClose = false;     // the countdown is over: Close() ends it
  bool bannerVisible = false;
};

class AdNetwork : public EngineSystem, public IAdMediation {
 public:
  explicit AdNetwork(Engine& engine, AdNetworkSettings settings = {});

  AdNetworkSettings& Settings() { return settings_; }
  const AdNetworkSettings& Settings() const { return settings_; }

  // SDK operations (IAdMediation)
  void Init(std::string_view appKey, const std::vector<AdUnit>& adUnits) override;
  void ValidateIntegration() override;  // logs what is configured (never the key)
  void LoadInterstitial() override;
  bool IsInterstitialReady() const override;
  void ShowInterstitial() override;
  bool IsRewardedVideoAvailable() const override;
  void ShowRewardedVideo() override;
  void LoadBanner(std::string_view size, BannerPosition position) override;
  void HideBanner() override;
  void DestroyBanner() override;
  void OnApplicationPause(bool paused) override;

  // The overlay, for the window: its state, and the player's buttons (heard in the next frame).
  AdOverlayState Overlay() const;
  void Close();
  void Skip();
  void Click();

  // Facts for tests and tools.
  bool IsInitialized() const { return initialized_; }
  bool IsPaused() const { return paused_; }
  int InterstitialLoadRequests() const { return interstitialLoads_; }
  int ShowCalls() const { return showCalls_; }
  AdOverlay* OverlayWidgets() const { return overlay_; }
  bool BannerLoaded() const { return banner_ == BannerState::Shown || banner_ == BannerState::Hidden; }
  BannerPosition BannerPlacement() const { return bannerPosition_; }
  const std::string& BannerSize() const { return bannerSize_; }

  void OnFrameUpdate(float deltaTime) override;
  void OnPausedFrame(float realDeltaTime) override;

 private:
  enum class LoadState { None, Loading, Ready };
  enum class BannerState { None, Loading, Shown, Hidden };
  struct Showing {
    bool active = false;
    bool rewarded = false;
    float elapsed = 0.0f;
    float length = 0.0f;
    bool ended = false;       // the countdown ran out (a rewarded video has paid)
    bool closeEarly = false;  // a mixed answer: closed before its end
  };
  enum class MixedAnswer { Watch, CloseEarly, ShowFails };
  // The answer of the next show: the settings', or a draw with mixed answers.
  MixedAnswer NextAnswer();

  bool HasUnit(AdUnit unit) const;
  void Raise(std::function<void()> event);  // in the next frame update
  void EndShown(bool early);
  void Advance(float seconds);
  void RequestRewardedLoad();
  void RaiseDue();
  void HoldPauseWhileShown();

  Engine& engine_;
  AdNetworkSettings settings_;
  std::mt19937_64 mixed_;
  std::vector<AdUnit> units_;
  bool initialized_ = false;
  bool paused_ = false;

  LoadState interstitial_ = LoadState::None;
  float interstitialTimer_ = 0.0f;
  LoadState rewarded_ = LoadState::None;
  float rewardedTimer_ = 0.0f;
  BannerState banner_ = BannerState::None;
  float bannerTimer_ = 0.0f;
  BannerPosition bannerPosition_ = BannerPosition::Bottom;
  std::string bannerSize_;
  Showing shown_;
  AdOverlay* overlay_ = nullptr;

  std::deque<std::function<void()>> pending_;
  int interstitialLoads_ = 0;
  int showCalls_ = 0;
};

}  // namespace platform
