#pragma once
// AttributionStartup: starts the install-attribution SDK with the developer key (a build setting) on
// its first frame and receives its conversion callbacks. Each callback writes its name and the received
// text to the SDK's debug log; the two success callbacks also turn the text into a key-value map, which
// nothing else uses. No game flow waits for any of them.
#include "platform/runtime/Component.h"
#include "platform/sdk/IInstallAttribution.h"

#include <map>
#include <string>

namespace emberfrost {

class AttributionStartup : public platform::Component, public platform::ConversionListener {
 public:
  void OnConversionDataSuccess(const std::string& conversionData) override;
  void OnConversionDataFail(const std::string& error) override;
  void OnAppOpenAttribution(const std::string& attributionData) override;
  void OnAppOpenAttributionFailure(const std::string& error) override;

 protected:
  void Start() override;

 private:
  platform::IInstallAttribution* Sdk() const;
};

}  // namespace emberfrost
