#pragma once
// The local stand-in of the install-attribution SDK (IInstallAttribution), no network: initialise with a
// developer key and a receiver, start, a device id made once and kept in the data directory, the SDK's debug log, and
// conversion text turned into a key-value map.
//
// After Start the conversion data is produced on a worker thread, which waits a short delay (as an
// answer from afar would take) and posts the delivery to the engine's main-thread queue: the
// receiver is always called on the main thread, at the start of a frame. A receiver that is gone by
// then (its guard expired) is not called. The developer key is never logged.
#include "platform/runtime/Event.h"
#include "platform/sdk/IInstallAttribution.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

class MainThreadQueue;

struct InstallAttributionSettings {
  double deliveryDelaySeconds = 0.25;  // [s] wall-clock time from Start to the callbacks' posting, >= 0
  bool conversionFails = false;        // deliver a conversion failure instead of the data
  bool appOpen = false;                // also deliver an app-open attribution (a deep-link open)
  bool appOpenFails = false;           // ... as a failure
};

class InstallAttribution final : public IInstallAttribution {
 public:
  // `deviceIdFile`: where the device id is kept (empty: made per run, not kept). `newId` makes a fresh
  // id (the engine's seeded random source); `utcNow` stamps the install time.
  InstallAttribution(MainThreadQueue& mainThread, std::filesystem::path deviceIdFile,
                     std::function<std::string()> newId, std::function<double()> utcNow,
                     InstallAttributionSettings settings = {});
  ~InstallAttribution();  // stops and joins the worker; nothing is delivered afterwards
  InstallAttribution(const InstallAttribution&) = delete;
  InstallAttribution& operator=(const InstallAttribution&) = delete;

  void Init(std::string_view devKey, std::string_view appId, ConversionListener* listener,
            LifeGuard guard = {}) override;
  void Start() override;
  bool IsStarted() const override { return started_; }
  // Read from its file, or made and written there (0600) the first time.
  const std::string& GetDeviceId() override;
  // A JSON object of texts, numbers and bools becomes a map of their texts. Malformed text gives an empty
  // map and a warning.
  std::map<std::string, std::string> ConversionDataToMap(std::string_view conversionData) override;
  // The SDK's debug log: one line with the method name and the text.
  void DebugLog(std::string_view methodName, std::string_view text) override;

 private:
  void Deliver(bool fail, bool appOpen, bool appOpenFail, std::string data);

  MainThreadQueue& mainThread_;
  std::filesystem::path deviceIdFile_;
  std::function<std::string()> newId_;
  std::function<double()> utcNow_;
  InstallAttributionSettings settings_;
  std::string deviceId_;
  ConversionListener* listener_ = nullptr;
  LifeGuard guard_;
  bool guarded_ = false;
  bool initialized_ = false;
  bool started_ = false;

  // Shared with the worker and with posted deliveries, which must find out that the SDK is gone.
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread worker_;
};

}  // namespace platform
