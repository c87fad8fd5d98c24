#include "app/BenchCommand.h"

#include "app/Autopilot.h"
#include "app/AutoplayReport.h"
#include "app/EngineSetup.h"
#include "app/Frames.h"

#include "core/ApplicationManager.h"
#include "core/LevelRules.h"
#include "match/GameController.h"
#include "ui/MenuPanel.h"
#include "ui/UIController.h"
#include "world/MapController.h"

#include "platform/content/Content.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Engine.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

namespace emberfrost::app {

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A throw-away data directory for one measured run.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six trailing placeholder characters.
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("emberfrost-bench-" + std::string(6, 'X'))).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Resolves the link to the running binary, so that children run the very program being measured
// from whatever directory it was started.
std::string SelfExe() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("emberfrost") : path.string();
}

// A status of -1 means that the fork failed or the child was ended by a signal; callers keep a
// measurement only when the status is 0.
struct ChildRun {
  int status = -1;
  double wallMs = 0.0;
  double peakMb = 0.0;  // the child's peak resident set
};

// Runs this program with `args` (stdout and stderr dropped) and measures it.
ChildRun RunChild(const std::vector<std::string>& args) {
  ChildRun run;
  std::vector<std::string> full = {SelfExe()};
  full.insert(full.end(), args.begin(), args.end());
  // The clock starts before the fork, so process creation, exec and the child's own exit all count
  // in wallMs.
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    // execv wants a null-terminated array of writable char pointers. These point into the strings
    // of `full`, which therefore has to stay unchanged until the exec.
    std::vector<char*> argv;
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv failed. _exit skips the exit handlers and the flush of stdio buffers
    // copied from the parent, which could otherwise print the parent's pending output twice.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 returns the usage of this one child. getrusage with RUSAGE_CHILDREN would give the
  // largest peak of all children waited for so far, so a small run after a big one would look big.
  wait4(pid, &status, 0, &usage);
  run.wallMs = MillisecondsSince(start);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return run;
}

// The game in this process as the headless host runs it.
struct Game {
  // Declared first so that it is destroyed last: the directory is removed after the engine using
  // it is gone.
  TempDir dir;
  Options options;
  std::unique_ptr<platform::Engine> engine;
  std::ostringstream reportLines;
  std::unique_ptr<AutoplayReport> report;
  std::unique_ptr<Autopilot> pilot;
  // Differs from any real load count, so the first call of Match looks the controller up.
  uint64_t seenLoads = UINT64_MAX;
  GameController* match = nullptr;

  // Sets up one isolated run with its own data directory. Services, catalogue, scenes and report
  // are all in place before LoadSceneNow, because the report finds its match controller in the
  // scene-loaded callback and would miss the first scene if it were added later.
  Game(const Options& base, int level, const std::string& side, uint64_t seed, bool autoplay,
       std::unique_ptr<LevelCatalogue> catalogue = nullptr) {
    options.contentDir = base.contentDir;
    options.dataDir = dir.Path();
    options.headless = true;
    options.autoplay = autoplay;
    options.level = level;
    options.side = side;
    options.seed = seed;
    options.ads = "skip";  // the boosted start's advertisement answers quickly
    engine = std::make_unique<platform::Engine>(seed);
    engine->SetDrawing(false);  // as the headless host
    InstallEngineServices(*engine, options, HostKind::Headless);
    if (catalogue) engine->AddService(std::move(catalogue));
    RegisterScenes(*engine, options);
    report = std::make_unique<AutoplayReport>(*engine, reportLines, true);
    // Skill and seed are left at their defaults, so the measured player is the expert, whose
    // wobble is 0.
    if (autoplay) pilot = std::make_unique<Autopilot>(Autopilot::ParseSide(side));
    engine->LoadSceneNow(StartupSceneName(options));
  }
  // The report goes first because its destructor calls the engine to deregister itself.
  ~Game() {
    report.reset();
    engine.reset();
  }
  // Advances by a fixed step of game time and never waits for the wall clock, so a run goes as
  // fast as the machine allows. The pilot has to write its events between BeginFrame and the
  // engine's frame.
  void Frame() {
    platform::Input& input = engine->GetInput();
    input.BeginFrame();
    if (pilot) pilot->BeforeFrame(*engine);
    engine->Frame(kFrameSeconds);
  }
  // Searches the scene once per load and caches the result. The load count is the sign that the
  // cached pointer belongs to a scene that has been replaced.
  GameController* Match() {
    if (engine->SceneLoadCount() != seenLoads) {
      seenLoads = engine->SceneLoadCount();
      match = engine->FindObjectOfType<GameController>(true);
    }
    return match;
  }
  GameController::MatchState State() {
    GameController* m = Match();
    // A scene without a controller counts as Loading, so callers waiting for a state simply step
    // on.
    return m ? m->State() : GameController::MatchState::Loading;
  }
  // Tests before each step, so nothing is stepped when the state already holds, and once more
  // after the last frame. With 600 it runs at most 600 frames. False means that the state was not
  // reached in time.
  bool RunUntil(GameController::MatchState state, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (State() == state) return true;
      Frame();
    }
    return State() == state;
  }
};

