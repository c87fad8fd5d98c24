#include "app/SimCommand.h"
#include "app/AutoplayReport.h"

#include "core/GameData.h"
#include "core/LevelRules.h"
#include "cosmetics/CosmeticContent.h"
#include "platform/audio/SoundRecipe.h"
#include "platform/content/Content.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Printable.h"
#include "world/MapController.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <optional>
#include <thread>

namespace emberfrost::app {

namespace {

using Json = nlohmann::json;

struct Job {
  int level;
  std::string side;  // "fire" / "ice"
  uint64_t seed;
  size_t row;
};

std::string SelfExe() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("emberfrost") : path.string();
}

// Set by SIGINT or SIGTERM while a sim runs: no run starts after it, the runs in progress are stopped
// (and not counted), and the table of the runs that finished is printed.
volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void OnSimInterrupt(int signo) { gInterrupted = signo; }

// Ends the children: SIGTERM, up to three seconds to end, then SIGKILL. Every one is reaped.
void StopChildren(std::vector<pid_t> pids) {
  for (const pid_t pid : pids) kill(pid, SIGTERM);
  for (int waited = 0; waited < 150 && !pids.empty(); ++waited) {
    pids.erase(std::remove_if(pids.begin(), pids.end(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
               pids.end());
    if (!pids.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const pid_t pid : pids) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// How a child ended, for a failed run's reason.
std::string HowItEnded(int status) {
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "exited with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// The last line of the text that is not blank.
std::string LastLine(const std::string& text) {
  size_t end = text.find_last_not_of("\r\n \t");
  if (end == std::string::npos) return {};
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// A child process of this program: its stdout (and, for a worker, its stdin) on pipes.
struct Child {
  pid_t pid = -1;
  int out = -1;  // read end of its stdout
  int in = -1;   // write end of its stdin (-1: none)
};

// In a child that is not replaced by exec every descriptor of the parent stays open, among them the
// pipes of the other workers (a worker that kept another's stdin open would keep it from seeing its end).
void CloseInheritedDescriptors() {
#ifndef __EMSCRIPTEN__  // the browser's C library has no close_range (and no workers to start)
  if (close_range(3, ~0U, 0) == 0) return;
#endif
  const long last = sysconf(_SC_OPEN_MAX);
  for (int fd = 3; fd < (last > 0 ? last : 1024); ++fd) close(fd);
}

// Starts `args` with stdout on a pipe, stdin on a pipe when `withInput`, and stderr dropped (the log of a
// run is not the table's). With `inProcess` the child does not exec: it runs inProcess() (which gets the
// same arguments) in its copy of this process and exits with its status, without the parent's exit handlers.
bool Spawn(const std::vector<std::string>& args, bool withInput, Child& c,
           const std::function<int()>& inProcess = nullptr, const std::string& errorFile = {}) {
  // Whatever the parent has buffered must not be written twice.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  int outFds[2], inFds[2] = {-1, -1};
  if (pipe2(outFds, O_CLOEXEC) != 0) return false;
  if (withInput && pipe2(inFds, O_CLOEXEC) != 0) {
    close(outFds[0]);
    close(outFds[1]);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {outFds[0], outFds[1], inFds[0], inFds[1]})
      if (fd >= 0) close(fd);
    return false;
  }
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);  // the parent ignores it; an ignored signal would stay ignored across exec
    signal(SIGINT, SIG_DFL);   // the parent's interruption handlers are the parent's
    signal(SIGTERM, SIG_DFL);
    dup2(outFds[1], STDOUT_FILENO);
    if (withInput) dup2(inFds[0], STDIN_FILENO);
    // Stderr to the run's own file when it has one (a failed run says why), else dropped.
    int errors = errorFile.empty() ? -1 : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (errors < 0) errors = open("/dev/null", O_WRONLY);
    if (errors >= 0) dup2(errors, STDERR_FILENO);
    if (inProcess) {
      CloseInheritedDescriptors();
      int status = 2;
      try {
        status = inProcess();
      } catch (...) {}
      std::cout.flush();
      std::fflush(nullptr);
      _exit(status);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    const std::string failed = "emberfrost: sim: cannot run " + args[0] + ": " + std::strerror(errno) + "\n";
    if (write(STDERR_FILENO, failed.data(), failed.size()) < 0) _exit(127);
    _exit(127);
  }
  close(outFds[1]);
  if (withInput) close(inFds[0]);
  c.pid = pid;
  c.out = outFds[0];
  c.in = withInput ? inFds[1] : -1;
  return true;
}

// The level report a run printed, if any (the last one: a run plays one level).
bool FindReport(const std::string& output, LevelReport& report) {
  bool found = false;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (ParseLevelReport(line, report)) found = true;
  return found;
}

// What every run of a sim is given besides its level, side and seed: the headless autoplay of one level
// with its report as JSON, and the sim's own options that change play.
std::vector<std::string> RunArguments(const std::string& exe, const Options& o) {
  std::vector<std::string> args = {exe, "--headless", "--autoplay", "--json",      "--levels",
                                   "1", "--skill",    o.skill,      "--log-level", "error"};
  if (o.contentDir) {
    args.push_back("--content");
    args.push_back(*o.contentDir);
  }
  return args;
}

// A content error shown to the user is cut to this many bytes.
constexpr size_t kMessageBytes = 4000;

// The marker a worker prints after each run's output: "#end <exit status>".
constexpr const char* kEndMarker = "#end ";

// Where the end marker's line starts in `output`, or npos.
size_t MarkerLine(const std::string& output) {
  for (size_t at = output.find(kEndMarker); at != std::string::npos; at = output.find(kEndMarker, at + 1))
    if (at == 0 || output[at - 1] == '\n') return at;
  return std::string::npos;
}

// Records one finished run: its report when it exited with 0 and printed one for the side asked for;
// `why` says how a run that did not exit well ended.
void Conclude(SimResults& results, size_t run, const Job& job, bool exitedWell, const std::string& output,
              const std::string& why) {
  LevelReport report;
  const bool found = FindReport(output, report);
  if (!exitedWell || !found) {
    results.Fail(run, !exitedWell ? why : "it printed no level report");
    return;
  }
  if ((job.side == "fire") == (report.side == "FIRE")) results.Record(run, report);
}

// A run in a process of its own: the process, what it printed so far and its data folder.
struct OwnProcessRun {
  Child child;
  std::string output;
  std::filesystem::path dataDir;
  size_t run = 0;
};

// Starts `job` (run number `run`) in a process of its own, with a fresh data folder in `tmp` (the
// temporary folder, or `tmpError` saying why there is none). Without a process, `why` says what failed.
std::optional<OwnProcessRun> StartOwnProcess(const std::vector<std::string>& base, const Job& job, size_t run,
                                             const std::filesystem::path& tmp, const std::error_code& tmpError,
                                             std::string& why) {
  if (tmpError) {
    const char* named = std::getenv("TMPDIR");
    why = "no temporary folder (TMPDIR " + std::string(named ? named : "") + "): " + tmpError.message();
    return std::nullopt;
  }
  // mkdtemp replaces the six trailing placeholder characters.
  std::string pattern = (tmp / ("emberfrost-sim-" + std::string(6, 'X'))).string();
  if (!mkdtemp(pattern.data())) {
    why = "cannot make a temporary folder in " + tmp.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  OwnProcessRun r;
  r.run = run;
  r.dataDir = pattern;
  std::vector<std::string> args = base;
  args.insert(args.end(), {"--level", std::to_string(job.level), "--side", job.side, "--seed", std::to_string(job.seed),
                           "--data-dir", (r.dataDir / "data").string()});
  if (!Spawn(args, false, r.child, nullptr, (r.dataDir / "errors.txt").string())) {
    why = std::string("cannot start a process: ") + std::strerror(errno);
    std::error_code ec;
    std::filesystem::remove_all(r.dataDir, ec);
    return std::nullopt;
  }
  return r;
}

// Why a run's process that did not exit well ended: how, and the last line it wrote to its errors file.
std::string WhyOwnProcessFailed(int status, const std::filesystem::path& dataDir) {
  std::ifstream errors(dataDir / "errors.txt");
  std::ostringstream text;
  text << errors.rdbuf();
  const std::string said = LastLine(text.str());
  return HowItEnded(status) + (said.empty() ? "" : ": " + said);
}

// One process per run, each with a data directory of its own on disk (as a player's run is).
void RunEachInItsOwnProcess(const Options& o, const std::vector<Job>& jobs, int jobsAtOnce, SimResults& results,
                            const std::function<void()>& onDone) {
  std::vector<std::string> base = RunArguments(SelfExe(), o);
  if (o.simOutcomesOnly) base.push_back("--sim-stop-at-outcome");
  // The temporary folder is the one TMPDIR names (else /tmp).
  std::error_code tmpError;
  const std::filesystem::path tmp = std::filesystem::temp_directory_path(tmpError);
  std::vector<OwnProcessRun> running;
  auto finish = [](OwnProcessRun& r) {
    close(r.child.out);
    std::error_code ec;
    std::filesystem::remove_all(r.dataDir, ec);
  };
  size_t next = 0;
  while ((next < jobs.size() || !running.empty()) && !gInterrupted) {
    while (next < jobs.size() && static_cast<int>(running.size()) < jobsAtOnce && !gInterrupted) {
      const size_t run = next++;
      std::string why;
      if (std::optional<OwnProcessRun> started = StartOwnProcess(base, jobs[run], run, tmp, tmpError, why)) {
        running.push_back(std::move(*started));
      } else {
        results.Fail(run, why);
        onDone();
      }
    }
    std::vector<pollfd> fds;
    for (const OwnProcessRun& r : running) fds.push_back({r.child.out, POLLIN, 0});
    if (fds.empty()) continue;
    poll(fds.data(), fds.size(), 1000);
    if (gInterrupted) break;
    for (size_t i = running.size(); i-- > 0;) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      OwnProcessRun& r = running[i];
      char buffer[4096];
      const ssize_t n = read(r.child.out, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;  // a signal (the sim's interruption): not the output's end
      if (n > 0) {
        r.output.append(buffer, static_cast<size_t>(n));
        continue;
      }
      int status = 0;
      while (waitpid(r.child.pid, &status, 0) < 0 && errno == EINTR) {}
      const bool exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      const std::string why = exitedWell ? std::string() : WhyOwnProcessFailed(status, r.dataDir);
      finish(r);
      Conclude(results, r.run, jobs[r.run], exitedWell, r.output, why);
      onDone();
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Interrupted: the runs in progress are stopped and not counted; their folders go.
  std::vector<pid_t> pids;
  for (const OwnProcessRun& r : running) pids.push_back(r.child.pid);
  StopChildren(pids);
  for (OwnProcessRun& r : running) finish(r);
}

// A worker is a copy of this process (no exec: the program and its libraries are loaded already) that
// reads its options from the same command line a worker process would be started with.
int PlayAsWorker(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Options worker;
  if (const std::optional<int> status = ParseOptions(static_cast<int>(words.size()), argv.data(), worker))
    return *status;
  platform::LogLevel level;
  if (platform::ParseLogLevel(worker.logLevel, level)) platform::SetLogLevel(level);
  return RunSimWorker(worker);
}

// Worker processes that each play many runs one after the other (RunSimWorker): a run is handed to a
// worker as one line on its stdin, and its output ends with the end marker. A worker that dies fails the
// run it was playing and is replaced while runs are left.
class WorkerRuns {
 public:
  WorkerRuns(const Options& o, const std::vector<Job>& jobs, SimResults& results, const std::function<void()>& onDone)
      : jobs_(jobs), results_(results), onDone_(onDone), args_(RunArguments(SelfExe(), o)) {
    args_.push_back("--sim-worker");
    // The table reads only what a level's outcome decides (side, outcome, reason, seconds): without a
    // reports file, whose gold and stored level come after the post-match chain, a run ends there.
    if (!o.simReports || o.simOutcomesOnly) args_.push_back("--sim-stop-at-outcome");
  }

  void Run(int jobsAtOnce) {
    const int workerCount = std::min<int>(jobsAtOnce, static_cast<int>(jobs_.size()));
    while ((next_ < jobs_.size() || !workers_.empty()) && !gInterrupted) {
      HireUpTo(workerCount);
      if (workers_.empty()) continue;
      std::vector<pollfd> fds;
      for (const Worker& w : workers_) fds.push_back({w.child.out, POLLIN, 0});
      poll(fds.data(), fds.size(), 1000);
      if (gInterrupted) break;
      for (size_t i = workers_.size(); i-- > 0;) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)) || ReadFrom(workers_[i])) continue;
        Ended(workers_[i]);
        workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    StopAll();
  }

 private:
  struct Worker {
    Child child;
    std::string output;     // of the run in progress, not yet concluded
    size_t run = SIZE_MAX;  // the run in progress (SIZE_MAX: idle)
  };

  // Starts workers, each with a run, until there are `count` or no run is left. When no process can be
  // started, the runs that no worker can take fail.
  void HireUpTo(int count) {
    while (static_cast<int>(workers_.size()) < count && next_ < jobs_.size()) {
      Worker w;
      if (!Spawn(args_, true, w.child, [this] { return PlayAsWorker(args_); })) {
        const std::string why = std::string("cannot start a worker process: ") + std::strerror(errno);
        if (++spawnFailures_ > 3 && workers_.empty()) {
          for (; next_ < jobs_.size(); ++next_) {
            results_.Fail(next_, why);
            onDone_();
          }
        }
        return;
      }
      workers_.push_back(std::move(w));
      HandOut(workers_.back());
    }
  }

  // The next run to the worker; with none left, its stdin is closed and it ends.
  void HandOut(Worker& w) {
    if (next_ >= jobs_.size()) {
      if (w.child.in >= 0) close(w.child.in);
      w.child.in = -1;
      return;
    }
    const size_t run = next_++;
    const Job& job = jobs_[run];
    const std::string line = std::to_string(job.level) + " " + job.side + " " + std::to_string(job.seed) + "\n";
    w.run = run;
    w.output.clear();
    if (write(w.child.in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      // The worker is gone: the run fails when its output ends.
      close(w.child.in);
      w.child.in = -1;
    }
  }

  // Reads what the worker printed; false once its output has ended.
  bool ReadFrom(Worker& w) {
    char buffer[4096];
    const ssize_t n = read(w.child.out, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;  // a signal (the sim's interruption): not the output's end
    if (n <= 0) return false;
    w.output.append(buffer, static_cast<size_t>(n));
    ConcludeMarkedRuns(w);
    return true;
  }

  // A run ends with its marker line; the worker then takes the next run.
  void ConcludeMarkedRuns(Worker& w) {
    while (w.run != SIZE_MAX) {
      const size_t at = MarkerLine(w.output);
      const size_t lineEnd = at == std::string::npos ? at : w.output.find('\n', at);
      if (lineEnd == std::string::npos) break;  // the run goes on, or its marker line is not whole yet
      // "#end <status>[ <why>]"
      const size_t statusAt = at + std::strlen(kEndMarker);
      const int status = std::atoi(w.output.c_str() + statusAt);
      const size_t space = w.output.find(' ', statusAt);
      const std::string said =
          space != std::string::npos && space < lineEnd ? w.output.substr(space + 1, lineEnd - space - 1) : "";
      Conclude(results_, w.run, jobs_[w.run], status == 0, w.output.substr(0, at),
               "exited with status " + std::to_string(status) + (said.empty() ? "" : ": " + said));
      onDone_();
      w.run = SIZE_MAX;
      w.output.erase(0, lineEnd + 1);
      HandOut(w);
    }
  }

  // The worker has ended: after its last run, or in the middle of one (that run fails).
  void Ended(Worker& w) {
    int status = 0;
    while (waitpid(w.child.pid, &status, 0) < 0 && errno == EINTR) {}
    close(w.child.out);
    if (w.child.in >= 0) close(w.child.in);
    if (w.run != SIZE_MAX) {
      results_.Fail(w.run, "its worker process " + HowItEnded(status) + " in the middle of it");
      onDone_();
    }
  }

  // Interrupted: the runs in progress are stopped and not counted.
  void StopAll() {
    std::vector<pid_t> pids;
    for (Worker& w : workers_) {
      pids.push_back(w.child.pid);
      if (w.child.in >= 0) close(w.child.in);
    }
    StopChildren(pids);
    for (Worker& w : workers_) close(w.child.out);
  }

  const std::vector<Job>& jobs_;
  SimResults& results_;
  const std::function<void()>& onDone_;
  std::vector<std::string> args_;
  std::vector<Worker> workers_;
  size_t next_ = 0;
  int spawnFailures_ = 0;
};

void RunOnWorkers(const Options& o, const std::vector<Job>& jobs, int jobsAtOnce, SimResults& results,
                  const std::function<void()>& onDone) {
  WorkerRuns(o, jobs, results, onDone).Run(jobsAtOnce);
}

double Percentile90(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  // Nearest rank.
  const size_t rank = static_cast<size_t>(std::ceil(0.9 * static_cast<double>(values.size())));
  return values[std::max<size_t>(rank, 1) - 1];
}

}  // namespace

bool ParseLevelReport(const std::string& line, LevelReport& out) {
  Json j = Json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("outcome") || !j.contains("level")) return false;
  try {
    out.level = j.at("level").get<int>();
    out.layout = j.value("layout", "");
    out.bonus = j.value("bonus", false);
    out.side = j.value("side", "");
    out.skill = j.value("skill", "expert");
    out.outcome = j.at("outcome").get<std::string>();
    out.reason = j.contains("reason") && j["reason"].is_string() ? j["reason"].get<std::string>() : "";
    out.seconds = j.value("seconds", 0.0);
    out.candles = j.value("candles", 0);
    out.candlesLit = j.value("candlesLit", 0);
    out.collectedGold = j.value("collectedGold", 0);
    out.gold = j.value("gold", 0);
    out.storedLevel = j.value("storedLevel", 0);
  } catch (const Json::exception&) {
    return false;
  }
  return true;
}

SimRow Aggregate(int level, const std::string& side, const std::vector<LevelReport>& reports, int errors) {
  SimRow row;
  row.level = level;
  row.side = side;
  row.errors = errors;
  row.runs = static_cast<int>(reports.size()) + errors;
  std::vector<double> seconds;
  for (const LevelReport& r : reports) {
    if (row.layout.empty()) row.layout = r.layout;
    if (r.outcome == "win")
      ++row.wins;
    else
      ++row.lossReasons[r.reason.empty() ? "none" : r.reason];
    seconds.push_back(r.seconds);
  }
  if (!seconds.empty()) {
    double sum = 0.0;
    for (double s : seconds) sum += s;
    row.meanSeconds = sum / static_cast<double>(seconds.size());
    row.p90Seconds = Percentile90(seconds);
  }
  return row;
}

SimResults::SimResults(std::vector<size_t> rowOfRun, size_t rows)
    : rowOfRun_(std::move(rowOfRun)), reports_(rowOfRun_.size()), state_(rowOfRun_.size(), 0), rows_(rows) {}

void SimResults::Record(size_t run, const LevelReport& report) {
  if (run >= reports_.size()) return;
  reports_[run] = report;
  state_[run] = 1;
}

void SimResults::Fail(size_t run, const std::string& why) {
  if (run >= state_.size() || state_[run] == 2) return;
  state_[run] = 2;
  if (failures_++ == 0) {
    firstFailedRun_ = run;
    firstFailure_ = why;
  }
}

const LevelReport* SimResults::ReportOf(size_t run) const {
  return run < state_.size() && state_[run] == 1 ? &reports_[run] : nullptr;
}

SimRow SimResults::Row(size_t row, int level, const std::string& side) const {
  std::vector<LevelReport> reports;
  int errors = 0;
  if (row < rows_) {
    for (size_t run = 0; run < rowOfRun_.size(); ++run) {
      if (rowOfRun_[run] != row) continue;
      if (state_[run] == 1)
        reports.push_back(reports_[run]);
      else if (state_[run] == 2)
        ++errors;
    }
  }
  return Aggregate(level, side, reports, errors);
}

std::string FormatSimRowJson(const SimRow& row) {
  Json j;
  j["level"] = row.level;
  j["layout"] = row.layout;
  j["side"] = row.side;
  j["skill"] = row.skill;
  j["runs"] = row.runs;
  j["wins"] = row.wins;
  j["winRate"] = row.runs > 0 ? static_cast<double>(row.wins) / row.runs : 0.0;
  j["meanSeconds"] = std::round(row.meanSeconds * 100.0) / 100.0;
  j["p90Seconds"] = std::round(row.p90Seconds * 100.0) / 100.0;
  j["lossReasons"] = row.lossReasons;
  j["errors"] = row.errors;
  return j.dump();
}

int RunSimWorker(const Options& base) {
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream fields(line);
    int level = 0;
    std::string side;
    uint64_t seed = 0;
    int status = 2;
    // What the run says on stderr; its last line goes with a failed run's end marker.
    std::ostringstream said;
    std::streambuf* const errors = std::cerr.rdbuf(said.rdbuf());
    if (fields >> level >> side >> seed && level >= 1 && (side == "fire" || side == "ice")) {
      Options o = base;
      o.simWorker = false;
      o.level = level;
      o.side = side;
      o.seed = seed;
      o.throwAwayData = true;  // a sim run's profile and events are thrown away: nothing goes to disk
      o.dataDir.reset();
      try {
        status = RunHeadless(o);  // a fresh engine, as a process of its own would make
      } catch (const std::exception& e) {
        std::cerr << "emberfrost: " << e.what() << "\n";
      }
    } else {
      std::cerr << "emberfrost: sim worker: expected '<level> <fire|ice> <seed>', got '" << line << "'\n";
    }
    std::cerr.rdbuf(errors);
    std::cerr << said.str();
    std::string why = status == 0 ? std::string() : platform::Printable(LastLine(said.str()), kMessageBytes);
    std::replace(why.begin(), why.end(), '\n', ' ');
    std::cout << kEndMarker << status << (why.empty() ? "" : " " + why) << "\n" << std::flush;
  }
  return 0;
}

namespace {

// What every run's first load reads and checks (the level catalogue, the cosmetic content, the sound
// recipes, and with them most content files) is read once here: workers, copied from this process,
// find it read already, as a worker's later runs do. Content that cannot be read is said here once (the
// runs' own messages are not shown), and `said` set; its runs fail as they would.
// The catalogue also says which levels are bonus levels, whose menu offers the fire side alone.
std::optional<LevelCatalogue> ReadContentOnce(const Options& o, bool& said) {
  std::optional<LevelCatalogue> catalogue;
  try {
    platform::Content content(platform::Content::ResolveRoot(o.contentDir));
    catalogue = LoadLevelCatalogue(content);
    LoadCosmeticContent(content);
    platform::LoadSoundRecipes(content);
  } catch (const std::exception& e) {
    std::cerr << "emberfrost: sim: " << platform::Printable(e.what(), kMessageBytes) << "\n";
    said = true;
  }
  return catalogue;
}

// A row of the table: a level and a side.
struct RowKey {
  int level;
  std::string side;
};

// The table's rows and the runs of each, in the order they are handed out.
struct SimPlan {
  std::vector<RowKey> rows;
  std::vector<Job> jobs;
};

SimPlan PlanRuns(const Options& o, const std::optional<LevelCatalogue>& catalogue) {
  const GameData tuning;  // the sides a level offers do not depend on it
  auto rulesOf = [&](int level) {
    return LevelRules::Make(level, tuning, catalogue ? static_cast<int>(catalogue->regular.size()) : 1);
  };
  auto isBonus = [&](int level) {
    const LevelRules rules = rulesOf(level);
    if (!catalogue || rules.isTutorial || catalogue->regular.empty()) return false;
    return catalogue->regular[static_cast<size_t>(rules.layoutPosition)].bonus;
  };
  std::vector<std::string> sides;
  if (o.simSide == "both" || o.simSide == "fire") sides.push_back("fire");
  if (o.simSide == "both" || o.simSide == "ice") sides.push_back("ice");
  SimPlan plan;
  for (int level = o.simFrom; level <= o.simTo; ++level) {
    for (const std::string& side : sides) {
      // A side the level's menu does not offer has no runs and no row (its runs would play the other
      // side, or never end).
      const LevelRules rules = rulesOf(level);
      const bool offered = side == "fire" ? rules.fireSideOffered : rules.iceSideOffered && !isBonus(level);
      if (!offered) continue;
      plan.rows.push_back({level, side});
      for (int run = 0; run < o.simRuns; ++run) {
        const uint64_t seed = o.seed + static_cast<uint64_t>(run) * 1000003ull +
                              static_cast<uint64_t>(level) * 7919ull + (side == "ice" ? 104729ull : 0ull);
        plan.jobs.push_back({level, side, seed, plan.rows.size() - 1});
      }
    }
  }
  return plan;
}

// Plays the runs, on workers or each in a process of its own. SIGINT and SIGTERM end them early; the
// signal that did is returned (0: none).
int PlayRuns(const Options& o, const std::vector<Job>& jobs, SimResults& results, const std::function<void()>& onDone) {
  const int jobsAtOnce = o.simJobs > 0 ? o.simJobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  // A worker that has died must not take the sim down with it when it is handed a run.
  void (*previousPipe)(int) = signal(SIGPIPE, SIG_IGN);
  // SIGINT and SIGTERM end the sim with the table of the runs that finished.
  gInterrupted = 0;
  struct sigaction interrupt {
  }, previousInt{}, previousTerm{};
  interrupt.sa_handler = OnSimInterrupt;
  sigemptyset(&interrupt.sa_mask);
  interrupt.sa_flags = 0;  // no restart: the wait for the runs' output returns at once
  sigaction(SIGINT, &interrupt, &previousInt);
  sigaction(SIGTERM, &interrupt, &previousTerm);
  if (o.simProcessPerRun)
    RunEachInItsOwnProcess(o, jobs, jobsAtOnce, results, onDone);
  else
    RunOnWorkers(o, jobs, jobsAtOnce, results, onDone);
  const int interrupted = gInterrupted;
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  signal(SIGPIPE, previousPipe);
  return interrupted;
}

// Why runs failed, once: how many, and the first one's reason.
void SayFailures(const SimResults& results, const std::vector<Job>& jobs) {
  const Job& job = jobs[results.FirstFailedRun()];
  const std::string why = results.FirstFailure().empty() ? "no reason given" : results.FirstFailure();
  std::cerr << "emberfrost: sim: " << results.Failures() << " of " << jobs.size() << " runs failed; the first (level "
            << job.level << ", " << job.side << ", seed " << job.seed
            << "): " << platform::Printable(why, kMessageBytes) << "\n";
}

// Every run's report line, in run order.
void WriteReports(const std::string& file, const std::vector<Job>& jobs, const SimResults& results) {
  std::ofstream reports(file, std::ios::trunc);
  for (size_t run = 0; run < jobs.size(); ++run)
    if (const LevelReport* r = results.ReportOf(run)) reports << FormatLevelReportJson(*r) << "\n";
  if (!reports) std::cerr << "emberfrost: sim: could not write the reports to " << file << "\n";
}

// The table on stdout: one row a level and side, as text under its heading or as JSON lines (marked
// when the sim was interrupted).
void PrintTable(const Options& o, const std::vector<RowKey>& rows, const SimResults& results, bool interrupted) {
  if (!o.json) {
    std::printf("%-6s %-22s %-5s %5s %7s %8s %8s  %s\n", "level", "layout", "side", "runs", "win", "mean s", "p90 s",
                "losses");
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    SimRow row = results.Row(i, rows[i].level, rows[i].side == "fire" ? "FIRE" : "ICE");
    row.skill = o.skill;
    if (o.json) {
      std::string line = FormatSimRowJson(row);
      if (interrupted) {
        Json j = Json::parse(line);
        j["interrupted"] = true;
        line = j.dump();
      }
      std::printf("%s\n", line.c_str());
      continue;
    }
    std::string losses;
    for (const auto& [reason, count] : row.lossReasons) losses += reason + ":" + std::to_string(count) + " ";
    if (row.errors > 0) losses += "errors:" + std::to_string(row.errors);
    const int played = row.runs - row.errors;
    if (played == 0 && row.errors == 0) {
      std::printf("%-6d %-22s %-5s %5s %7s\n", row.level, "-", row.side.c_str(), "0", "no run played this side");
      continue;
    }
    std::printf("%-6d %-22s %-5s %5d %6.0f%% %8.2f %8.2f  %s\n", row.level, row.layout.c_str(), row.side.c_str(),
                row.runs, row.runs > 0 ? 100.0 * row.wins / row.runs : 0.0, row.meanSeconds, row.p90Seconds,
                losses.c_str());
  }
}

}  // namespace

int RunSim(const Options& o) {
  bool contentSaid = false;
  const std::optional<LevelCatalogue> catalogue = ReadContentOnce(o, contentSaid);
  const SimPlan plan = PlanRuns(o, catalogue);
  const std::vector<Job>& jobs = plan.jobs;
  const bool progress = isatty(STDERR_FILENO) != 0;

  std::vector<size_t> rowOfRun;
  for (const Job& job : jobs) rowOfRun.push_back(job.row);
  SimResults results(std::move(rowOfRun), plan.rows.size());
  size_t done = 0;
  auto onDone = [&] {
    ++done;
    if (progress) std::cerr << "\rsim: " << done << "/" << jobs.size() << " runs" << std::flush;
  };
  const int interrupted = PlayRuns(o, jobs, results, onDone);
  if (progress) std::cerr << "\r" << std::string(40, ' ') << "\r";
  if (interrupted)
    std::cerr << "emberfrost: sim: interrupted (" << (interrupted == SIGINT ? "SIGINT" : "SIGTERM") << ") with " << done
              << " of " << jobs.size() << " runs finished; the table and the reports hold those\n";
  // Content that cannot be read was said above, and is every run's reason.
  if (results.Failures() > 0 && !contentSaid) SayFailures(results, jobs);
  if (o.simReports) WriteReports(*o.simReports, jobs, results);
  PrintTable(o, plan.rows, results, interrupted != 0);
  if (interrupted && !o.json)
    std::printf("interrupted: %zu of %zu runs finished; the rows count those only\n", done, jobs.size());
  std::fflush(stdout);
  return interrupted ? 128 + interrupted : 0;
}

}  // namespace emberfrost::app
