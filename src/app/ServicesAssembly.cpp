#include "app/ServicesAssembly.h"

#include "emberfrost/BuildSettings.h"
#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/sdk/UserAcquisition.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/AttributionStartup.h"

namespace emberfrost::app {

namespace {

constexpr const char* kStartupSceneFile = "scenes/startup.json";

void ReadAdsManagerFields(const platform::JsonCursor& fields, AdsManager& ads) {
  fields.ExpectOnly(
      {"_timeoutSecondsRewardedVideo", "_timeoutSecondsInterstitial", "_timeSecondsInEditor", "_coolDown"});
  // A time-out below zero counts as zero where it is used (one availability check, then the result).
  auto seconds = [&fields](std::string_view key, float fallback) {
    const std::optional<platform::JsonCursor> field = fields.Find(key);
    return field ? field->As<float>() : fallback;
  };
  ads._timeoutSecondsRewardedVideo = seconds("_timeoutSecondsRewardedVideo", ads._timeoutSecondsRewardedVideo);
  ads._timeoutSecondsInterstitial = seconds("_timeoutSecondsInterstitial", ads._timeoutSecondsInterstitial);
  ads._timeSecondsInEditor = seconds("_timeSecondsInEditor", ads._timeSecondsInEditor);
  if (const std::optional<platform::JsonCursor> coolDown = fields.Find("_coolDown"))
    ads._coolDown = coolDown->As<double>(platform::NonNegative);
}

}  // namespace

void AddServiceComponents(platform::GameObject& keptObject) {
  platform::Engine& engine = keptObject.GetEngine();
  // Order matters: the facade starts the analytics session before anything reports, and the
  // user-acquisition start-up reads the attribution device id before the attribution start-up's first frame.
  keptObject.AddComponent<Ostrel::Tracking::AnalyticsManager>();
  keptObject.AddComponent<AnalyticsReporter>();
  keptObject.AddComponent<platform::UserAcquisitionStartup>().apiToken = build::kUserAcquisitionApiToken;
  keptObject.AddComponent<AttributionStartup>();
  auto& ads = keptObject.AddComponent<AdsManager>();

  platform::Content* content = engine.GetService<platform::Content>();
  if (content && content->Exists(kStartupSceneFile)) {
    const platform::JsonCursor scene = content->Load(kStartupSceneFile);
    scene.ExpectOnly({"AdsManager"});
    if (const std::optional<platform::JsonCursor> fields = scene.Find("AdsManager")) ReadAdsManagerFields(*fields, ads);
  }
}

}  // namespace emberfrost::app
