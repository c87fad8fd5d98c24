/*
 * Records user-acquisition calls as rows of the event sink and as debug log lines. A start-up
 * component initialises the installed SDK and then gives it the install-attribution device id for
 * tracking. The sink is held by reference and must outlive the object.
 */
#include "platform/sdk/UserAcquisition.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "platform/sdk/EventSink.h"
#include "platform/sdk/IInstallAttribution.h"

#include <fmt/format.h>

namespace platform {

namespace {
constexpr const char* kSdk = "user-acquisition";
}  // namespace

UserAcquisition::UserAcquisition(EventSink& sink) : sink_(sink) {}

void UserAcquisition::Initialize(std::string_view apiToken) {
  initialized_ = true;
  // The row tells only whether a token was given, as in {"apiTokenSet":true}.
  sink_.Write(kSdk, "initialize", {{"apiTokenSet", !apiToken.empty()}});
  if (apiToken.empty())
    LogDebug("user acquisition: initialised without an API token (events are kept locally)");
  else
    LogDebug("user acquisition: initialised with an API token");
}

void UserAcquisition::SetTrackingId(std::string_view trackingId) {
  trackingId_ = std::string(trackingId);
  sink_.Write(kSdk, "tracking_id", {{"trackingId", trackingId_}});
  LogDebug("user acquisition: tracking id " + trackingId_);
}

void UserAcquisition::PublishEvent(std::string_view name, std::string_view dimension1, std::string_view dimension2,
                                   std::string_view dimension3) {
  if (!initialized_) LogWarn("user acquisition: an event before the SDK was initialised (recorded all the same)");
  // The views are copied because an EventValue holds a std::string; an empty dimension is still
  // stored, as an empty text.
  sink_.Write(kSdk, "event",
              {{"name", std::string(name)},
               {"dimension1", std::string(dimension1)},
               {"dimension2", std::string(dimension2)},
               {"dimension3", std::string(dimension3)}});
  LogDebug(fmt::format("user acquisition: event {} [{}] [{}] [{}]", name, dimension1, dimension2, dimension3));
}

void UserAcquisitionStartup::Awake() {
  IUserAcquisition* sdk = IUserAcquisition::Installed();
  if (!sdk) {
    LogWarn("user acquisition: no SDK is installed; its start-up does nothing");
    return;
  }
  // Comes first, so with UserAcquisition installed the initialize row precedes the tracking_id
  // row.
  sdk->Initialize(apiToken);
  // InstallAttribution gives its id without Init or Start, so only the service itself has to be
  // there by now.
  if (IInstallAttribution* attribution = GetEngine().GetService<IInstallAttribution>())
    sdk->SetTrackingId(attribution->GetDeviceId());
  else
    LogWarn("user acquisition: no install-attribution SDK, so no device id to track by");
}

}  // namespace platform