// One regular level played by the autopilot: wall time of its frames of play, scaled to 30 s of play,
// and of the whole level (menu, play, post-match chain) until the next level's load. The frame that ends
// the play (the outcome, its durable profile writes) happens once a level whatever its length, so it is
// added once rather than scaled with the frames of play.
struct LevelTimes {
  // Includes endFrameMs once, on top of the scaled frames of play.
  double perThirtySecondsMs = 0.0;
  double wholeLevelMs = 0.0;
  double endFrameMs = 0.0;
};

std::optional<LevelTimes> PlayOneLevel(const Options& base, int level, const std::string& side, uint64_t seed) {
  // Built before the clock starts, so engine set-up and the first scene load are not part of
  // wholeLevelMs.
  Game game(base, level, side, seed, /*autoplay=*/true);
  const auto begin = Clock::now();
  double playMs = 0.0, playSeconds = 0.0, endMs = 0.0;
  // An upper bound on frames, so that a level which never ends gives no value instead of hanging
  // the bench.
  const int64_t limit = static_cast<int64_t>(kAutoplaySecondsPerLevel / kFrameSeconds);
  for (int64_t i = 0; i < limit && game.report->LevelsReported() == 0; ++i) {
    // The state is read on both sides of the frame. Running before and after makes it a frame of
    // play; Running before only makes it the frame that ended play; any other frame counts just
    // towards the whole level.
    const bool running = game.State() == GameController::MatchState::Running;
    const auto t0 = Clock::now();
    game.Frame();
    if (!running) continue;
    const double ms = MillisecondsSince(t0);
    if (game.State() == GameController::MatchState::Running) {
      playMs += ms;
      playSeconds += kFrameSeconds;
    } else {
      endMs += ms;
    }
  }
  // Without a finished level there is nothing to report, and without play time the scaling below
  // would divide by zero.
  if (game.report->LevelsReported() == 0 || playSeconds <= 0.0) return std::nullopt;
  // For example, 4 ms over 20 s of play and an end frame of 1 ms give 4 / 20 * 30 + 1 = 7 ms.
  return LevelTimes{playMs / playSeconds * 30.0 + endMs, MillisecondsSince(begin), endMs};
}

// A large walled arena with `characters` computer fire characters in rows at its south end, a king for
// every 32 of them in the middle and the candles far north, so that play runs for seconds before any
// outcome could come.
std::unique_ptr<LevelCatalogue> ArenaCatalogue(platform::Engine& scratch, int characters) {
  // Starts from a copy, so the tutorials stay as they are and the shared catalogue is not altered.
  auto catalogue = std::make_unique<LevelCatalogue>(SharedLevelCatalogue(scratch));
  LevelLayout arena;
  arena.file = "bench-arena";
  arena.name = "Bench Arena";
  // Makes the block of characters wider than deep. For 128 characters, sqrt is 11.3, times 1.5 is
  // 17.0, so 17 columns; rounding up then gives 8 rows, enough for 136. The arena becomes 17 * 2 +
  // 8 = 42 wide and 8 * 2 + 60 = 76 deep.
  const int columns = std::max(4, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(characters)) * 1.5)));
  const int rows = (characters + columns - 1) / columns;
  const float spacing = 2.0f;
  arena.width = std::max(40.0f, static_cast<float>(columns) * spacing + 8.0f);
  arena.depth = std::max(60.0f, static_cast<float>(rows) * spacing + 60.0f);
  const float south = -arena.depth / 2.0f + 3.0f;
  // Fills row by row from the south wall, each row centred on x = 0: five columns stand at -4, -2,
  // 0, 2 and 4.
  for (int i = 0; i < characters; ++i) {
    const float x = (static_cast<float>(i % columns) - static_cast<float>(columns - 1) / 2.0f) * spacing;
    const float z = south + static_cast<float>(i / columns) * spacing;
    arena.fireSpawners.push_back({{x, z}, "bench"});
  }
  // At least one king even for 8 characters; 128 characters get four, at x = -6, -2, 2 and 6.
  const int kings = std::max(1, characters / 32);
  for (int k = 0; k < kings; ++k) {
    const float x = (static_cast<float>(k) - static_cast<float>(kings - 1) / 2.0f) * 4.0f;
    arena.iceSpawners.push_back({{x, 6.0f}, "bench"});
  }
  for (int c = 0; c < 8; ++c)
    arena.candles.push_back({{(static_cast<float>(c) - 3.5f) * 4.0f, arena.depth / 2.0f - 4.0f}, "bench"});
  arena.player = {{0.0f, arena.depth / 2.0f - 10.0f}, "bench"};
  // With a single regular layout, every regular level number leads to the arena.
  catalogue->regular = {arena};
  return catalogue;
}

