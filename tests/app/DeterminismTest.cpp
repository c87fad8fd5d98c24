// The same seed and options give the same run: the autopilot's reports and the reported events are
// byte-identical across runs from the same install (but for each run's own analytics session), and
// another seed plays another run.
#include "platform/prefs/PrefsTestSupport.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;

std::string RunGame(const std::string& arguments, int* status = nullptr) {
  const emberfrost::testing::ShellRun run =
      emberfrost::testing::RunShell(std::string(EMBERFROST_BINARY) + " " + arguments + " 2>/dev/null");
  if (status && run.started) *status = run.ExitCode();
  return run.output;
}

struct Played {
  std::string report;
  std::string events;  // without their sessions
  std::set<std::string> sessions;
};

// Three levels (mixed advertisement answers) from a copy of `install`.
Played Play(const TempDir& dir, const fs::path& install, int seed, int runIndex) {
  const fs::path data = dir / ("run" + std::to_string(runIndex));
  fs::copy(install, data, fs::copy_options::recursive);
  Played p;
  int status = -1;
  p.report = RunGame("--headless --autoplay --levels 3 --ads mixed --json --log-level error --seed " +
                         std::to_string(seed) + " --data-dir " + data.string(),
                     &status);
  EXPECT_EQ(status, 0);
  // Each run reports under an analytics session of its own: compared apart from the events.
  static const std::regex session(R"re("session":"([0-9a-f]*)")re");
  const std::string events = RunGame("events --json --data-dir " + data.string());
  for (auto it = std::sregex_iterator(events.begin(), events.end(), session); it != std::sregex_iterator(); ++it)
    if (!(*it)[1].str().empty()) p.sessions.insert((*it)[1].str());
  p.events = std::regex_replace(events, session, R"("session":"")");
  return p;
}

TEST(Determinism, TheSameSeedPlaysTheSameRunAndAnotherSeedAnotherOne) {
  TempDir dir;
  // One install: its device id is made on the first start and kept in the data folder.
  const fs::path install = dir / "install";
  RunGame("--headless --frames 1 --log-level off --data-dir " + install.string());
  for (const fs::directory_entry& e : fs::directory_iterator(install))
    if (e.path().filename() != "device-id") fs::remove_all(e.path());

  const Played first = Play(dir, install, 11, 0);
  ASSERT_NE(first.report.find("\"level\":1"), std::string::npos) << first.report;
  ASSERT_NE(first.events.find("Level_1"), std::string::npos) << first.events;
  for (int i = 1; i < 3; ++i) {
    const Played again = Play(dir, install, 11, i);
    EXPECT_EQ(again.report, first.report) << "run " << i;
    EXPECT_EQ(again.events, first.events) << "run " << i;
    ASSERT_EQ(again.sessions.size(), 1u);
    EXPECT_NE(again.sessions, first.sessions) << "run " << i << " reported the first run's session";
  }
  const Played other = Play(dir, install, 12, 3);
  EXPECT_TRUE(other.report != first.report || other.events != first.events);
}

// The skill models draw from their own seeded source: the same seed and skill give the same sim table,
// and the reports name the skill.
TEST(Determinism, TheSameSeedAndSkillGiveTheSameSimTable) {
  TempDir dir;
  auto sim = [&](const std::string& skill, int index) {
    const fs::path reports = dir / ("reports" + std::to_string(index) + ".json");
    int status = -1;
    const std::string table = RunGame("sim --from 4 --to 5 --runs 2 --side both --jobs 2 --json --seed 5 --skill " +
                                          skill + " --reports " + reports.string(),
                                      &status);
    EXPECT_EQ(status, 0);
    std::ifstream in(reports);
    std::stringstream lines;
    lines << in.rdbuf();
    return std::make_pair(table, lines.str());
  };
  const auto casual = sim("casual", 0);
  EXPECT_NE(casual.first.find("\"skill\":\"casual\""), std::string::npos) << casual.first;
  EXPECT_NE(casual.second.find("\"skill\":\"casual\""), std::string::npos) << casual.second;
  EXPECT_EQ(sim("casual", 1), casual);
  EXPECT_NE(sim("novice", 2).second, casual.second);
}

}  // namespace
