#include "app/App.h"
#include "app/Autopilot.h"
#include "app/AutoplayReport.h"
#include "app/BenchCommand.h"
#include "app/EngineSetup.h"
#include "app/EventsCommand.h"
#include "app/GalleryCommand.h"
#include "app/Frames.h"
#include "app/OutputFiles.h"
#include "app/Recording.h"
#include "app/SimCommand.h"
#include "app/UrlOptions.h"

#include "platform/content/Content.h"
#include "platform/input/InputScript.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/prefs/DataFolderLock.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Printable.h"
#include "platform/web/Page.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace emberfrost::app {

namespace {
// One error line: its quoted parts are cut already; this bounds the whole of it.
constexpr size_t kMessageBytes = 4000;
}  // namespace

int RunHeadless(const Options& options) {
  platform::Engine engine(options.seed);
  engine.SetDrawing(false);
  InstallEngineServices(engine, options, HostKind::Headless);
  // Autoplay runs (and replays of them) report each level played.
  const std::unique_ptr<HostSession> session = StartHostSession(engine, options);
  if (!session) return 2;
  HostInput& feed = session->feed;
  std::optional<AutoplayReport>& report = session->report;
  std::optional<Autopilot>& pilot = session->pilot;
  // Autoplay without --frames or --seconds runs until its levels are played; a level that takes longer
  // than kAutoplaySecondsPerLevel (with its menu and post-match chain) stops the run as failed.
  const bool untilPlayed = options.autoplay && !options.frames && !options.seconds;
  const int64_t maxFrames = untilPlayed ? INT64_MAX : FrameBudgetFor(options, /*defaultSeconds=*/60.0).frames;
  const auto framesPerLevel = static_cast<int64_t>(kAutoplaySecondsPerLevel / kFrameSeconds);
  int64_t levelBegan = 0;
  int reported = 0;
  bool stuck = false;
  platform::Input& input = engine.GetInput();
  for (int64_t i = 0; i < maxFrames && !engine.QuitRequested(); ++i) {
    input.BeginFrame();
    if (pilot) pilot->BeforeFrame(engine);  // before the recording, so --record keeps its input
    feed.BeforeFrame(engine, kFrameSeconds);
    engine.Frame(kFrameSeconds);
    if (!options.autoplay || !report) continue;
    if (report->LevelsReported() != reported) {
      reported = report->LevelsReported();
      levelBegan = i;
    }
    if (reported >= options.levels) break;
    // The last level's outcome is all such a run is for: its chain is not played.
    if (options.stopAtOutcome && reported + 1 >= options.levels && report->LevelDecided()) break;
    if (untilPlayed && i - levelBegan > framesPerLevel) {
      stuck = true;
      break;
    }
  }
  feed.Finish(engine);
  if (report) report->Finish();
  if (stuck) {
    std::cerr << "emberfrost: autoplay: level " << reported + 1 << " of the run did not end within "
              << kAutoplaySecondsPerLevel << " s of game time\n";
    return 1;
  }
  return 0;
}