// The measured frames of the arena (up to `limit`, while the play runs); returns how many ran. A function
// of its own so that a profiler can count these frames alone (callgrind --toggle-collect).
[[gnu::noinline]] int ArenaMeasuredFrames(Game& game, int limit) {
  int frames = 0;
  for (; frames < limit && game.State() == GameController::MatchState::Running; ++frames) game.Frame();
  return frames;
}

// Mean frame time of play in the arena, the player steering the ice king (standing), every other
// character computer-driven.
std::optional<double> ArenaFrameMicroseconds(const Options& base, int characters, uint64_t seed) {
  std::unique_ptr<LevelCatalogue> catalogue;
  {
    platform::Engine scratch;
    Options o;
    o.contentDir = base.contentDir;
    scratch.AddService(std::make_unique<platform::Content>(platform::Content::ResolveRoot(o.contentDir)));
    catalogue = ArenaCatalogue(scratch, characters);
  }
  Game game(base, LevelRules::kFirstRegularLevel, "ice", seed, /*autoplay=*/false, std::move(catalogue));
  if (!game.RunUntil(GameController::MatchState::Menu, 600)) return std::nullopt;
  auto* ui = game.engine->FindObjectOfType<UIController>(true);
  if (!ui || !ui->menuPanel) return std::nullopt;
  ui->menuPanel->OnSelectIce();
  if (!game.RunUntil(GameController::MatchState::Running, 600)) return std::nullopt;
  for (int i = 0; i < 30; ++i) game.Frame();  // settle: paths found, crowd moving
  constexpr int kFrames = 240;
  const auto t0 = Clock::now();
  const int frames = ArenaMeasuredFrames(game, kFrames);
  if (frames < kFrames / 2) return std::nullopt;
  return MillisecondsSince(t0) * 1000.0 / frames;
}

// `target` is the text shown and `limit` the number compared, so a call must change both together.
// Without a limit the figure counts as met; with one, a figure without any successful run is not
// met, although its median of 0 would lie under the limit.
BenchFigure Figure(std::string name, std::vector<double> values, std::string unit, std::string target,
                   std::optional<double> limit, std::string note = "") {
  BenchFigure f;
  f.name = std::move(name);
  f.runs = static_cast<int>(values.size());
  f.value = Median(values);
  f.unit = std::move(unit);
  f.target = std::move(target);
  f.met = !limit || (f.runs > 0 && f.value <= *limit);
  f.note = std::move(note);
  return f;
}

std::string Fixed(double v, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
  return buffer;
}

}  // namespace

// Takes its argument by value because it sorts it. An even count gives the mean of the middle two:
// 3, 1, 2, 10 gives 2.5. An empty list gives 0, so callers check the run count to tell this from a
// real zero.
double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string FormatBenchFigure(const BenchFigure& f, bool json) {
  if (json) {
    nlohmann::ordered_json j;
    j["figure"] = f.name;
    // Rounded to three decimals. A figure whose runs all failed shows 0 here, and is recognised by
    // `runs` being 0.
    j["median"] = std::round(f.value * 1000.0) / 1000.0;
    j["unit"] = f.unit;
    j["target"] = f.target.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(f.target);
    j["met"] = f.met;
    j["runs"] = f.runs;
    if (!f.note.empty()) j["note"] = f.note;
    return j.dump();
  }
  char line[512];
  // Small values get a second decimal: 7.254 prints as 7.25, 12.34 as 12.3.
  const std::string value = f.runs == 0 ? std::string("failed") : Fixed(f.value, f.value < 10 ? 2 : 1) + " " + f.unit;
  // The string joined from target and unit is a temporary that lives until the end of this full
  // statement, so its c_str pointer stays valid while snprintf reads it.
  std::snprintf(line, sizeof line, "%-46s %14s  %-10s %-4s %s", f.name.c_str(), value.c_str(),
                f.target.empty() ? "" : (f.target + " " + f.unit).c_str(),
                f.target.empty() ? "" : (f.met ? "ok" : "MISS"), f.note.c_str());
  return line;
}

