// Command-line parsing lives in this one file (CLI11 is expensive to compile).
#include "app/App.h"
#include "app/Frames.h"
#include "emberfrost/Version.h"
#include "platform/runtime/Printable.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

namespace emberfrost::app {

// A picture size WIDTHxHEIGHT in pixels, each from 64 to 4096 (the gallery's offscreen window).
std::optional<std::pair<int, int>> ParsePictureSize(const std::string& text) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  int w = 0, h = 0;
  const char* wEnd = text.data() + x;
  const char* hEnd = text.data() + text.size();
  const auto [wAt, wError] = std::from_chars(text.data(), wEnd, w);
  const auto [hAt, hError] = std::from_chars(wEnd + 1, hEnd, h);
  if (x == 0 || wError != std::errc() || wAt != wEnd || hError != std::errc() || hAt != hEnd) return std::nullopt;
  if (w < 64 || w > 4096 || h < 64 || h > 4096) return std::nullopt;
  return std::pair{w, h};
}

namespace {
const char* kVersion = "emberfrost " EMBERFROST_VERSION " (commit " EMBERFROST_COMMIT ")";

const char* kExitCodes =
    "Exit status:\n"
    "  0  the run ended as asked (also --help, --version)\n"
    "  1  a headless autoplay level did not end in time, or the event log cannot be read (events)\n"
    "  2  the command line, content, a file named on it or the display is at fault (one message says\n"
    "     which); with no display and no SDL_VIDEODRIVER the window cannot open: use --headless\n";

// CLI11's PositiveNumber names the largest double in its message; this one says it plainly.
CLI::Validator AboveZero() {
  // CLI11 reads the returned string as the verdict: empty accepts the argument, anything else is
  // the error text shown to the user.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double value = 0.0;
        // Written as !(value > 0.0) so that "nan" is refused too: every comparison with NaN is
        // false, and value <= 0.0 would let it through. "0" and "-3" fail the same test, and text
        // that is no number at all fails in lexical_cast.
        if (!CLI::detail::lexical_cast(text, value) || !(value > 0.0))
          return "expected a number above 0, got '" + text + "'";
        return {};
      },
      "> 0", "AboveZero");
}

// A run lasts at least one frame and at most kMaxRunSeconds of game time: a longer figure is a typo, and
// one beyond what a frame count can hold (inf, 1e300) would turn into no frames at all.
CLI::Validator RunSeconds() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double value = 0.0;
        // The 1e-12 keeps a value that lands a rounding error below one frame from being refused,
        // while "0.016" is still too short. isfinite has to be asked separately because NaN would
        // pass both range comparisons.
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < kFrameSeconds - 1e-12 ||
            value > kMaxRunSeconds)
          return "expected a number of seconds from 0.0167 (one frame) to " +
                 std::to_string(static_cast<int64_t>(kMaxRunSeconds)) + ", got '" + text + "'";
        return {};
      },
      "[1/60, 1000000]", "RunSeconds");
}

// The seed is a 64-bit unsigned number written in decimal digits: "-1" or a number too large for it is
// refused rather than wrapped (both would otherwise be the same run as 18446744073709551615).
CLI::Validator SeedNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [at, error] = std::from_chars(text.data(), end, value);
        // from_chars takes no leading space or sign for an unsigned type and stops at the first
        // character it cannot use, so the whole text counts only if it stopped at the end. "12x"
        // leaves at on the "x" and is refused; "18446744073709551616" is one too large and comes
        // back with an out-of-range error.
        if (text.empty() || error != std::errc() || at != end)
          return "expected a whole number from 0 to " + std::to_string(std::numeric_limits<uint64_t>::max()) +
                 ", got '" + text + "'";
        return {};
      },
      "0..2^64-1", "SeedNumber");
}

// An empty folder name would quietly mean "the default folder" (the player's real profile).
CLI::Validator NonEmptyPath() {
  return CLI::Validator(
      [](std::string& text) -> std::string { return text.empty() ? std::string("expected a folder, got ''") : ""; }, "",
      "NonEmptyPath");
}

CLI::Validator LanguageTag() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const bool ok = !text.empty() && text.size() <= 16 && std::all_of(text.begin(), text.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
        });
        return ok ? "" : "expected a language tag such as de or pt-BR, got '" + text + "'";
      },
      "", "LanguageTag");
}

CLI::IsMember Skills() { return CLI::IsMember({"expert", "casual", "novice", "idle"}); }

CLI::Validator PictureSize() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        return ParsePictureSize(text)
                   ? ""
                   : "expected WIDTHxHEIGHT in pixels, each 64 to 4096 (e.g. 844x390), got '" + text + "'";
      },
      "WxH", "PictureSize");
}

// The options of a run; those the checks after parsing look at are kept.
struct RunOptions {
  CLI::Option* headless;
  CLI::Option* screenshot;
  CLI::Option* frameStats;
  CLI::Option* levels;
  CLI::Option* replay;
  // What a replay brings of its own: given beside it, they would be ignored.
  std::vector<CLI::Option*> replayed;
};

