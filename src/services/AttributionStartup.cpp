/*
 * Starts the attribution SDK with this component as its listener, then handles the four callbacks
 * that the SDK makes on it. The SDK is looked up in the engine for each use instead of being
 * stored, so a callback that finds no service does nothing.
 */
#include "services/AttributionStartup.h"

#include "emberfrost/BuildSettings.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

namespace emberfrost {

// Null when the engine has no such service, so every caller tests the result first.
platform::IInstallAttribution* AttributionStartup::Sdk() const {
  return GetEngine().GetService<platform::IInstallAttribution>();
}

void AttributionStartup::Start() {
  platform::IInstallAttribution* sdk = Sdk();
  if (!sdk) {
    platform::LogWarn("attribution: there is no install-attribution SDK; nothing is started");
    return;
  }
  // The application id is not used on this platform.
  sdk->Init(build::kAttributionDevKey, "", this, LifeToken());
  // Comes after Init, which hands over the key and the listener that the started SDK reports to.
  sdk->Start();
}

void AttributionStartup::OnConversionDataSuccess(const std::string& conversionData) {
  if (auto* sdk = Sdk()) {
    sdk->DebugLog("onConversionDataSuccess", conversionData);
    sdk->ConversionDataToMap(conversionData);
  }
}

void AttributionStartup::OnConversionDataFail(const std::string& error) {
  if (auto* sdk = Sdk()) sdk->DebugLog("onConversionDataFail", error);
}

void AttributionStartup::OnAppOpenAttribution(const std::string& attributionData) {
  if (auto* sdk = Sdk()) {
    sdk->DebugLog("onAppOpenAttribution", attributionData);
    sdk->ConversionDataToMap(attributionData);
  }
}

void AttributionStartup::OnAppOpenAttributionFailure(const std::string& error) {
  if (auto* sdk = Sdk()) sdk->DebugLog("onAppOpenAttributionFailure", error);
}

}  // namespace emberfrost
