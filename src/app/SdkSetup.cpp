#include "app/SdkSetup.h"

#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/EventSink.h"
#include "platform/sdk/InstallAttribution.h"
#include "platform/sdk/UserAcquisition.h"

#include <filesystem>
#include <memory>
#include <random>

namespace emberfrost::app {

namespace {
constexpr const char* kDeviceIdFile = "device-id";
}

platform::AdNetworkSettings AdNetworkSettingsFor(const Options& options, HostKind host) {
  platform::AdNetworkSettings settings;
  // In the window a person ends the ad; headless, and when the autopilot plays, ads are watched to the end.
  // A replay's ads end as they did in the recorded run: only a person's run in the window shows them
  // (its recorded taps close them); the others play out unseen, nothing for the person watching to do.
  const bool person = options.replay ? options.replayOfWindowPlayer : !options.autoplay;
  settings.viewer = host == HostKind::Window && person ? platform::AdViewer::Player : platform::AdViewer::WatchToEnd;
  settings.overlay = host == HostKind::Window && (!options.replay || options.replayOfWindowPlayer);
  if (!options.ads) return settings;
  const std::string& mode = *options.ads;
  if (mode == "watch") {
    settings.viewer = platform::AdViewer::WatchToEnd;
  } else if (mode == "skip") {
    settings.viewer = platform::AdViewer::CloseEarly;
  } else if (mode == "nofill") {
    settings.fill = false;
  } else if (mode == "error") {
    settings.showFails = true;
  } else if (mode == "mixed") {
    settings.mixedSeed = options.seed;
  } else {
    platform::LogWarn("ads: unknown --ads value \"" + mode + "\"; the default behaviour applies");
  }
  return settings;
}

// The one place where the SDKs are chosen: the game's managers find them only as their interfaces
// (IAdMediation and IInstallAttribution as engine services, IAnalyticsSdk and IUserAcquisition as the
// process-wide installed ones); the window and the autopilot also reach the ad network's overlay.
void InstallSdkServices(platform::Engine& engine, const Options& options, HostKind host) {
  // A throw-away run keeps its events and device id in memory.
  const std::filesystem::path dir =
      options.throwAwayData ? std::filesystem::path() : platform::ResolveDataDir(options.dataDir);
  auto utcNow = [&engine] { return engine.UtcNow(); };
  // Ids that name this run or this device, never drawn from the run's random source: that source is
  // seeded alike in every run (and in a replay), so every run would report the same session, and the
  // draws would shift the game's own.
  auto newOwnId = [] {
    std::random_device device;
    platform::Random random((static_cast<uint64_t>(device()) << 32) ^ device());
    return random.HexId();
  };

  auto& sink = engine.AddService(dir.empty() ? platform::EventSink::InMemory(utcNow)
                                             : platform::EventSink::Open(dir / platform::EventSink::kFileName, utcNow));
  engine.AddService(std::make_unique<platform::AnalyticsSdk>(sink, newOwnId));
  engine.AddService(std::make_unique<platform::UserAcquisition>(sink));
  // The device id is made once per data directory: the first run would draw more than the later ones
  // and a recording made then would not replay.
  auto& attribution = engine.AddService(std::make_unique<platform::InstallAttribution>(
      engine.GetMainThreadQueue(), dir.empty() ? std::filesystem::path() : dir / kDeviceIdFile, newOwnId, utcNow));
  engine.AddServiceAs<platform::IInstallAttribution>(attribution);
  auto& ads = engine.AddService(std::make_unique<platform::AdNetwork>(engine, AdNetworkSettingsFor(options, host)));
  engine.AddServiceAs<platform::IAdMediation>(ads);
  engine.AddSystem(&ads);
}

}  // namespace emberfrost::app
