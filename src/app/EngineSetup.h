#pragma once
#include "app/App.h"

namespace emberfrost::app {

enum class HostKind { Headless, Window };

// Creates the engine services (physics, navigation, audio, ...) for a host.
void InstallEngineServices(platform::Engine& engine, const Options& options, HostKind host);

}  // namespace emberfrost::app

namespace emberfrost::app {

// Opens the player's profile from the data directory (--data-dir, else the user's data folder) and
// makes it the engine's PrefsStore service; without a usable folder the game plays without saving.
void OpenProfileStore(platform::Engine& engine, const Options& options);

}  // namespace emberfrost::app
