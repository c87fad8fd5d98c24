#include "services/AnalyticsManager.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "platform/sdk/IAnalyticsSdk.h"
#include "platform/sdk/IUserAcquisition.h"

#include <fmt/format.h>

namespace emberfrost::Ostrel::Tracking {

namespace {

// One progress step in the terms of both receivers: the status for the analytics SDK and the word
// that becomes the first dimension of the user-acquisition event.
struct ProgressMapping {
  platform::ProgressionStatus status;
  const char* dimension;
};

// Note the SDK's own numbering: complete and fail are the other way round from ProgressEvent.
ProgressMapping Map(ProgressEvent progressEvent) {
  // Each value is mapped by name because the numbers differ: a plain cast would report a failed
  // level as completed.
  switch (progressEvent) {
    case ProgressEvent::Start: return {platform::ProgressionStatus::Start, "start"};
    case ProgressEvent::Fail: return {platform::ProgressionStatus::Fail, "fail"};
    case ProgressEvent::Complete: return {platform::ProgressionStatus::Complete, "complete"};
    case ProgressEvent::Unknown: break;
  }
  // Unknown, or a number outside the enum, ends here. The report is still sent, with an undefined
  // status and an empty first dimension.
  return {platform::ProgressionStatus::Undefined, ""};
}

// Joins with colons, so "Shop" with {"Open"} becomes "Shop:Open". With no parameters the event
// name stands alone.
std::string JoinName(const std::string& eventName, const std::vector<std::string>& parameters) {
  std::string name = eventName;
  for (const std::string& parameter : parameters) name += ":" + parameter;
  return name;
}

// Unused dimensions are passed as empty strings. Without an installed SDK the event is dropped
// silently.
void Publish(const std::string& name, const std::string& d1, const std::string& d2, const std::string& d3) {
  if (auto* ua = platform::IUserAcquisition::Installed()) ua->PublishEvent(name, d1, d2, d3);
}

}  // namespace

void AnalyticsManager::Awake() {
  if (auto* sdk = platform::IAnalyticsSdk::Installed()) {
    sdk->Initialize();
    sdk->StartSession();
    _intitialized = true;
  } else {
    platform::LogWarn("analytics: there is no analytics SDK; reports reach only the user-acquisition SDK");
  }
  GetEngine().AddServiceAs<AnalyticsManager>(*this);
}

AnalyticsManager::~AnalyticsManager() { GetEngine().RemoveService<AnalyticsManager>(*this); }

void AnalyticsManager::OnDestroy() { GetEngine().RemoveService<AnalyticsManager>(*this); }

bool AnalyticsManager::IsInitialized(const platform::Engine& engine) {
  const AnalyticsManager* facade = engine.GetService<AnalyticsManager>();
  return facade != nullptr && !facade->IsDestroyed() && facade->_intitialized;
}

void AnalyticsManager::Check(const platform::Engine& engine) {
  if (!IsInitialized(engine)) platform::LogError(_notInitializedError);
}

void AnalyticsManager::TrackLevelStart(const platform::Engine& engine, int level, const std::string& param1,
                                       const std::string& param2) {
  TrackProgress(engine, ProgressEvent::Start, level, param1, param2);
}

void AnalyticsManager::TrackLevelFail(const platform::Engine& engine, int level, const std::string& param1,
                                      const std::string& param2) {
  TrackProgress(engine, ProgressEvent::Fail, level, param1, param2);
}

void AnalyticsManager::TrackLevelComplete(const platform::Engine& engine, int level, const std::string& param1,
                                          const std::string& param2) {
  TrackProgress(engine, ProgressEvent::Complete, level, param1, param2);
}

void AnalyticsManager::TrackProgress(const platform::Engine& engine, ProgressEvent progressEvent, int level,
                                     const std::string& param1, const std::string& param2) {
  Check(engine);
  const ProgressMapping mapping = Map(progressEvent);
  const std::string progression = fmt::format("Level_{0}", level);
  auto* sdk = platform::IAnalyticsSdk::Installed();
  if (param1.empty()) {
    if (sdk) sdk->AddProgressionEvent(mapping.status, progression);
    Publish(progression, mapping.dimension, "", "");
  } else {
    if (sdk) sdk->AddProgressionEvent(mapping.status, progression, param1, param2);
    Publish(progression, mapping.dimension, param1, param2);
  }
}

void AnalyticsManager::TrackRewardedClick(const platform::Engine& engine, const std::string& reason) {
  TrackEvent(engine, "RewardedClick", {reason});
}

void AnalyticsManager::TrackOpenShop(const platform::Engine& engine) { TrackEvent(engine, "Shop", {"Open"}); }

void AnalyticsManager::TrackShowShop(const platform::Engine& engine) { TrackEvent(engine, "Shop", {"Show"}); }

void AnalyticsManager::TrackEvent(const platform::Engine& engine, const std::string& eventName,
                                  const std::vector<std::string>& parameters) {
  Check(engine);
  if (auto* sdk = platform::IAnalyticsSdk::Installed()) sdk->AddDesignEvent(JoinName(eventName, parameters));
  // The user-acquisition event is named after the first parameter; three or four parameters send none.
  if (parameters.size() == 1)
    Publish(parameters[0], "", "", "");
  else if (parameters.size() == 2)
    Publish(parameters[0], parameters[1], "", "");
}

void AnalyticsManager::TrackEvent(const platform::Engine& engine, const std::string& eventName, float eventValue,
                                  const std::vector<std::string>& parameters) {
  Check(engine);
  if (auto* sdk = platform::IAnalyticsSdk::Installed())
    sdk->AddDesignEvent(JoinName(eventName, parameters), eventValue);
  const AnalyticsManager* facade = engine.GetService<AnalyticsManager>();
  const std::string valueText = FormatShortest(eventValue, facade ? facade->culture : NumberCulture::Current());
  if (parameters.size() == 1)
    Publish(parameters[0], valueText, "", "");
  else if (parameters.size() == 2)
    Publish(parameters[0], parameters[1], valueText, "");
}

}  // namespace emberfrost::Ostrel::Tracking

namespace emberfrost {

using Ostrel::Tracking::AnalyticsManager;

void AnalyticsReporter::TrackLevelStart(int level, const std::string& param1, const std::string& param2) {
  AnalyticsManager::TrackLevelStart(GetEngine(), level, param1, param2);
}

void AnalyticsReporter::TrackLevelComplete(int level, const std::string& param1, const std::string& param2) {
  AnalyticsManager::TrackLevelComplete(GetEngine(), level, param1, param2);
}

void AnalyticsReporter::TrackLevelFail(int level, const std::string& param1, const std::string& param2) {
  AnalyticsManager::TrackLevelFail(GetEngine(), level, param1, param2);
}

}  // namespace emberfrost
