#pragma once
// The ad-mediation SDK as the game sees it: initialisation with an application key and ad units, the
// integration check, interstitials (load, ready, show), rewarded videos (availability, show), a banner
// (load at a position, hide, destroy), the pause notification and the fifteen events.
//
// The implementation is chosen once at start-up and installed as the engine's IAdMediation service
// (the local stand-in is AdNetwork). An adapter of a real SDK forwards the operations and must keep
// these promises:
//   - every event is raised on the main thread, never inside the call that caused it (a show call
//     returns before "opened" is heard): an SDK that calls back on its own threads posts to the engine's
//     main-thread queue;
//   - a rewarded video that paid raises "rewarded" before "ended" and "closed" (the game resolves a
//     request on the first of them);
//   - the application key is never logged.
#include "platform/runtime/Event.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class AdUnit { RewardedVideo, Interstitial, Offerwall, Banner };
enum class BannerPosition { Top, Bottom };
const char* AdUnitName(AdUnit unit);

// A rewarded placement as the SDK reports it.
struct AdPlacement {
  std::string rewardName = "Reward";
  int rewardAmount = 1;
};
// An error as the SDK reports it.
struct AdError {
  int code = 0;
  std::string description;
};

class IAdMediation {
 public:
  virtual ~IAdMediation() = default;

  // SDK operations
  virtual void Init(std::string_view appKey, const std::vector<AdUnit>& adUnits) = 0;
  virtual void ValidateIntegration() = 0;  // logs what is configured (never the key)
  virtual void LoadInterstitial() = 0;
  virtual bool IsInterstitialReady() const = 0;
  virtual void ShowInterstitial() = 0;
  virtual bool IsRewardedVideoAvailable() const = 0;
  virtual void ShowRewardedVideo() = 0;
  virtual void LoadBanner(std::string_view size, BannerPosition position) = 0;
  virtual void HideBanner() = 0;
  virtual void DestroyBanner() = 0;
  virtual void OnApplicationPause(bool paused) = 0;

  // The fifteen events
  Event<> onRewardedVideoAdOpened;
  Event<> onRewardedVideoAdClosed;
  Event<bool> onRewardedVideoAvailabilityChanged;
  Event<> onRewardedVideoAdStarted;
  Event<> onRewardedVideoAdEnded;
  Event<AdPlacement> onRewardedVideoAdRewarded;
  Event<AdError> onRewardedVideoAdShowFailed;
  Event<AdPlacement> onRewardedVideoAdClicked;
  Event<> onInterstitialAdReady;
  Event<AdError> onInterstitialAdLoadFailed;
  Event<> onInterstitialAdShowSucceeded;
  Event<AdError> onInterstitialAdShowFailed;
  Event<> onInterstitialAdClicked;
  Event<> onInterstitialAdOpened;
  Event<> onInterstitialAdClosed;
};

}  // namespace platform
