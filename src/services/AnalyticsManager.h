#pragma once
// AnalyticsManager: the one place through which the game reports what the player does. Every report
// goes to the analytics SDK (progression and design events) and to the user-acquisition SDK (named
// events with three text dimensions). The component initialises the analytics SDK and starts its
// session when it is created, and is its engine's service while it lives (GetService<AnalyticsManager>()).
// The reports are static and name the engine they are made in, so callers need no reference to the facade.
//
// A report made while the engine has no live, initialised facade logs "Ostrel Analytics not Initialized."
// as an error and is forwarded all the same; without an analytics SDK to initialise, the facade never is.
//
// AnalyticsReporter is the match controller's view of the facade (IAnalytics): a component beside it
// that forwards to the static reports.
#include "core/NumberFormat.h"
#include "match/IAnalytics.h"
#include "platform/runtime/Component.h"

#include <string>
#include <vector>

namespace emberfrost::Ostrel::Tracking {

class AnalyticsManager : public platform::Component {
 public:
  enum class ProgressEvent { Unknown = 0, Start = 1, Fail = 2, Complete = 3 };

  static constexpr const char* _notInitializedError = "Ostrel Analytics not Initialized.";

  // True when `engine` has a live facade that has initialised the analytics SDK.
  static bool IsInitialized(const platform::Engine& engine);

  static void TrackLevelStart(const platform::Engine& engine, int level, const std::string& param1,
                              const std::string& param2);
  static void TrackLevelFail(const platform::Engine& engine, int level, const std::string& param1,
                             const std::string& param2);
  static void TrackLevelComplete(const platform::Engine& engine, int level, const std::string& param1,
                                 const std::string& param2);
  static void TrackProgress(const platform::Engine& engine, ProgressEvent progressEvent, int level,
                            const std::string& param1, const std::string& param2);
  static void TrackRewardedClick(const platform::Engine& engine, const std::string& reason);
  static void TrackOpenShop(const platform::Engine& engine);
  static void TrackShowShop(const platform::Engine& engine);
  static void TrackEvent(const platform::Engine& engine, const std::string& eventName,
                         const std::vector<std::string>& parameters);
  static void TrackEvent(const platform::Engine& engine, const std::string& eventName, float eventValue,
                         const std::vector<std::string>& parameters);

  // How the valued report writes its value for the user-acquisition SDK: the device's culture.
  NumberCulture culture = NumberCulture::Current();

  // The engine does not call OnDestroy when it is torn down: the facade leaves its engine here as well.
  ~AnalyticsManager() override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void Check(const platform::Engine& engine);

  bool _intitialized = false;
};

using ProgressEvent = AnalyticsManager::ProgressEvent;

}  // namespace emberfrost::Ostrel::Tracking

namespace emberfrost {

class AnalyticsReporter : public platform::Component, public IAnalytics {
 public:
  void TrackLevelStart(int level, const std::string& param1, const std::string& param2) override;
  void TrackLevelComplete(int level, const std::string& param1, const std::string& param2) override;
  void TrackLevelFail(int level, const std::string& param1, const std::string& param2) override;
};

}  // namespace emberfrost