RunOptions AddRunOptions(CLI::App& cli, Options& o) {
  auto* headless =
      cli.add_flag("--headless", o.headless, "Run without a window: fixed 1/60 s frames, as fast as the CPU allows");
  auto* seconds = cli.add_option("--seconds", o.seconds,
                                 "Stop after this many seconds of game time (1/60 to 1000000; not with --frames)")
                      ->check(RunSeconds());
  auto* frames = cli.add_option("--frames", o.frames, "Stop after this many frames (1 to 60000000; not with --seconds)")
                     ->check(CLI::Range(int64_t{1}, kMaxRunFrames));
  seconds->excludes(frames);
  auto* seed =
      cli.add_option("--seed", o.seed, "Seed of the run's random source, 0 to 2^64-1 (same seed and input: same run)")
          ->check(SeedNumber());
  cli.add_option("--data-dir", o.dataDir,
                 "Folder of the stored profile and event log (default: $XDG_DATA_HOME/emberfrost)")
      ->check(NonEmptyPath());
  cli.add_option("--content", o.contentDir, "Folder of the game's content files (default: content/ beside the program)")
      ->check(NonEmptyPath());
  cli.add_option(
         "--language", o.language,
         "Show the game in this language (a tag such as de or pt-BR, or pseudo) instead of the chosen or the device's")
      ->check(LanguageTag());
  cli.add_option("--log-level", o.logLevel, "How much the debug log prints: debug, info, warn, error or off")
      ->check(CLI::IsMember({"debug", "info", "warn", "error", "off"}));
  cli.add_flag("--json", o.json, "Print results as one JSON object per line");
  auto* input =
      cli.add_option("--input", o.inputFile, "Feed this input script (JSON) to the game")->check(CLI::ExistingFile);
  auto* level = cli.add_option("--level", o.level, "Play this level number instead of the stored one (not stored)")
                    ->check(CLI::Range(1, 1000000));
  auto* levels = cli.add_option("--levels", o.levels, "Number of levels the autopilot plays (with --autoplay)")
                     ->check(CLI::Range(1, 1000000));
  auto* side = cli.add_option("--side", o.side, "Side the autopilot picks: fire, ice or auto (with --autoplay)")
                   ->check(CLI::IsMember({"fire", "ice", "auto"}));
  auto* autoplay = cli.add_flag("--autoplay", o.autoplay, "Let the computer play the game through its own input");
  auto* skill = cli.add_option("--skill", o.skill,
                               "How well the autopilot plays (with --autoplay): expert (perfect reactions), casual, "
                               "novice or idle (never steers)")
                    ->check(Skills());
  auto* ads =
      cli.add_option(
             "--ads", o.ads,
             "What the local advertisement stand-in does: watch, skip, nofill, error, or mixed (each ad at random)")
          ->check(CLI::IsMember({"watch", "skip", "nofill", "error", "mixed"}));
  auto* dev = cli.add_flag("--dev", o.dev, "Developer mode (short advertisement waits, rewarded time-outs succeed)");
  cli.add_option("--scene", o.scene, "Start in this scene (e.g. SkinTest, NavMeshTester)");
  auto* screenshot = cli.add_option("--screenshot", o.screenshot,
                                    "Write a PNG of the window after the run (use with --frames; not with --headless)");
  auto* frameStats =
      cli.add_flag("--frame-stats", o.frameStats,
                   "In the window: print start-up to first frame, and mean and p99 frame time, when the run ends");
  // Options that would do nothing in the mode asked for are refused rather than quietly ignored.
  for (CLI::Option* autopilotOnly : {levels, side, skill}) autopilotOnly->needs(autoplay);
  cli.add_option("--record", o.record, "Record the seed, gameplay options and every input to this file");
  auto* replay =
      cli.add_option("--replay", o.replay,
                     "Play back a recorded file (its seed, gameplay options and input; not with those options)")
          ->check(CLI::ExistingFile);
  // Started by sim for its worker processes; not for people.
  cli.add_flag("--sim-worker", o.simWorker, "Play the runs a sim hands out on stdin")->group("");
  cli.add_flag("--sim-stop-at-outcome", o.stopAtOutcome, "End each run at its last level's outcome")->group("");
  return {headless, screenshot, frameStats,
          levels,   replay,     {seed, autoplay, level, levels, side, skill, ads, dev, input}};
}

CLI::App* AddSimCommand(CLI::App& cli, Options& o) {
  auto* sim = cli.add_subcommand("sim", "Balance simulator: many seeded autoplay runs per level and side");
  sim->add_option("--from", o.simFrom, "First level")->check(CLI::Range(1, 1000000));
  sim->add_option("--to", o.simTo, "Last level")->check(CLI::Range(1, 1000000));
  sim->add_option("--runs", o.simRuns, "Runs per level and side")->check(CLI::Range(1, 100000));
  sim->add_option("--side", o.simSide, "fire, ice or both")->check(CLI::IsMember({"fire", "ice", "both"}));
  sim->add_option("--seed", o.seed, "Seed of the first run (0 to 2^64-1)")->check(SeedNumber());
  sim->add_option("--skill", o.skill, "How well the autopilot plays: expert, casual, novice or idle")->check(Skills());
  sim->add_option("--reports", o.simReports, "Also write every run's report line (JSON) to this file, in run order")
      ->check(NonEmptyPath());
  sim->add_option("--jobs", o.simJobs, "Worker processes (default: the number of cores)")->check(CLI::Range(1, 256));
  sim->add_flag("--outcomes-only", o.simOutcomesOnly,
                "With --reports: end every run at its outcome, as without (faster; the reports' gold and storedLevel "
                "are then those of the outcome)");
  sim->add_flag("--json", o.json, "One JSON object per row");
  sim->add_flag("--process-per-run", o.simProcessPerRun,
                "Play each run in a process of its own (slower; the table is the same)");
  return sim;
}

