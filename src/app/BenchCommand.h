#pragma once
// emberfrost bench: measures the game's performance targets and prints each figure as the median of
// several runs, beside its target:
//  - a regular level played headless by the autopilot: wall time per 30 s of play (target <= 30 ms),
//    and the whole level from the menu to the next level's load;
//  - a reload of "Game" with its navigation mesh rebuild (<= 30 ms); start-up to the menu headless, in
//    the process and as a fresh process (<= 300 ms);
//  - peak memory of a headless 10-level run (<= 40 MB) and of a 100-level run (1,000 with --long): no
//    growth between them;
//  - per-frame cost with 8, 32, 128 and 512 computer characters in a large test arena (about linear);
//  - balance-simulator throughput, levels per second with one job and with every core.
// With --json each figure is one JSON object on its own line; --only GROUP measures one group and
// --characters N the arena frame with N characters alone (for profiling).
#include "app/App.h"

#include <string>
#include <vector>

namespace emberfrost::app {

struct BenchFigure {
  std::string name;
  double value = 0.0;  // the median
  std::string unit;    // "ms", "us", "MB", "levels/s", ...
  std::string target;  // e.g. "<= 30", or "" when the figure has no target of its own
  bool met = true;     // the target is met (true when there is none)
  int runs = 0;        // how many measurements the median is of
  std::string note;    // what else the reader needs (spread, ratio)
};

std::string FormatBenchFigure(const BenchFigure& figure, bool json);
double Median(std::vector<double> values);

int RunBench(const Options& options);

}  // namespace emberfrost::app
