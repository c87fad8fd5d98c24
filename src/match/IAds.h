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
  // A request calls `callback` at most once, on the main thread, possibly before the request returns.
  // It may never be called: a new request of the same kind replaces a pending callback without calling
  // it, a load of the gameplay scene drops pending callbacks, and a request that timed out after another
  // request's advertisement was shown stays pending until an event of its own kind resolves it.
  virtual void ShowRewarded(const std::string& placement, AdDelegate callback) = 0;
  virtual void ShowInterstitial(AdDelegate callback) = 0;
  // The screen controller of the current level (owner of the waiting indicator).
  virtual void SetUIController(IScreens* uiController) = 0;
};

}  // namespace emberfrost
