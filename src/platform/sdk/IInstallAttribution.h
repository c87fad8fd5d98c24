#pragma once
// The install-attribution SDK as the game sees it: initialise with a developer key and a receiver of the
// conversion callbacks, start, the device id, the SDK's debug log, and conversion text as a key-value
// map.
//
// The implementation is chosen once at start-up and installed as the engine's IInstallAttribution
// service (the local stand-in is InstallAttribution). An adapter of a real SDK must call the receiver on
// the main thread only (posting through the engine's main-thread queue), never after the receiver's
// guard has expired, and never log the developer key.
#include "platform/runtime/Event.h"

#include <map>
#include <string>
#include <string_view>

namespace platform {

// Receives the conversion callbacks (main thread).
class ConversionListener {
 public:
  virtual ~ConversionListener() = default;
  virtual void OnConversionDataSuccess(const std::string& conversionData) = 0;
  virtual void OnConversionDataFail(const std::string& error) = 0;
  virtual void OnAppOpenAttribution(const std::string& attributionData) = 0;
  virtual void OnAppOpenAttributionFailure(const std::string& error) = 0;
};

class IInstallAttribution {
 public:
  virtual ~IInstallAttribution() = default;

  virtual void Init(std::string_view devKey, std::string_view appId, ConversionListener* listener,
                    LifeGuard guard = {}) = 0;
  virtual void Start() = 0;
  virtual bool IsStarted() const = 0;
  // The same id on every run of one installation.
  virtual const std::string& GetDeviceId() = 0;
  virtual std::map<std::string, std::string> ConversionDataToMap(std::string_view conversionData) = 0;
  // The SDK's debug log: one line with the method name and the text.
  virtual void DebugLog(std::string_view methodName, std::string_view text) = 0;
};

}  // namespace platform
