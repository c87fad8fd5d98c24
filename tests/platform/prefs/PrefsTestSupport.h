#pragma once
// Shared by the profile store tests and the long kill loop: a scratch directory, running code as an
// unprivileged user, and the kill loop itself.

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/PrefsStore.h"
#include "support/TempDir.h"

namespace platform::testing {

// The tests' one scratch folder (tests/support/TempDir.h).
using emberfrost::testing::TempDir;

// Runs `body` in a child process whose permissions are enforced (as "nobody" when the tests run as
// root, since root ignores file modes) and returns what it wrote to its pipe, or nullopt if it crashed.
// `prepare` runs in the parent first with the uid/gid the child will have.
inline std::optional<std::string> RunUnprivileged(const std::function<void(uid_t, gid_t)>& prepare,
                                                  const std::function<std::string()>& body) {
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  if (uid == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    uid = nobody ? nobody->pw_uid : 65534;
    gid = nobody ? nobody->pw_gid : 65534;
  }
  prepare(uid, gid);
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 && (::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(3);
    const std::string out = body();
    const ssize_t written = ::write(fds[1], out.data(), out.size());
    ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 4);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// --- Kill loop ---------------------------------------------------------------------------------------
//
// A child opens the store and writes an increasing sequence of values over a few keys (value v goes to
// key "k<v % keys>"), sending each value through a pipe once SetInt has returned. The parent SIGKILLs it
// at a random moment, then opens the store itself: it must open as a store, every key must hold the last
// value acknowledged for it, except that the one value after the last acknowledgement may also be there
// (it was written but not yet reported).

struct KillLoopResult {
  int kills = 0;
  int acknowledged = 0;  // writes acknowledged over the whole run
  std::vector<std::string> failures;
};

inline std::string KillLoopKey(int64_t value, int keys) { return "k" + std::to_string(value % keys); }

inline KillLoopResult RunKillLoop(const std::filesystem::path& file, int kills, uint32_t seed) {
  constexpr int kKeys = 8;
  constexpr int32_t kPerRound = 1'000'000;
  std::mt19937 random(seed);
  std::map<std::string, int32_t> expected;  // what each key holds after the previous round
  KillLoopResult result;

  for (int round = 0; round < kills; ++round) {
    const int32_t base = (round % 2000) * kPerRound;
    int fds[2];
    if (::pipe(fds) != 0) {
      result.failures.push_back("pipe failed");
      return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      PrefsStore::OpenReport report;
      auto store = PrefsStore::Open(file, report, "kill");
      for (int32_t step = 1; step < kPerRound; ++step) {
        const int32_t value = base + step;
        store->SetInt(KillLoopKey(value, kKeys), value);
        if (::write(fds[1], &value, sizeof value) != static_cast<ssize_t>(sizeof value)) ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(fds[1]);

    // Let the child get anywhere from "still opening" to a few dozen writes in.
    const int waitForAcks = std::uniform_int_distribution<int>(0, 40)(random);
    const int extraMicros = std::uniform_int_distribution<int>(0, 400)(random);
    std::vector<int32_t> acks;
    int32_t value = 0;
    while (static_cast<int>(acks.size()) < waitForAcks && ::read(fds[0], &value, sizeof value) == sizeof value)
      acks.push_back(value);
    std::this_thread::sleep_for(std::chrono::microseconds(extraMicros));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (::read(fds[0], &value, sizeof value) == sizeof value) acks.push_back(value);
    ::close(fds[0]);
    ++result.kills;
    result.acknowledged += static_cast<int>(acks.size());

    std::map<std::string, int32_t> mustHold = expected;
    for (int32_t acked : acks) mustHold[KillLoopKey(acked, kKeys)] = acked;
    const int32_t unacknowledged = acks.empty() ? base + 1 : acks.back() + 1;
    const std::string unacknowledgedKey = KillLoopKey(unacknowledged, kKeys);

    PrefsStore::OpenReport report;
    auto store = PrefsStore::Open(file, report, "kill");
    using Outcome = PrefsStore::OpenReport::Outcome;
    if (report.outcome != Outcome::Opened && report.outcome != Outcome::Created) {
      result.failures.push_back("round " + std::to_string(round) + ": the store did not open" +
                                (report.warnings.empty() ? std::string() : ": " + report.warnings.front()));
      return result;
    }
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "k" + std::to_string(k);
      const auto held = mustHold.find(key);
      const bool has = store->HasKey(key);
      const int32_t got = store->GetInt(key, -1);
      const bool isExpected = held == mustHold.end() ? !has : (has && got == held->second);
      const bool isUnacknowledged = key == unacknowledgedKey && has && got == unacknowledged;
      if (!isExpected && !isUnacknowledged) {
        result.failures.push_back("round " + std::to_string(round) + ": " + key + " holds " +
                                  (has ? std::to_string(got) : std::string("nothing")) + ", expected " +
                                  (held == mustHold.end() ? std::string("nothing") : std::to_string(held->second)));
      }
      if (has) expected[key] = got;
    }
    if (!result.failures.empty()) return result;
  }
  return result;
}

}  // namespace platform::testing
