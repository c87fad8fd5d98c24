#pragma once
// What the match controller needs of the advertisement manager (AdsManager, long-lived).
#include <functional>
#include <string>

namespace emberfrost {

class IScreens;

// Outcome of an advertisement request; callers test only for Success.
enum class AdResults { Success = 0, Timeout = 1, Aborted = 2, Fail = 3 };
// Receives the outcome (AdsManager::AdDelegate).
using AdDelegate = std::function<void(AdResults)>;

class IAds {
 public:
  virtual ~IAds() = default;
  // Every request ends in exactly one call of `callback` (possibly at once), on the main thread.
  virtual void ShowRewarded(const std::string& placement, AdDelegate callback) = 0;
  virtual void ShowInterstitial(AdDelegate callback) = 0;
  // The screen controller of the current level (owner of the waiting indicator).
  virtual void SetUIController(IScreens* uiController) = 0;
};

}  // namespace emberfrost
