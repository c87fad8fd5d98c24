#pragma once
// The executable: command line, hosts (window, headless) and scene assembly.
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace platform {
class Content;
class Engine;
}  // namespace platform

namespace emberfrost::app {

struct Options {
  // Hosts and run length
  bool headless = false;
  std::optional<double> seconds;
  std::optional<int64_t> frames;
  uint64_t seed = 1;
  std::optional<std::string> dataDir;
  std::optional<std::string> contentDir;
  std::optional<std::string> language;  // a language tag of content/strings/, or "pseudo"
  std::string logLevel = "info";
  bool json = false;
  std::optional<std::string> inputFile;
  // Gameplay
  std::optional<int> level;
  int levels = 1;
  std::string side = "auto";  // fire | ice | auto
  bool levelsGiven = false;   // --levels was given (the window then stops after that many, as headless)
  // A replay: how the recorded run was played (the autopilot's input, and whether a person in the window
  // closed its advertisements), so its advertisements end as they did then.
  bool replayOfAutoplay = false;
  bool replayOfWindowPlayer = false;
  std::string skill = "expert";  // expert | casual | novice | idle: how well the autopilot plays
  bool autoplay = false;
  std::optional<std::string> ads;  // watch | skip | nofill | error
  bool dev = false;
  std::optional<std::string> scene;
  std::optional<std::string> screenshot;
  bool frameStats = false;  // window: print frame-time figures at the end
  std::optional<std::string> record;
  std::optional<std::string> replay;
  // Subcommand: "" (play), "sim", "events", "bench", "gallery"
  std::string command;
  // sim
  int simFrom = 1, simTo = 1, simRuns = 1, simJobs = 0;
  std::string simSide = "both";
  bool simProcessPerRun = false;  // one process per run instead of workers that play many
  bool simOutcomesOnly = false;   // with simReports: every run still ends at its outcome
  bool simWorker = false;         // this process is a sim worker (RunSimWorker)
  // A headless autoplay run ends at the outcome of its last level instead of after its post-match chain:
  // its report's gold and stored level are then those at the outcome. Set by sim for its workers when
  // no --reports file asks for the whole reports (the table needs only what the outcome decides).
  bool stopAtOutcome = false;
  // The run's profile and event log live in memory only and are thrown away at its end. Set only for sim
  // runs, never from the command line: a player's profile is always the durable store.
  bool throwAwayData = false;
  std::optional<std::string> simReports;  // file that gets every run's report line
  // events
  std::optional<int> tail;
  // bench
  bool benchLong = false;              // the memory figure over 1,000 levels instead of 100
  std::string benchOnly;               // "" (every figure) or one group: level, reload, startup, memory, arena, sim
  std::optional<int> benchCharacters;  // the arena frame with this many characters only (for profiling)
  // gallery
  std::string galleryDir;               // where the pictures are written
  std::string gallerySize = "540x960";  // their size in pixels, WIDTHxHEIGHT (checked by the parser)
};

// Parses the command line. Returns an exit status when the program should stop now
// (--help, --version: 0; bad options: 2, after one clear message on stderr).
std::optional<int> ParseOptions(int argc, char** argv, Options& out);
// A picture size written WIDTHxHEIGHT (pixels, each 64 to 4096), or none when it is not one.
std::optional<std::pair<int, int>> ParsePictureSize(const std::string& text);

// Registers the start-up scene and "Game" (and the developer test scenes) with the engine.
void RegisterScenes(platform::Engine& engine, const Options& options);
// The name of the scene a run starts with.
std::string StartupSceneName(const Options& options);

int RunHeadless(const Options& options);
int RunWindow(const Options& options);
int Main(int argc, char** argv);

}  // namespace emberfrost::app
