// Command-line parsing lives in this one file (CLI11 is expensive to compile).
#include "app/App.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace emberfrost::app {

namespace {
const char* kVersion = "emberfrost 0.1.0";

// CLI11's PositiveNumber names the largest double in its message; this one says it plainly.
CLI::Validator AboveZero() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double value = 0.0;
        if (!CLI::detail::lexical_cast(text, value) || !(value > 0.0))
          return "expected a number above 0, got '" + text + "'";
        return {};
      },
      "> 0", "AboveZero");
}
}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"Emberfrost: light every candle before the ice king freezes you, or be the king.",
               "emberfrost"};
  cli.set_version_flag("--version", kVersion, "Print the version and exit");
  cli.get_formatter()->column_width(34);

  cli.add_flag("--headless", o.headless, "Run without a window: fixed 1/60 s frames, as fast as the CPU allows");
  cli.add_option("--seconds", o.seconds, "Stop after this many seconds of game time")->check(AboveZero());
  cli.add_option("--frames", o.frames, "Stop after this many frames")->check(AboveZero());
  cli.add_option("--seed", o.seed, "Seed of the run's random source (same seed and input: same run)");
  cli.add_option("--data-dir", o.dataDir, "Folder of the stored profile and event log (default: $XDG_DATA_HOME/emberfrost)");
  cli.add_option("--content", o.contentDir, "Folder of the game's content files (default: content/ beside the program)");
  cli.add_option("--log-level", o.logLevel, "How much the debug log prints: debug, info, warn, error or off")
      ->check(CLI::IsMember({"debug", "info", "warn", "error", "off"}));
  cli.add_flag("--json", o.json, "Print results as one JSON object per line");
  cli.add_option("--input", o.inputFile, "Feed this input script (JSON) to the game")->check(CLI::ExistingFile);
  cli.add_option("--level", o.level, "Play this level number instead of the stored one (not stored)")
      ->check(CLI::Range(1, 1000000));
  cli.add_option("--levels", o.levels, "Number of levels to play with --autoplay")->check(CLI::Range(1, 1000000));
  cli.add_option("--side", o.side, "Side the autopilot picks: fire, ice or auto")
      ->check(CLI::IsMember({"fire", "ice", "auto"}));
  cli.add_flag("--autoplay", o.autoplay, "Let the computer play the game through its own input");
  cli.add_option("--ads", o.ads,
                 "What the local advertisement stand-in does: watch, skip, nofill, error, or mixed (each ad at random)")
      ->check(CLI::IsMember({"watch", "skip", "nofill", "error", "mixed"}));
  cli.add_flag("--dev", o.dev, "Developer mode (short advertisement waits, rewarded time-outs succeed)");
  cli.add_option("--scene", o.scene, "Start in this scene (e.g. SkinTest, NavMeshTester)");
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the window after the run (use with --frames)");
  cli.add_flag("--frame-stats", o.frameStats,
               "In the window: print start-up to first frame, and mean and p99 frame time, when the run ends");
  cli.add_option("--record", o.record, "Record the seed, gameplay options and every input to this file");
  cli.add_option("--replay", o.replay, "Play back a recorded file")->check(CLI::ExistingFile);

  auto* sim = cli.add_subcommand("sim", "Balance simulator: many seeded autoplay runs per level and side");
  sim->add_option("--from", o.simFrom, "First level")->check(CLI::Range(1, 1000000));
  sim->add_option("--to", o.simTo, "Last level")->check(CLI::Range(1, 1000000));
  sim->add_option("--runs", o.simRuns, "Runs per level and side")->check(CLI::Range(1, 100000));
  sim->add_option("--side", o.simSide, "fire, ice or both")->check(CLI::IsMember({"fire", "ice", "both"}));
  sim->add_option("--seed", o.seed, "Seed of the first run");
  sim->add_option("--jobs", o.simJobs, "Worker processes (default: the number of cores)")->check(CLI::Range(1, 256));
  sim->add_flag("--json", o.json, "One JSON object per row");
  auto* events = cli.add_subcommand("events", "Print the events the game reported to analytics");
  events->add_option("--data-dir", o.dataDir, "Folder of the stored profile and event log");
  events->add_flag("--json", o.json, "One JSON object per line");
  events->add_option("--tail", o.tail, "Only the last N events")->check(AboveZero());
  auto* bench = cli.add_subcommand("bench", "Measure the performance targets and print the figures");
  bench->add_flag("--json", o.json, "One JSON object per figure");
  bench->add_flag("--long", o.benchLong, "Measure the memory of a 1,000-level run (instead of 100 levels)");
  bench->add_option("--only", o.benchOnly, "Measure one group of figures: level, reload, startup, memory, arena or sim")
      ->check(CLI::IsMember({"level", "reload", "startup", "memory", "arena", "sim"}));
  auto* gallery = cli.add_subcommand("gallery", "Write the fixed set of seeded 540x960 pictures of the game into DIR (no display needed)");
  gallery->add_option("DIR", o.galleryDir, "Folder of the pictures (made when missing)")->required();
  gallery->add_option("--seed", o.seed, "Seed of every picture's run");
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
    std::cerr << "emberfrost: " << e.what() << "\n(run 'emberfrost --help' for the options)\n";
    return 2;
  }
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
