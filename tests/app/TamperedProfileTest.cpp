// The program on an edited profile: every tampered stored value has a defined result, and the autopilot
// plays on through the post-match chains without a crash.
#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::PrefsStore;
using platform::testing::TempDir;
constexpr int32_t kTop = std::numeric_limits<int32_t>::max();

struct GameRun {
  int status = -1;
  std::string log;                      // stderr
  std::vector<nlohmann::json> reports;  // one per level
};

GameRun Play(const std::string& dataDir) {
  const std::string command =
      std::string(EMBERFROST_BINARY) +
      " --headless --autoplay --levels 3 --ads mixed --json --log-level warn --seed 2 --data-dir " + dataDir + " 2>" +
      dataDir + "/stderr.txt";
  GameRun run;
  const emberfrost::testing::ShellRun shell = emberfrost::testing::RunShell(command);
  if (!shell.started) return run;
  run.status = shell.ExitCode();
  std::istringstream lines(shell.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) run.reports.push_back(nlohmann::json::parse(line, nullptr, false));
  std::ifstream err(dataDir + "/stderr.txt", std::ios::binary);
  run.log.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return run;
}

struct TamperCase {
  const char* name;
  const char* key;
  int32_t value;
  // Checks the run; `after` reads the store once the program has ended.
  std::function<void(const GameRun& run, PrefsStore& after)> check;
};

class TamperedProfile : public ::testing::TestWithParam<TamperCase> {};

TEST_P(TamperedProfile, HasItsDefinedResult) {
  const TamperCase& c = GetParam();
  TempDir dir;
  {
    PrefsStore::OpenReport report;
    PrefsStore::Open(dir / PrefsStore::kFileName, report)->SetInt(c.key, c.value);
  }
  const GameRun run = Play(dir.Path().string());
  ASSERT_EQ(run.status, 0) << run.log;
  ASSERT_EQ(run.reports.size(), 3u) << run.log;
  for (const nlohmann::json& r : run.reports) ASSERT_TRUE(r.is_object() && r.contains("level")) << run.log;
  EXPECT_EQ(run.log.find("runtime error"), std::string::npos) << run.log;
  PrefsStore::OpenReport report;
  auto after = PrefsStore::Open(dir / PrefsStore::kFileName, report);
  c.check(run, *after);
}

void PlaysFromLevel1(const GameRun& run, PrefsStore& after, int32_t stored) {
  EXPECT_EQ(run.reports.front()["level"], 1);
  EXPECT_NE(run.log.find("\"Level\" is " + std::to_string(stored) + ", below the first level; playing level 1"),
            std::string::npos)
      << run.log;
  EXPECT_GE(after.GetInt("Level", 0), 1);
}

INSTANTIATE_TEST_SUITE_P(
    StoredValues, TamperedProfile,
    ::testing::Values(
        TamperCase{"LevelZero", "Level", 0, [](const GameRun& r, PrefsStore& s) { PlaysFromLevel1(r, s, 0); }},
        TamperCase{"LevelNegative", "Level", -5, [](const GameRun& r, PrefsStore& s) { PlaysFromLevel1(r, s, -5); }},
        // The largest level is played, and completing it keeps it there instead of wrapping.
        TamperCase{"LevelLargest", "Level", kTop,
                   [](const GameRun& r, PrefsStore& s) {
                     for (const nlohmann::json& report : r.reports) {
                       EXPECT_EQ(report["level"], kTop);
                       EXPECT_EQ(report["storedLevel"], kTop);
                     }
                     EXPECT_EQ(s.GetInt("Level", 0), kTop);
                   }},
        // A negative balance is kept as stored (it only grows with the gold earned, no purchase covers
        // it) and warned about.
        TamperCase{"CoinNegative", "Coin", -5,
                   [](const GameRun& r, PrefsStore& s) {
                     for (const nlohmann::json& report : r.reports) EXPECT_GE(report["gold"].get<int64_t>(), -5);
                     EXPECT_GE(s.GetInt("Coin", 0), -5);
                     EXPECT_NE(r.log.find("stored \"Coin\" is -5, below 0"), std::string::npos) << r.log;
                   }},
        // Gold earned on top of the largest balance stays at the largest balance.
        TamperCase{"CoinNearTheLargest", "Coin", kTop - 1,
                   [](const GameRun& r, PrefsStore& s) {
                     for (const nlohmann::json& report : r.reports) EXPECT_GE(report["gold"].get<int64_t>(), kTop - 1);
                     EXPECT_GE(s.GetInt("Coin", 0), kTop - 1);
                   }},
        // A skin the player's character has no look for is warned about and the default look worn; the
        // stored value is left as it is.
        TamperCase{"SkinUnknown", "SelectedSkin_", 999,
                   [](const GameRun& r, PrefsStore& s) {
                     EXPECT_EQ(s.GetInt("SelectedSkin_", 0), 999);
                     EXPECT_NE(r.log.find("the selected skin 999 has no look"), std::string::npos) << r.log;
                   }},
        TamperCase{"SkinNegative", "SelectedSkin_", -7,
                   [](const GameRun& r, PrefsStore&) {
                     EXPECT_NE(r.log.find("the selected skin -7 has no look"), std::string::npos) << r.log;
                   }},
        TamperCase{"TrailUnknown", "SelectedTrail_", 999,
                   [](const GameRun& r, PrefsStore&) {
                     EXPECT_NE(r.log.find("the selected trail 999 has no trail effect"), std::string::npos) << r.log;
                   }},
        TamperCase{"TrailNegative", "SelectedTrail_", -7,
                   [](const GameRun& r, PrefsStore&) {
                     EXPECT_NE(r.log.find("the selected trail -7 has no trail effect"), std::string::npos) << r.log;
                   }},
        // A switch stored as anything but 1 reads as off, and is left as it was until the player flips it.
        TamperCase{"SoundSeven", "Sound", 7, [](const GameRun&, PrefsStore& s) { EXPECT_EQ(s.GetInt("Sound", 0), 7); }},
        TamperCase{"HapticSeven", "Haptic", 7,
                   [](const GameRun&, PrefsStore& s) { EXPECT_EQ(s.GetInt("Haptic", 0), 7); }}),
    [](const ::testing::TestParamInfo<TamperCase>& info) { return std::string(info.param.name); });

}  // namespace