namespace {

// In the browser the options come from the page's address and the profile lives in the page's data
// folder (test options: in a throw-away folder in memory instead). A bad option is shown on the page (the
// console alone would leave a blank canvas).
std::optional<int> ParsePageOptions(const std::string& query, Options& options) {
  std::string error;
  const auto page = UrlQueryArguments(query, error, PageTakesDev());
  if (!page) {
    platform::ShowPageMessage("emberfrost: " + error);
    return 2;
  }
  if (page->devIgnored) platform::LogWarn("page: 'dev' is for development builds of the page; this one ignores it");
  if (page->throwAwayProfile)
    platform::LogInfo(
        "page: test options play on a throw-away profile; the player's stored profile is not read or written");
  std::vector<std::string> arguments = {"emberfrost"};
  arguments.insert(arguments.end(), page->words.begin(), page->words.end());
  arguments.push_back("--data-dir");
  arguments.push_back(page->throwAwayProfile ? platform::PageScratchFolder() : platform::PageDataFolder());
  std::vector<char*> argv;
  for (std::string& word : arguments) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::ostringstream messages;
  std::streambuf* const errors = std::cerr.rdbuf(messages.rdbuf());
  const std::optional<int> status = ParseOptions(static_cast<int>(arguments.size()), argv.data(), options);
  std::cerr.rdbuf(errors);
  if (status) {
    std::string text = messages.str();
    // The command line's pointer to --help means nothing on a page.
    if (const size_t hint = text.find("\n(run 'emberfrost --help'"); hint != std::string::npos) text.resize(hint);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    platform::ShowPageMessage(text.empty() ? "emberfrost: the page address's options are not valid" : text);
  }
  return status;
}

// What a play run (in the window or headless) is told to read is checked before anything is made for
// it (the window, the profile, the event log): a mistyped name leaves no files behind. Nothing when all
// is well, else the one message.
std::optional<std::string> PlayInputsProblem(const Options& options) {
  try {
    const std::filesystem::path content = platform::Content::ResolveRoot(options.contentDir);
    std::error_code ec;
    if (!std::filesystem::is_directory(content, ec)) return content.string() + ": content folder not found";
    if (options.inputFile) (void)platform::InputScript::Load(*options.inputFile);
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  platform::Engine scenes(options.seed);
  RegisterScenes(scenes, options);
  if (const std::string first = StartupSceneName(options); !scenes.HasScene(first))
    return "there is no scene named '" + first + "'";
  return std::nullopt;
}

}  // namespace

int Main(int argc, char** argv) {
  Options options;
  if (const std::optional<std::string> query = platform::PageQuery()) {
    if (auto status = ParsePageOptions(*query, options)) return *status;
  } else if (auto status = ParseOptions(argc, argv, options)) {
    return *status;
  }
  if (options.command == "events") return RunEvents(options, std::cout, std::cerr);
  if (const std::optional<std::string> problem = OutputFileProblem(options)) {
    std::cerr << "emberfrost: " << platform::Printable(*problem, kMessageBytes) << "\n";
    return 2;
  }
  try {
    if (options.replay) ApplyRecordingOptions(LoadRecording(*options.replay), options);
  } catch (const std::exception& e) {
    std::cerr << "emberfrost: " << platform::Printable(e.what(), kMessageBytes) << "\n";
    return 2;
  }
  if (options.command.empty() && !options.simWorker) {
    if (const std::optional<std::string> problem = PlayInputsProblem(options)) {
      std::cerr << "emberfrost: " << platform::Printable(*problem, kMessageBytes) << "\n";
      platform::ShowPageMessage("emberfrost: " + platform::Printable(*problem, kMessageBytes));
      return 2;
    }
  }
  platform::LogLevel level;
  if (platform::ParseLogLevel(options.logLevel, level)) platform::SetLogLevel(level);
  // Navigation meshes built by an earlier run are read instead of built again (a page has no such folder).
  if (!platform::PageQuery())
    platform::NavMeshCache::SetFolder(ResolveCacheDir([](const char* name) -> std::optional<std::string> {
      const char* value = std::getenv(name);
      return value ? std::optional<std::string>(value) : std::nullopt;
    }));
  try {
    if (options.command == "sim") return RunSim(options);
    if (options.simWorker) return RunSimWorker(options);
    if (options.command == "bench") return RunBench(options);
    if (options.command == "gallery") return RunGallery(options);
    // One game per data folder: a second one would lose the first one's progress (or its own).
    platform::DataFolderLock lock;
    if (!options.throwAwayData && !platform::PageQuery()) {
      const std::filesystem::path dir = platform::ResolveDataDir(options.dataDir);
      if (!dir.empty() && lock.Take(dir) == platform::DataFolderLock::Outcome::HeldElsewhere) {
        std::cerr << "emberfrost: another game is running with the data folder "
                  << platform::Printable(dir.string(), kMessageBytes)
                  << "; close it first, or give --data-dir another folder\n";
        return 2;
      }
    }
    if (options.headless) return RunHeadless(options);
    return RunWindow(options);
  } catch (const std::exception& e) {
    std::cerr << "emberfrost: " << platform::Printable(e.what(), kMessageBytes) << "\n";
    platform::ShowPageMessage("emberfrost: " + platform::Printable(e.what(), kMessageBytes));
    return 2;
  }
}

}  // namespace emberfrost::app
