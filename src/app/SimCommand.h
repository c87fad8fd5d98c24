#pragma once
#include "app/App.h"

#include <map>
#include <string>
#include <vector>

namespace emberfrost::app {

// One level's result as the headless autoplay prints it (one JSON object per line with --json).
struct LevelReport {
  int level = 0;
  std::string layout;
  bool bonus = false;
  std::string side;              // "FIRE" / "ICE"
  std::string skill = "expert";  // the autopilot's: "expert", "casual", "novice", "idle"
  std::string outcome;           // "win" / "lose"
  std::string reason;            // "" (null), "Frozen", "Timeout", "AllLit"
  double seconds = 0.0;
  int candles = 0;
  int candlesLit = 0;
  int collectedGold = 0;
  int gold = 0;
  int storedLevel = 0;
};

// Parses one report line; false when the line is not a level report.
bool ParseLevelReport(const std::string& line, LevelReport& out);

struct SimRow {
  int level = 0;
  std::string layout;
  std::string side;
  std::string skill = "expert";
  int runs = 0;
  int wins = 0;
  int errors = 0;  // runs that crashed or printed no report
  double meanSeconds = 0.0;
  double p90Seconds = 0.0;
  std::map<std::string, int> lossReasons;
};

// Aggregates the reports of one level and side.
SimRow Aggregate(int level, const std::string& side, const std::vector<LevelReport>& reports, int errors);
std::string FormatSimRowJson(const SimRow& row);

// The results of a sim's runs kept by run, so that a row aggregates its runs in run order whatever order
// the worker processes finish in (a sum of seconds depends on its order: the same seed prints the same table).
class SimResults {
 public:
  // `rowOfRun[i]`: the row (level and side) run i belongs to.
  SimResults(std::vector<size_t> rowOfRun, size_t rows);
  // Run `run` printed `report`.
  void Record(size_t run, const LevelReport& report);
  // Run `run` crashed or printed no report; `why` says how (the first failure's reason is kept).
  void Fail(size_t run, const std::string& why = {});
  int Failures() const { return failures_; }
  // The first failed run's index and reason (the reason may be empty); meaningful when Failures() > 0.
  size_t FirstFailedRun() const { return firstFailedRun_; }
  const std::string& FirstFailure() const { return firstFailure_; }
  // The row's recorded reports and failures, aggregated in run order. A run neither recorded nor failed
  // (its report was for the other side) is not counted.
  SimRow Row(size_t row, int level, const std::string& side) const;
  // Run `run`'s report, or null when it was not recorded.
  const LevelReport* ReportOf(size_t run) const;

 private:
  std::vector<size_t> rowOfRun_;
  std::vector<LevelReport> reports_;  // by run
  std::vector<char> state_;           // by run: 0 none, 1 report, 2 failed
  size_t rows_;
  int failures_ = 0;
  size_t firstFailedRun_ = 0;
  std::string firstFailure_;
};

// emberfrost sim: seeded autoplay runs per level and side over worker processes. Each worker plays many
// runs one after the other, each in a fresh engine with a profile and event log kept in memory only, so a
// run gives what a process of its own would (--process-per-run runs each in its own process instead).
int RunSim(const Options& options);

// The worker side (--sim-worker): reads runs from stdin, one "<level> <fire|ice> <seed>" per line, plays
// each as `--headless --autoplay` with those values would, prints its report lines and then
// "#end <exit status>". Ends at the end of its input.
int RunSimWorker(const Options& options);

}  // namespace emberfrost::app
