#include "app/SimCommand.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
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

struct Running {
  pid_t pid = -1;
  int fd = -1;
  std::string output;
  std::filesystem::path dataDir;
  const Job* job = nullptr;
};

std::string SelfExe() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("emberfrost") : path.string();
}

// Starts `exe args...` with stdout on a pipe (stderr dropped: the log of a run is not the table's).
bool Spawn(const std::vector<std::string>& args, Running& r) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  r.pid = pid;
  r.fd = pipeFds[0];
  return true;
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
    if (r.outcome == "win") ++row.wins;
    else ++row.lossReasons[r.reason.empty() ? "none" : r.reason];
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

void SimResults::Fail(size_t run) {
  if (run < state_.size()) state_[run] = 2;
}

SimRow SimResults::Row(size_t row, int level, const std::string& side) const {
  std::vector<LevelReport> reports;
  int errors = 0;
  if (row < rows_) {
    for (size_t run = 0; run < rowOfRun_.size(); ++run) {
      if (rowOfRun_[run] != row) continue;
      if (state_[run] == 1) reports.push_back(reports_[run]);
      else if (state_[run] == 2) ++errors;
    }
  }
  return Aggregate(level, side, reports, errors);
}

std::string FormatSimRowJson(const SimRow& row) {
  Json j;
  j["level"] = row.level;
  j["layout"] = row.layout;
  j["side"] = row.side;
  j["runs"] = row.runs;
  j["wins"] = row.wins;
  j["winRate"] = row.runs > 0 ? static_cast<double>(row.wins) / row.runs : 0.0;
  j["meanSeconds"] = std::round(row.meanSeconds * 100.0) / 100.0;
  j["p90Seconds"] = std::round(row.p90Seconds * 100.0) / 100.0;
  j["lossReasons"] = row.lossReasons;
  j["errors"] = row.errors;
  return j.dump();
}

int RunSim(const Options& o) {
  std::vector<std::string> sides;
  if (o.simSide == "both" || o.simSide == "fire") sides.push_back("fire");
  if (o.simSide == "both" || o.simSide == "ice") sides.push_back("ice");
  struct RowKey {
    int level;
    std::string side;
  };
  std::vector<RowKey> rows;
  std::vector<Job> jobs;
  for (int level = o.simFrom; level <= o.simTo; ++level) {
    for (const std::string& side : sides) {
      rows.push_back({level, side});
      for (int run = 0; run < o.simRuns; ++run) {
        const uint64_t seed = o.seed + static_cast<uint64_t>(run) * 1000003ull +
                              static_cast<uint64_t>(level) * 7919ull + (side == "ice" ? 104729ull : 0ull);
        jobs.push_back({level, side, seed, rows.size() - 1});
      }
    }
  }
  const int jobsAtOnce =
      o.simJobs > 0 ? o.simJobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const std::string exe = SelfExe();
  const bool progress = isatty(STDERR_FILENO) != 0;

  std::vector<size_t> rowOfRun;
  for (const Job& job : jobs) rowOfRun.push_back(job.row);
  SimResults results(std::move(rowOfRun), rows.size());
  auto runOf = [&](const Job& job) { return static_cast<size_t>(&job - jobs.data()); };
  std::vector<Running> running;
  size_t next = 0, done = 0;
  auto finish = [&](Running& r) {
    int status = 0;
    waitpid(r.pid, &status, 0);
    close(r.fd);
    std::error_code ec;
    std::filesystem::remove_all(r.dataDir, ec);
    LevelReport report;
    bool found = false;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
      if (ParseLevelReport(line, report)) found = true;
    const bool sideMatches = found && ((r.job->side == "fire") == (report.side == "FIRE"));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !found) {
      results.Fail(runOf(*r.job));
    } else if (sideMatches) {
      results.Record(runOf(*r.job), report);
    }
    ++done;
    if (progress) std::cerr << "\rsim: " << done << "/" << jobs.size() << " runs" << std::flush;
  };
  while (next < jobs.size() || !running.empty()) {
    while (next < jobs.size() && static_cast<int>(running.size()) < jobsAtOnce) {
      const Job& job = jobs[next++];
      // mkdtemp replaces the six trailing placeholder characters.
      std::string pattern = "/tmp/emberfrost-sim-" + std::string(6, 'X');
      const char* dir = mkdtemp(pattern.data());
      Running r;
      r.job = &job;
      r.dataDir = dir ? dir : "";
      std::vector<std::string> args = {exe,           "--headless", "--autoplay", "--json",
                                       "--level",     std::to_string(job.level),
                                       "--levels",    "1",
                                       "--side",      job.side,
                                       "--seed",      std::to_string(job.seed),
                                       "--log-level", "error",
                                       "--data-dir",  r.dataDir.string()};
      if (o.contentDir) {
        args.push_back("--content");
        args.push_back(*o.contentDir);
      }
      if (!dir || !Spawn(args, r)) {
        results.Fail(runOf(job));
        ++done;
        continue;
      }
      running.push_back(std::move(r));
    }
    std::vector<pollfd> fds;
    for (const Running& r : running) fds.push_back({r.fd, POLLIN, 0});
    if (fds.empty()) continue;
    poll(fds.data(), fds.size(), 1000);
    for (size_t i = running.size(); i-- > 0;) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(running[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        running[i].output.append(buffer, static_cast<size_t>(n));
        continue;
      }
      finish(running[i]);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (progress) std::cerr << "\r" << std::string(40, ' ') << "\r";

  if (!o.json) {
    std::printf("%-6s %-22s %-5s %5s %7s %8s %8s  %s\n", "level", "layout", "side", "runs", "win", "mean s",
                "p90 s", "losses");
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const SimRow row = results.Row(i, rows[i].level, rows[i].side == "fire" ? "FIRE" : "ICE");
    if (o.json) {
      std::printf("%s\n", FormatSimRowJson(row).c_str());
      continue;
    }
    std::string losses;
    for (const auto& [reason, count] : row.lossReasons) losses += reason + ":" + std::to_string(count) + " ";
    if (row.errors > 0) losses += "errors:" + std::to_string(row.errors);
    const int played = row.runs - row.errors;
    if (played == 0 && row.errors == 0) {
      std::printf("%-6d %-22s %-5s %5s %7s\n", row.level, "-", row.side.c_str(), "0", "not offered");
      continue;
    }
    std::printf("%-6d %-22s %-5s %5d %6.0f%% %8.2f %8.2f  %s\n", row.level, row.layout.c_str(), row.side.c_str(),
                row.runs, row.runs > 0 ? 100.0 * row.wins / row.runs : 0.0, row.meanSeconds, row.p90Seconds,
                losses.c_str());
  }
  return 0;
}

}  // namespace emberfrost::app
