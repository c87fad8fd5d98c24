#pragma once
#include "app/App.h"

namespace emberfrost::app {

enum class HostKind { Headless, Window };

// Creates the engine services (physics, navigation, audio, ...) for a host.
void InstallEngineServices(platform::Engine& engine, const Options& options, HostKind host);

}  // namespace emberfrost::app
