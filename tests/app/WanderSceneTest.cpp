#include "support/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

namespace {
// Runs the emberfrost binary and returns what it printed (stdout and stderr) and its status.
std::pair<int, std::string> RunEmberfrost(const std::string& args) {
  const emberfrost::testing::ShellRun run = emberfrost::testing::RunProgram(args);
  return {run.ExitCode(), run.output};
}
}  // namespace

TEST(WanderScene, TenAgentsWanderSixtySecondsCrossingPadsWithoutWarnings) {
  const emberfrost::testing::TempDir dir{"emberfrost-wander"};
  const auto [status, out] =
      RunEmberfrost("--headless --scene WanderTest --seconds 60 --data-dir " + dir.Path().string());
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("[warning]"), std::string::npos) << out;
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
  std::smatch m;
  const std::regex last("wander: 60 s, pads entered (\\d+) times, left (\\d+) times, (\\d+) stays");
  ASSERT_TRUE(std::regex_search(out, m, last)) << out;
  const int enters = std::stoi(m[1]), exits = std::stoi(m[2]);
  EXPECT_GT(enters, 10) << "the walkers keep crossing the pads";
  EXPECT_LE(exits, enters);
  EXPECT_GE(exits, enters - 10) << "every walker standing on a pad has entered it once";
}
