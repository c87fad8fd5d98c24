#pragma once
// The user-acquisition SDK as the game sees it: initialisation with an API token, the tracking id, and
// named events with three text dimensions.
//
// Reached process-wide like the outside SDK: Installed() is the implementation chosen at start-up (the
// most recently constructed one; none once it is destroyed). The local stand-in is UserAcquisition. An
// adapter of a real SDK never writes or logs the token.
#include <string>
#include <string_view>

namespace platform {

class IUserAcquisition {
 public:
  IUserAcquisition();
  virtual ~IUserAcquisition();
  IUserAcquisition(const IUserAcquisition&) = delete;
  IUserAcquisition& operator=(const IUserAcquisition&) = delete;

  static IUserAcquisition* Installed();

  virtual void Initialize(std::string_view apiToken) = 0;
  virtual bool IsInitialized() const = 0;
  virtual void SetTrackingId(std::string_view trackingId) = 0;
  virtual const std::string& TrackingId() const = 0;
  virtual void PublishEvent(std::string_view name, std::string_view dimension1, std::string_view dimension2,
                            std::string_view dimension3) = 0;
};

}  // namespace platform
