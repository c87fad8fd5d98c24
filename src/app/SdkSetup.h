#pragma once
// The local stand-ins of the outside SDKs (ad network, analytics, user acquisition, install attribution)
// and their event sink, installed as engine services for a host. A real SDK's adapter would be chosen
// here instead of its stand-in.
#include "app/EngineSetup.h"

namespace platform {
struct AdNetworkSettings;
}

namespace emberfrost::app {

// --ads watch|skip|nofill|error sets what the ad network does; without it the window waits for the
// player's close or skip and a headless run watches every ad to its end.
platform::AdNetworkSettings AdNetworkSettingsFor(const Options& options, HostKind host);

void InstallSdkServices(platform::Engine& engine, const Options& options, HostKind host);

}  // namespace emberfrost::app