namespace {

using Print = std::function<void(const BenchFigure&)>;

// A regular level played by the autopilot, on each side.
void MeasureLevels(const Options& options, const Print& print) {
  for (const char* side : {"fire", "ice"}) {
    std::vector<double> perThirty, whole, end;
    for (uint64_t seed = 1; seed <= 5; ++seed)
      if (auto t = PlayOneLevel(options, LevelRules::kFirstRegularLevel, side, seed)) {
        perThirty.push_back(t->perThirtySecondsMs);
        whole.push_back(t->wholeLevelMs);
        end.push_back(t->endFrameMs);
      }
    print(Figure(std::string("level 4 (") + side + "): 30 s of play, autopilot", perThirty, "ms", "<= 10", 10.0,
                 "x" + Fixed(perThirty.empty() ? 0.0 : 30000.0 / std::max(1e-9, Median(perThirty)), 0) +
                     " real time; the outcome's frame " + Fixed(Median(end), 2) + " ms of it"));
    print(Figure(std::string("level 4 (") + side + "): menu to next level", whole, "ms", "<= 10", 10.0));
  }
}

// Reload of "Game": the load at the end of a frame and the next frame's level build (navmesh included).
void MeasureReload(const Options& options, const Print& print) {
  std::vector<double> reloads;
  Game game(options, LevelRules::kFirstRegularLevel, "fire", 1, /*autoplay=*/false);
  if (game.RunUntil(GameController::MatchState::Menu, 600)) {
    for (int i = 0; i < 9; ++i) {
      game.engine->LoadScene(ApplicationManager::kGameScene);
      const auto t0 = Clock::now();
      game.Frame();
      game.Frame();
      const double ms = MillisecondsSince(t0);
      if (game.State() == GameController::MatchState::Menu) reloads.push_back(ms);
    }
  }
  print(Figure("reload of \"Game\" (navmesh rebuild included)", reloads, "ms", "<= 30", 30.0));
}

// Runs this program in a process of its own with `args` and a fresh data folder, the bench's content.
ChildRun RunFreshProcess(const Options& options, std::vector<std::string> args) {
  TempDir dir;
  args.insert(args.end(), {"--data-dir", dir.Path()});
  if (options.contentDir) args.insert(args.end(), {"--content", *options.contentDir});
  return RunChild(args);
}

// Start-up to the menu, in this process and as a fresh process; then ten levels in a process of their own.
void MeasureStartup(const Options& options, const Print& print) {
  std::vector<double> inProcess, process;
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    const auto t0 = Clock::now();
    Game game(options, LevelRules::kFirstRegularLevel, "fire", seed, /*autoplay=*/false);
    if (game.RunUntil(GameController::MatchState::Menu, 600)) inProcess.push_back(MillisecondsSince(t0));
    const ChildRun run = RunFreshProcess(options, {"--headless", "--frames", "2", "--log-level", "error"});
    if (run.status == 0) process.push_back(run.wallMs);
  }
  print(Figure("start-up to the menu, headless (in process)", inProcess, "ms", "<= 300", 300.0));
  print(Figure("start-up to the menu, headless (fresh process)", process, "ms", "<= 300", 300.0,
               "exec to exit, two frames"));
  // Ten levels in a process of their own: start-up, every reload and post-match chain included.
  std::vector<double> tenLevels;
  for (int repeat = 0; repeat < 5; ++repeat) {
    const ChildRun run =
        RunFreshProcess(options, {"--headless", "--autoplay", "--level", "4", "--levels", "10", "--side", "ice",
                                  "--seed", "5", "--ads", "skip", "--log-level", "error"});
    if (run.status == 0) tenLevels.push_back(run.wallMs);
  }
  print(Figure("10-level run from level 4 (ice), fresh process", tenLevels, "ms", "<= 100", 100.0,
               "exec to exit, a fresh durable profile each run"));
}

