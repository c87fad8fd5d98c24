#pragma once
// The local stand-in of the user-acquisition SDK (IUserAcquisition), no network: initialisation with an
// API token, the tracking id, and named events with three text dimensions, each written to the event
// sink (sdk "user-acquisition"). The token itself is never written or logged, only whether one was
// given. Main thread only.
#include "platform/runtime/Component.h"
#include "platform/sdk/IUserAcquisition.h"

#include <string>
#include <string_view>

namespace platform {

class EventSink;

class UserAcquisition final : public IUserAcquisition {
 public:
  explicit UserAcquisition(EventSink& sink);

  void Initialize(std::string_view apiToken) override;
  bool IsInitialized() const override { return initialized_; }
  void SetTrackingId(std::string_view trackingId) override;
  const std::string& TrackingId() const override { return trackingId_; }
  void PublishEvent(std::string_view name, std::string_view dimension1, std::string_view dimension2,
                    std::string_view dimension3) override;

 private:
  EventSink& sink_;
  std::string trackingId_;
  bool initialized_ = false;
};

// The SDK's own start-up component, placed in the start-up content with its settings: when created it
// initialises the installed SDK with the API token and sets the install-attribution device id as the
// tracking id.
class UserAcquisitionStartup : public Component {
 public:
  std::string apiToken;  // content; may be empty

 protected:
  void Awake() override;
};

}  // namespace platform
