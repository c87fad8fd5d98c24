#include "services/AnalyticsManager.h"

#include "platform/runtime/Log.h"
#include "platform/sdk/IAnalyticsSdk.h"
#include "platform/sdk/IUserAcquisition.h"

#include <fmt/format.h>

namespace emberfrost::Ostrel::Tracking {

AnalyticsManager* AnalyticsManager::Instance = nullptr;

namespace {

struct ProgressMapping {
  platform::ProgressionStatus status;
  const char* dimension;
};

// Note the SDK's own numbering: complete and fail are the other way round from ProgressEvent.
ProgressMapping Map(ProgressEvent progressEvent) {
  switch (progressEvent) {
    case ProgressEvent::Start: return {platform::ProgressionStatus::Start, "start"};
    case ProgressEvent::Fail: return {platform::ProgressionStatus::Fail, "fail"};
    case ProgressEvent::Complete: return {platform::ProgressionStatus::Complete, "complete"};
    case ProgressEvent::Unknown: break;
  }
  return {platform::ProgressionStatus::Undefined, ""};
}

std::string JoinName(const std::string& eventName, const std::vector<std::string>& parameters) {
  std::string name = eventName;
  for (const std::string& parameter : parameters) name += ":" + parameter;
  return name;
}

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
  Instance = this;
}

AnalyticsManager::~AnalyticsManager() {
  if (Instance == this) Instance = nullptr;
}

void AnalyticsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

bool AnalyticsManager::IsInitialized() {
  return Instance != nullptr && !Instance->IsDestroyed() && Instance->_intitialized;
}

void AnalyticsManager::Check() {
  if (!IsInitialized()) platform::LogError(_notInitializedError);
}

void AnalyticsManager::TrackLevelStart(int level, const std::string& param1, const std::string& param2) {
  TrackProgress(ProgressEvent::Start, level, param1, param2);
}

void AnalyticsManager::TrackLevelFail(int level, const std::string& param1, const std::string& param2) {
  TrackProgress(ProgressEvent::Fail, level, param1, param2);
}

void AnalyticsManager::TrackLevelComplete(int level, const std::string& param1, const std::string& param2) {
  TrackProgress(ProgressEvent::Complete, level, param1, param2);
}

void AnalyticsManager::TrackProgress(ProgressEvent progressEvent, int level, const std::string& param1,
                                     const std::string& param2) {
  Check();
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

void AnalyticsManager::TrackRewardedClick(const std::string& reason) { TrackEvent("RewardedClick", {reason}); }

void AnalyticsManager::TrackOpenShop() { TrackEvent("Shop", {"Open"}); }

void AnalyticsManager::TrackShowShop() { TrackEvent("Shop", {"Show"}); }

void AnalyticsManager::TrackEvent(const std::string& eventName, const std::vector<std::string>& parameters) {
  Check();
  if (auto* sdk = platform::IAnalyticsSdk::Installed()) sdk->AddDesignEvent(JoinName(eventName, parameters));
  // The user-acquisition event is named after the first parameter; three or four parameters send none.
  if (parameters.size() == 1)
    Publish(parameters[0], "", "", "");
  else if (parameters.size() == 2)
    Publish(parameters[0], parameters[1], "", "");
}

void AnalyticsManager::TrackEvent(const std::string& eventName, float eventValue,
                                  const std::vector<std::string>& parameters) {
  Check();
  if (auto* sdk = platform::IAnalyticsSdk::Installed())
    sdk->AddDesignEvent(JoinName(eventName, parameters), eventValue);
  const std::string valueText = FormatShortest(eventValue, Instance ? Instance->culture : NumberCulture::Current());
  if (parameters.size() == 1)
    Publish(parameters[0], valueText, "", "");
  else if (parameters.size() == 2)
    Publish(parameters[0], parameters[1], valueText, "");
}

}  // namespace emberfrost::Ostrel::Tracking

namespace emberfrost {

using Ostrel::Tracking::AnalyticsManager;

void AnalyticsReporter::TrackLevelStart(int level, const std::string& param1, const std::string& param2) {
  AnalyticsManager::TrackLevelStart(level, param1, param2);
}

void AnalyticsReporter::TrackLevelComplete(int level, const std::string& param1, const std::string& param2) {
  AnalyticsManager::TrackLevelComplete(level, param1, param2);
}

void AnalyticsReporter::TrackLevelFail(int level, const std::string& param1, const std::string& param2) {
  AnalyticsManager::TrackLevelFail(level, param1, param2);
}

}  // namespace emberfrost
