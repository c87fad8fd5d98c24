#pragma once
// The user-acquisition SDK (local stand-in, no network): initialisation with an API token, the tracking
// id, and named events with three text dimensions, each written to the event sink (sdk
// "user-acquisition"). The token itself is never written or logged, only whether one was given.
//
// Reached process-wide like the outside SDK: Installed() is the instance that exists. Main thread only.
#include "platform/runtime/Component.h"

#include <string>
#include <string_view>

namespace platform {

class EventSink;

class UserAcquisition {
 public:
  explicit UserAcquisition(EventSink& sink);
  ~UserAcquisition();
  UserAcquisition(const UserAcquisition&) = delete;
  UserAcquisition& operator=(const UserAcquisition&) = delete;

  static UserAcquisition* Installed();

  void Initialize(std::string_view apiToken);
  bool IsInitialized() const { return initialized_; }
  void SetTrackingId(std::string_view trackingId);
  const std::string& TrackingId() const { return trackingId_; }
  void PublishEvent(std::string_view name, std::string_view dimension1, std::string_view dimension2,
                    std::string_view dimension3);

 private:
  EventSink& sink_;
  std::string trackingId_;
  bool initialized_ = false;
};

// The SDK's own start-up component, placed in the start-up content with its settings: when created it
// initialises the SDK with the API token and sets the install-attribution device id as the tracking id.
class UserAcquisitionStartup : public Component {
 public:
  std::string apiToken;  // content; may be empty

 protected:
  void Awake() override;
};

}  // namespace platform
