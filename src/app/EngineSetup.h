#pragma once
#include "app/App.h"
#include "app/Autopilot.h"
#include "app/AutoplayReport.h"
#include "app/Recording.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace emberfrost::app {

enum class HostKind { Headless, Window };

// The string table of the content as an engine service, showing --language, else the player's stored
// choice, else the device's language. A ContentError for a bad language file; --language naming no
// language of the table is a runtime_error saying which there are.
void InstallStringTable(platform::Engine& engine, platform::Content& content, const Options& options);

// Creates the engine services (physics, navigation, audio, ...) for a host.
void InstallEngineServices(platform::Engine& engine, const Options& options, HostKind host);

// Where built navigation meshes are kept for later runs: $EMBERFROST_CACHE_DIR (set but empty: nowhere),
// else $XDG_CACHE_HOME/emberfrost (when absolute), else ~/.cache/emberfrost; empty: nowhere.
std::filesystem::path ResolveCacheDir(const std::function<std::optional<std::string>(const char* name)>& env);

}  // namespace emberfrost::app

namespace emberfrost::app {

// Opens the player's profile from the data directory (--data-dir, else the user's data folder) and
// makes it the engine's PrefsStore service; without a usable folder the game plays without saving.
void OpenProfileStore(platform::Engine& engine, const Options& options);

}  // namespace emberfrost::app

namespace emberfrost::app {

// What both hosts run around the engine: the input feed, and for autoplay runs and replays the report
// of each level played and the autopilot.
struct HostSession {
  HostSession(platform::Engine& engine, const Options& options);
  HostInput feed;
  std::optional<AutoplayReport> report;
  std::optional<Autopilot> pilot;
};

// Registers the scenes, sets up the session and loads the first scene; null (after one message on
// stderr) when there is no scene of that name.
std::unique_ptr<HostSession> StartHostSession(platform::Engine& engine, const Options& options);

}  // namespace emberfrost::app
