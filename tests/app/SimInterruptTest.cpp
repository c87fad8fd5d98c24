// A sim stopped by a signal, and a sim whose runs cannot be played: what it prints, what it leaves.
#include "app/AppTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace emberfrost::app::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(SimInterrupt, ASignalledSimPrintsTheFinishedRunsWritesTheirReportsAndLeavesNothingBehind) {
  struct Case {
    const char* signal;
    int status;
    bool perRun;
  } cases[] = {{"INT", 130, false}, {"TERM", 143, true}, {"INT", 130, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("SIG") + c.signal + (c.perRun ? ", a process per run" : ", workers"));
    TempDir tmp, files;
    const fs::path reports = files / "reports.jsonl", out = files / "out.txt", err = files / "err.txt";
    // 1,000 runs take far longer than the two seconds the sim is given once they play.
    const std::string command =
        "TMPDIR='" + tmp.Path().string() + "' '" + EMBERFROST_BINARY + "' --content '" + kContentDir.string() +
        "' sim --from 4 --to 5 --runs 250 --jobs 3 --json --reports '" + reports.string() + "'" +
        (c.perRun ? " --process-per-run" : "") + " >'" + out.string() + "' 2>'" + err.string() +
        "' & sim=$!; "
        // Once its runs play (a loaded machine may take a while to start them), two
        // seconds more, then the signal.
        "for i in $(seq 600); do [ -n \"$(pgrep -P $sim)\" ] && break; sleep 0.05; done; sleep 2; "
        // A process per run leaves a moment between one run and the next with no child: look again.
        "for i in $(seq 200); do kids=$(pgrep -P $sim); [ -n \"$kids\" ] && break; sleep 0.01; done; "
        "kill -" +
        c.signal +
        " $sim; wait $sim; echo \"status $?\"; "
        "[ -n \"$kids\" ] && echo playing; "
        // A run left behind is a process of this sim (its folder or reports in its
        // command line), not another one that took a freed number.
        "for k in $kids; do grep -qaE '" +
        tmp.Path().string() + "|" + files.Path().string() + "' /proc/$k/cmdline 2>/dev/null && echo \"left $k\"; done";
    const emberfrost::testing::ShellRun run = emberfrost::testing::RunShell(command);
    // Before the fix the sim died at once: no table, no reports, status 130/143 from the shell alone.
    EXPECT_EQ(run.output, "status " + std::to_string(c.status) + "\nplaying\n") << "no run is left playing";
    const std::vector<std::string> rows = LinesOf(ReadAll(out));
    ASSERT_EQ(rows.size(), 4u) << ReadAll(out) << ReadAll(err);
    int finished = 0;
    for (const std::string& line : rows) {
      const nlohmann::json row = nlohmann::json::parse(line);
      EXPECT_TRUE(row.value("interrupted", false)) << line;
      EXPECT_EQ(row.value("errors", -1), 0) << "a stopped run is not a failed one: " << line;
      finished += row.value("runs", 0);
    }
    EXPECT_LT(finished, 1000);
    EXPECT_EQ(LinesOf(ReadAll(reports)).size(), static_cast<size_t>(finished)) << "a report for every finished run";
    const std::string said = ReadAll(err);
    EXPECT_EQ(said.rfind("emberfrost: sim: interrupted (SIG" + std::string(c.signal) + ") with ", 0), 0u) << said;
    EXPECT_NE(said.find(" of 1000 runs finished; the table and the reports hold those\n"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(tmp.Path())) << "every run's temporary folder is removed";
  }
}

TEST(SimInterrupt, RunsPlayedEachInAProcessUseTmpdirAndTheFirstFailureIsSaid) {
  TempDir files;
  // TMPDIR naming a file: no run can have a folder, and the sim says so. Before the fix the runs
  // went to /tmp whatever TMPDIR said.
  const fs::path notAFolder = files / "not-a-folder";
  std::ofstream(notAFolder) << "x";
  const emberfrost::testing::ShellRun run = emberfrost::testing::RunShell(
      "TMPDIR='" + notAFolder.string() + "' '" + EMBERFROST_BINARY + "' --content '" + kContentDir.string() +
      "' sim --from 4 --to 4 --runs 2 --side fire --jobs 2 --json --process-per-run 2>&1");
  EXPECT_EQ(run.ExitCode(), 0) << run.output;
  EXPECT_NE(run.output.find(R"("errors":2)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("emberfrost: sim: 2 of 2 runs failed; the first (level 4, fire, seed "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("no temporary folder (TMPDIR " + notAFolder.string() + ")"), std::string::npos)
      << run.output;

  // A TMPDIR that is a folder holds the runs' folders while they play, and nothing after.
  TempDir tmp;
  const emberfrost::testing::ShellRun good = emberfrost::testing::RunShell(
      "TMPDIR='" + tmp.Path().string() + "' '" + EMBERFROST_BINARY + "' --content '" + kContentDir.string() +
      "' sim --from 4 --to 4 --runs 2 --side fire --jobs 2 --json --process-per-run & sim=$!; seen=0; "
      "while kill -0 $sim 2>/dev/null; do ls '" +
      tmp.Path().string() +
      "' | grep -q emberfrost-sim- && seen=1; "
      "sleep 0.02; done; wait $sim; echo \"status $? seen $seen\"");
  EXPECT_NE(good.output.find("status 0 seen 1"), std::string::npos) << good.output;
  EXPECT_NE(good.output.find(R"("errors":0)"), std::string::npos) << good.output;
  EXPECT_TRUE(fs::is_empty(tmp.Path()));
}

}  // namespace
}  // namespace emberfrost::app::testing
