#include "platform/sdk/InstallAttribution.h"

#include "platform/runtime/SmallFiles.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Accepts 16 to 64 letters, digits and hyphens, so a 36-character UUID passes. The cast matters
// because isalnum is undefined for negative char values.
bool IsDeviceId(const std::string& text) {
  if (text.size() < 16 || text.size() > 64) return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

// UTC, with the fraction dropped and a space between date and time: 90061.7 gives 1970-01-02
// 01:01:01.
std::string Iso8601(double utcSeconds) {
  const auto whole = static_cast<std::time_t>(utcSeconds);
  std::tm tm{};
  gmtime_r(&whole, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

}  // namespace

InstallAttribution::InstallAttribution(MainThreadQueue& mainThread, fs::path deviceIdFile,
                                       std::function<std::string()> newId, std::function<double()> utcNow,
                                       InstallAttributionSettings settings)
    : mainThread_(mainThread),
      deviceIdFile_(std::move(deviceIdFile)),
      newId_(std::move(newId)),
      utcNow_(std::move(utcNow)),
      settings_(settings) {}

InstallAttribution::~InstallAttribution() {
  {
    // Set under the mutex, or the worker could miss the wake between testing the flag and going to
    // sleep. The join must finish before the members go, as the worker calls Deliver on this
    // object.
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->wake.notify_all();
  if (worker_.joinable()) worker_.join();
}

void InstallAttribution::Init(std::string_view devKey, std::string_view appId, ConversionListener* listener,
                              LifeGuard guard) {
  listener_ = listener;
  // A guard already expired here counts as no guard, and the listener must then live until the
  // callbacks have run. It has to be tested before the move below.
  guarded_ = !guard.expired();
  guard_ = std::move(guard);
  initialized_ = true;
  DebugLog("initSDK", fmt::format("developer key {}, application id {}", devKey.empty() ? "missing" : "set",
                                  appId.empty() ? "unused" : "set"));
}

const std::string& InstallAttribution::GetDeviceId() {
  if (!deviceId_.empty()) return deviceId_;
  if (!deviceIdFile_.empty()) {
    // A device id is one short line: anything larger (a device, a link's target) is not read.
    const std::optional<std::string> text = ReadSmallFile(deviceIdFile_, 4096);
    std::error_code linkEc;
    const bool there =
        text || std::filesystem::symlink_status(deviceIdFile_, linkEc).type() != fs::file_type::not_found;
    if (there) {
      const std::string stored = text ? text->substr(0, text->find('\n')) : std::string();
      if (IsDeviceId(stored)) {
        deviceId_ = stored;
        return deviceId_;
      }
      LogWarn("attribution: " + deviceIdFile_.string() + " holds no device id; a new one replaces it");
    }
  }
  deviceId_ = newId_ ? newId_() : std::string("0000000000000000");
  if (!deviceIdFile_.empty()) {
    std::error_code ec;
    fs::create_directories(deviceIdFile_.parent_path(), ec);
    if (!ReplaceSmallFile(deviceIdFile_, deviceId_ + "\n"))
      LogWarn("attribution: cannot keep the device id in " + deviceIdFile_.string() + "; it lasts for this run");
  }
  return deviceId_;
}

void InstallAttribution::Start() {
  if (!initialized_) {
    LogWarn("attribution: Start before Init; nothing is started");
    return;
  }
  if (started_) return;
  started_ = true;
  DebugLog("start", "starting");
  // The answer is made here, on the main thread, from the engine's clock and ids; the worker only waits.
  const double now = utcNow_ ? utcNow_() : 0.0;
  nlohmann::ordered_json data = {{"af_status", "Organic"},
                                 {"af_message", "organic install"},
                                 {"install_time", Iso8601(now)},
                                 {"is_first_launch", true},
                                 {"device_id", GetDeviceId()}};
  std::string text = data.dump();
  const bool fail = settings_.conversionFails;
  const bool appOpen = settings_.appOpen;
  const bool appOpenFail = settings_.appOpenFails;
  const auto delay =
      std::chrono::duration<double>(settings_.deliveryDelaySeconds < 0 ? 0.0 : settings_.deliveryDelaySeconds);
#ifdef __EMSCRIPTEN__
  // The browser build has no threads: the wait is main-loop work, looked at once a frame until it is over.
  struct Wait {
    InstallAttribution* sdk;
    std::weak_ptr<Shared> shared;
    std::chrono::steady_clock::time_point due;
    bool fail, appOpen, appOpenFail;
    std::string text;
    void operator()() const {
      const auto alive = shared.lock();
      if (!alive || alive->stopping) return;
      if (std::chrono::steady_clock::now() < due) {
        sdk->mainThread_.Post(*this);
        return;
      }
      sdk->Deliver(fail, appOpen, appOpenFail, text);
    }
  };
  mainThread_.Post(
      Wait{this, shared_,
           std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(delay),
           fail, appOpen, appOpenFail, std::move(text)});
#else
  std::shared_ptr<Shared> shared = shared_;
  worker_ = std::thread([this, shared, delay, fail, appOpen, appOpenFail, text = std::move(text)]() mutable {
    std::unique_lock lock(shared->mutex);
    if (shared->wake.wait_for(lock, delay, [&] { return shared->stopping; })) return;
    lock.unlock();
    Deliver(fail, appOpen, appOpenFail, std::move(text));
  });
#endif
}

// Worker thread (main loop in the browser): posts the callbacks; they run on the main thread.
void InstallAttribution::Deliver(bool fail, bool appOpen, bool appOpenFail, std::string data) {
  // A weak pointer, so a queued delivery does not keep the block alive and can tell that the
  // object is gone before using its members.
  std::weak_ptr<Shared> weak = shared_;
  mainThread_.Post([this, weak, fail, appOpen, appOpenFail, data = std::move(data)] {
    const auto shared = weak.lock();
    if (!shared || shared->stopping) return;
    if (!listener_ || (guarded_ && guard_.expired())) return;
    // The listener may be destroyed by any callback; check before each.
    if (fail)
      listener_->OnConversionDataFail("conversion data unavailable (stand-in setting)");
    else
      listener_->OnConversionDataSuccess(data);
    // The app-open callback follows a conversion success or failure alike; appOpenFails has no
    // effect while appOpen is false.
    if (!appOpen || (guarded_ && guard_.expired())) return;
    if (appOpenFail)
      listener_->OnAppOpenAttributionFailure("app-open attribution unavailable (stand-in setting)");
    else
      listener_->OnAppOpenAttribution(R"({"link":"emberfrost://open","media_source":"local"})");
  });
}

std::map<std::string, std::string> InstallAttribution::ConversionDataToMap(std::string_view conversionData) {
  std::map<std::string, std::string> map;
  const nlohmann::json parsed = nlohmann::json::parse(conversionData, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, malformed text parses to a discarded value, which is no object, so it
  // ends here together with arrays and bare values.
  if (!parsed.is_object()) {
    LogWarn(fmt::format("attribution: the conversion data is not a JSON object ({} characters); it is ignored",
                        conversionData.size()));
    return map;
  }
  for (const auto& [key, value] : parsed.items()) {
    // Strings are stored without their JSON quotes, null as an empty text, the rest as JSON text:
    // {"a":"x","b":1.5,"c":null} gives a=x, b=1.5 and an empty c.
    if (value.is_string())
      map[key] = value.get<std::string>();
    else if (value.is_null())
      map[key] = "";
    else
      map[key] = value.dump();
  }
  return map;
}

void InstallAttribution::DebugLog(std::string_view methodName, std::string_view text) {
  LogDebug(fmt::format("attribution: {}: {}", methodName, text));
}

}  // namespace platform