CLI::App* AddEventsCommand(CLI::App& cli, Options& o) {
  auto* events = cli.add_subcommand("events", "Print the events the game reported to analytics");
  events->add_option("--data-dir", o.dataDir, "Folder of the stored profile and event log")->check(NonEmptyPath());
  events->add_flag("--json", o.json, "One JSON object per line");
  events->add_option("--tail", o.tail, "Only the last N events")->check(AboveZero());
  return events;
}

CLI::App* AddBenchCommand(CLI::App& cli, Options& o) {
  auto* bench = cli.add_subcommand("bench", "Measure the performance targets and print the figures");
  bench->add_flag("--json", o.json, "One JSON object per figure");
  bench->add_flag("--long", o.benchLong, "Measure the memory of a 1,000-level run (instead of 100 levels)");
  bench->add_option("--only", o.benchOnly, "Measure one group of figures: level, reload, startup, memory, arena or sim")
      ->check(CLI::IsMember({"level", "reload", "startup", "memory", "arena", "sim"}));
  bench
      ->add_option("--characters", o.benchCharacters,
                   "Measure only the arena frame, with N computer characters (for profiling its frames alone, "
                   "e.g. under callgrind with --toggle-collect='*ArenaMeasuredFrames*')")
      ->check(CLI::Range(1, 4096));
  return bench;
}

CLI::App* AddGalleryCommand(CLI::App& cli, Options& o) {
  auto* gallery = cli.add_subcommand(
      "gallery",
      "Write the fixed set of seeded pictures of the game (540x960 unless --size) into DIR (no display needed)");
  gallery->add_option("DIR", o.galleryDir, "Folder of the pictures (made when missing)")->required();
  gallery->add_option("--seed", o.seed, "Seed of every picture's run");
  gallery->add_option("--language", o.language, "Draw the pictures in this language (de, pt-BR, pseudo, ...)")
      ->check(LanguageTag());
  gallery
      ->add_option("--size", o.gallerySize,
                   "Draw the pictures at WIDTHxHEIGHT pixels instead of 540x960 (844x390: a phone on its side)")
      ->check(PictureSize());
  return gallery;
}

// Options given together that cannot go together: said once, with exit status 2.
std::optional<int> RefuseCombinations(const RunOptions& run) {
  if (run.headless->count() > 0)
    for (const CLI::Option* windowOnly : {run.screenshot, run.frameStats})
      if (windowOnly->count() > 0) {
        std::cerr << "emberfrost: " << windowOnly->get_name() << " is about the window, and --headless opens none\n"
                  << "(run 'emberfrost --help' for the options)\n";
        return 2;
      }
  if (run.replay->count() > 0) {
    std::string given;
    for (const CLI::Option* option : run.replayed)
      if (option->count() > 0) given += (given.empty() ? "" : ", ") + option->get_name();
    if (!given.empty()) {
      std::cerr << "emberfrost: --replay plays the recording's own seed, gameplay options and input; it cannot be "
                   "combined with "
                << given << "\n";
      return 2;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"Emberfrost: light every candle before the ice king freezes you, or be the king.", "emberfrost"};
  cli.set_version_flag("--version", kVersion, "Print the version and exit");
  cli.get_formatter()->column_width(34);
  cli.footer(kExitCodes);
  const RunOptions run = AddRunOptions(cli, o);
  CLI::App* sim = AddSimCommand(cli, o);
  CLI::App* events = AddEventsCommand(cli, o);
  CLI::App* bench = AddBenchCommand(cli, o);
  CLI::App* gallery = AddGalleryCommand(cli, o);
  cli.require_subcommand(0, 1);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // The message quotes the arguments as given.
    std::cerr << "emberfrost: " << platform::Printable(e.what(), 1000)
              << "\n(run 'emberfrost --help' for the options)\n";
    return 2;
  }
  if (const std::optional<int> refused = RefuseCombinations(run)) return refused;
  o.levelsGiven = run.levels->count() > 0;
  if (sim->parsed()) o.command = "sim";
  if (events->parsed()) o.command = "events";
  if (bench->parsed()) o.command = "bench";
  if (gallery->parsed()) o.command = "gallery";
  if (o.command == "sim" && o.simTo < o.simFrom) {
    std::cerr << "emberfrost: sim: --to (" << o.simTo << ") is below --from (" << o.simFrom << ")\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace emberfrost::app