// Peak memory of headless autoplay runs: ten levels, and the long run (once).
void MeasureMemory(const Options& options, const Print& print) {
  const int longLevels = options.benchLong ? 1000 : 100;
  std::vector<double> ten, many;
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    for (const int levels : {10, longLevels}) {
      if (levels == longLevels && seed > 1) continue;  // the long run once
      const ChildRun run = RunFreshProcess(options, {"--headless", "--autoplay", "--levels", std::to_string(levels),
                                                     "--seed", std::to_string(seed), "--log-level", "error"});
      if (run.status == 0) (levels == 10 ? ten : many).push_back(run.peakMb);
    }
  }
  print(Figure("peak memory, headless 10-level run", ten, "MB", "<= 40", 40.0));
  const double growth = many.empty() || ten.empty() ? 0.0 : Median(many) - Median(ten);
  print(Figure("peak memory, headless " + std::to_string(longLevels) + "-level run", many, "MB", "<= 40", 40.0,
               "growth over the 10-level run " + Fixed(growth, 1) + " MB"));
}

// Per-frame cost against the number of computer characters.
void MeasureArena(const Options& options, const Print& print) {
  double first = 0.0;
  const std::vector<int> counts =
      options.benchCharacters ? std::vector<int>{*options.benchCharacters} : std::vector<int>{8, 32, 128, 512};
  for (const int n : counts) {
    std::vector<double> costs;
    for (uint64_t seed = 1; seed <= 3; ++seed)
      if (auto us = ArenaFrameMicroseconds(options, n, seed)) costs.push_back(*us);
    const double median = Median(costs);
    if (n == 8) first = median;
    print(Figure("frame with " + std::to_string(n) + " computer characters", costs, "us", "", std::nullopt,
                 n == 8 || first <= 0.0 ? ""
                                        : Fixed(median / first, 1) + "x the 8-character frame for " +
                                              std::to_string(n / 8) + "x the characters"));
  }
}

// Balance-simulator throughput: 20 runs (one a level and side) with one job and with every core, the
// sim and its workers' start-up included; then 200 runs on every core, where each worker plays about a
// dozen runs and the figure is the workers' throughput more than their start-up.
void MeasureSim(const Options& options, const Print& print) {
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const int from = LevelRules::kFirstRegularLevel, to = from + 9;
  struct SimFigure {
    int jobs, runs;
    std::string name;
  };
  const std::vector<SimFigure> figures = {
      {1, 1, "sim throughput, 1 job"},
      {cores, 1, "sim throughput, " + std::to_string(cores) + " jobs"},
      {cores, 10, "sim throughput, " + std::to_string(cores) + " jobs, 200 runs"},
  };
  for (const SimFigure& f : figures) {
    const int levelsPlayed = (to - from + 1) * 2 * f.runs;
    std::vector<double> rates;
    for (int repeat = 0; repeat < 3; ++repeat) {
      std::vector<std::string> args;
      if (options.contentDir) args = {"--content", *options.contentDir};
      args.insert(args.end(),
                  {"sim", "--from", std::to_string(from), "--to", std::to_string(to), "--runs", std::to_string(f.runs),
                   "--side", "both", "--jobs", std::to_string(f.jobs), "--json", "--seed", std::to_string(repeat + 1)});
      const ChildRun run = RunChild(args);
      if (run.status == 0 && run.wallMs > 0.0) rates.push_back(levelsPlayed / (run.wallMs / 1000.0));
    }
    print(Figure(f.name, rates, "levels/s", "", std::nullopt,
                 f.runs > 1 ? "levels 4-13, both sides, " + std::to_string(f.runs) + " runs each" : ""));
  }
}

}  // namespace

int RunBench(const Options& options) {
  const bool json = options.json;
  // The measured games log as any run does; only their problems are of interest here.
  const platform::LogLevel logLevel = platform::GetLogLevel();
  if (logLevel < platform::LogLevel::Warn) platform::SetLogLevel(platform::LogLevel::Warn);
  const Print print = [&](const BenchFigure& f) { std::cout << FormatBenchFigure(f, json) << std::endl; };
  auto wanted = [&](const char* group) {
    if (options.benchCharacters) return std::string(group) == "arena";
    return options.benchOnly.empty() || options.benchOnly == group;
  };
  if (!json)
    std::cout << "emberfrost bench: each figure is the median of several runs (Release-like build: "
              << "RelWithDebInfo)\n";
  // The groups in the order they are measured; --only names one.
  const std::pair<const char*, void (*)(const Options&, const Print&)> groups[] = {
      {"level", MeasureLevels},  {"reload", MeasureReload}, {"startup", MeasureStartup},
      {"memory", MeasureMemory}, {"arena", MeasureArena},   {"sim", MeasureSim}};
  for (const auto& [group, measure] : groups)
    if (wanted(group)) measure(options, print);
  platform::SetLogLevel(logLevel);
  return 0;
}

}  // namespace emberfrost::app
