// The program's headless autoplay, its report, the balance simulator and record/replay, run as the
// README's commands run them (each with a throw-away data directory).
#include "app/SimCommand.h"

#include "AppTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace emberfrost::app::testing {
namespace {

std::vector<std::string> Common(const TempDir& dir) {
  return {"--data-dir", dir.Path().string(), "--content", kContentDir.string(), "--log-level", "error"};
}

// The reported events, without the device's tracking id: it is made once per data directory (not from the
// run's seed), so two fresh directories have two.
// The reported events without the install's tracking id and each run's own analytics session (a replay
// is a run of its own: its session is a new one).
std::vector<std::string> GameEvents(const ProgramRun& events, std::set<std::string>* sessions = nullptr) {
  std::vector<std::string> lines;
  for (const std::string& line : events.Lines()) {
    nlohmann::json event = nlohmann::json::parse(line);
    if (event.value("kind", "") == "tracking_id") continue;
    if (sessions && !event.value("session", "").empty()) sessions->insert(event.value("session", ""));
    event.erase("session");
    lines.push_back(event.dump());
  }
  return lines;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(AutoplayRun, PrintsOneJsonReportPerLevelAndFollowsTheChainFromTheGivenLevel) {
  TempDir dir;
  const ProgramRun run = RunEmberfrost(
      Join({"--headless", "--autoplay", "--json", "--level", "4", "--levels", "2", "--side", "fire"}, Common(dir)));
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> lines = run.Lines();
  ASSERT_EQ(lines.size(), 2u) << run.out;
  const char* fields[] = {"level",   "layout",  "bonus",      "side",          "outcome", "reason",
                          "seconds", "candles", "candlesLit", "collectedGold", "gold",    "storedLevel"};
  std::vector<nlohmann::json> reports;
  for (const std::string& line : lines) {
    const nlohmann::json j = nlohmann::json::parse(line);
    for (const char* f : fields) EXPECT_TRUE(j.contains(f)) << f << " in " << line;
    EXPECT_EQ(j["side"], "FIRE");
    EXPECT_GT(j["seconds"].get<double>(), 0.0);
    EXPECT_EQ(j["reason"].is_null(), j["outcome"] == "win") << line;
    LevelReport parsed;
    EXPECT_TRUE(ParseLevelReport(line, parsed));
    reports.push_back(j);
  }
  EXPECT_EQ(reports[0]["level"], 4);
  EXPECT_EQ(reports[0]["layout"], "Meadow");
  // A win stores the next level and the chain plays it; so does a loss, because the autopilot takes the
  // fail panel's skip offer and headless advertisements are watched to their end.
  EXPECT_EQ(reports[0]["storedLevel"], 5);
  EXPECT_EQ(reports[1]["level"], 5);
  // Gold is kept win or lose, and never shrinks without a purchase.
  EXPECT_GE(reports[1]["gold"].get<int>(), reports[0]["gold"].get<int>());
  EXPECT_GE(reports[0]["gold"].get<int>(), reports[0]["collectedGold"].get<int>());
}

// A new player's first twenty levels as a casual player plays them, taking every offer (watched to the end,
// or skipped): no interstitial before the first regular level, and at most four in all, so a win is
// mostly followed by its own panel rather than by an advertisement.
TEST(AutoplayRun, AFreshProfilesFirstTwentyCasualLevelsShowNoInterstitialInTheTutorialsAndAtMostFour) {
  for (const char* ads : {"watch", "skip"}) {
    SCOPED_TRACE(std::string("--ads ") + ads);
    TempDir dir;
    // The log (stderr) and the level reports (stdout, flushed per line) in the order they were written.
    std::string command = std::string("'") + EMBERFROST_BINARY + "'";
    const std::vector<std::string> args = {"--headless",  "--autoplay",
                                           "--levels",    "20",
                                           "--skill",     "casual",
                                           "--ads",       ads,
                                           "--data-dir",  dir.Path().string(),
                                           "--content",   kContentDir.string(),
                                           "--log-level", "debug"};
    for (const std::string& a : args) command += " '" + a + "'";
    const emberfrost::testing::ShellRun run = emberfrost::testing::RunShell(command + " 2>&1");
    ASSERT_EQ(run.ExitCode(), 0) << run.output.substr(0, 2000);
    int shown = 0, inTutorials = 0, reports = 0;
    bool regularLevelReported = false;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("level ", 0) == 0) {
        ++reports;
        if (line.rfind("level 4 ", 0) == 0) regularLevelReported = true;
      }
      if (line.find("I got InterstitialAdShowSucceededEvent") == std::string::npos) continue;
      ++shown;
      // A tutorial's interstitial shows in the seconds after its outcome, well before level 4 ends.
      if (!regularLevelReported) ++inTutorials;
    }
    EXPECT_EQ(reports, 20);
    EXPECT_TRUE(regularLevelReported);
    EXPECT_EQ(inTutorials, 0);
    EXPECT_LE(shown, 4);
  }
}

TEST(AutoplayRun, AShortSimulationGivesOneRowPerSideAndTheSameTableForTheSameSeed) {
  const std::vector<std::string> args = {"sim",    "--from", "4",      "--to", "4",      "--runs", "2",
                                         "--side", "both",   "--jobs", "2",    "--json", "--seed", "11"};
  const ProgramRun first = RunEmberfrost(args);
  ASSERT_EQ(first.status, 0) << first.out;
  const std::vector<std::string> rows = first.Lines();
  ASSERT_EQ(rows.size(), 2u) << first.out;
  const char* sides[] = {"FIRE", "ICE"};
  for (size_t i = 0; i < rows.size(); ++i) {
    const nlohmann::json row = nlohmann::json::parse(rows[i]);
    EXPECT_EQ(row["level"], 4);
    EXPECT_EQ(row["side"], sides[i]);
    EXPECT_EQ(row["runs"], 2);
    EXPECT_EQ(row["errors"], 0) << rows[i];
    EXPECT_EQ(row["layout"], "Meadow");
  }
  const ProgramRun second = RunEmberfrost(args);
  EXPECT_EQ(second.out, first.out);
}

// A side the level's menu does not offer gets no runs and no row: the first two tutorials teach the fire
// side, the third the ice side, and a bonus level (6, Golden Hour) is played on the fire side.
TEST(AutoplayRun, ASimShowsRowsOnlyForTheSidesEachLevelOffers) {
  const ProgramRun run = RunEmberfrost({"--content", kContentDir.string(), "sim", "--from", "1", "--to", "8", "--runs",
                                        "1", "--side", "both", "--jobs", "3", "--json", "--seed", "3"});
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> rows;
  for (const std::string& line : run.Lines()) {
    const nlohmann::json row = nlohmann::json::parse(line);
    rows.push_back(std::to_string(row["level"].get<int>()) + row["side"].get<std::string>());
    EXPECT_EQ(row["runs"], 1) << line;
    EXPECT_EQ(row["errors"], 0) << line;
  }
  const std::vector<std::string> offered = {"1FIRE", "2FIRE", "3ICE",  "4FIRE", "4ICE",  "5FIRE",
                                            "5ICE",  "6FIRE", "7FIRE", "7ICE",  "8FIRE", "8ICE"};
  EXPECT_EQ(rows, offered) << run.out;
}

// Workers play many runs each, one after the other in fresh engines with throw-away stores; the table
// must be the one that a process per run gives. Without a reports file a worker's run ends at the
// outcome; with one it plays the post-match chain, and every run's report is the one of its own process.
TEST(AutoplayRun, SimWorkersGiveTheSameTableAndReportsAsAProcessPerRun) {
  TempDir files;
  const std::string workerReports = (files / "workers.jsonl").string();
  const std::string perRunReports = (files / "per-run.jsonl").string();
  const std::vector<std::string> args = {"--content", kContentDir.string(),
                                         "sim",       "--from",
                                         "3",         "--to",
                                         "6",         "--runs",
                                         "2",         "--side",
                                         "both",      "--jobs",
                                         "3",         "--json",
                                         "--seed",    "5"};
  const ProgramRun atOutcome = RunEmberfrost(args);
  const ProgramRun workers = RunEmberfrost(Join(args, {"--reports", workerReports}));
  const ProgramRun perRun = RunEmberfrost(Join(args, {"--process-per-run", "--reports", perRunReports}));
  ASSERT_EQ(atOutcome.status, 0) << atOutcome.out;
  ASSERT_EQ(workers.status, 0) << workers.out;
  ASSERT_EQ(perRun.status, 0) << perRun.out;
  // Level 3 offers the ice side only, bonus level 6 the fire side only.
  EXPECT_EQ(atOutcome.Lines().size(), 6u) << atOutcome.out;
  EXPECT_EQ(atOutcome.out, perRun.out);
  EXPECT_EQ(workers.out, perRun.out);
  for (const std::string& line : atOutcome.Lines()) EXPECT_EQ(nlohmann::json::parse(line)["errors"], 0) << line;
  const std::string reports = ReadFile(perRunReports);
  EXPECT_EQ(ReadFile(workerReports), reports);
  // The chain was played: a won level 4 stores level 5.
  EXPECT_NE(reports.find(R"("level":4,"layout":"Meadow","bonus":false,"side":"FIRE","skill":"expert","outcome":"win")"),
            std::string::npos);
  EXPECT_NE(reports.find(R"("storedLevel":5})"), std::string::npos) << reports;
}

// With --outcomes-only the runs end at their outcomes although reports are kept: the table and every
// report's outcome are those of the runs that played their post-match chains.
TEST(AutoplayRun, ASimKeepingReportsOfOutcomesOnlyGivesTheSameOutcomes) {
  TempDir files;
  const std::string full = (files / "full.jsonl").string(), outcomes = (files / "outcomes.jsonl").string();
  const std::vector<std::string> args = {"--content", kContentDir.string(),
                                         "sim",       "--from",
                                         "4",         "--to",
                                         "5",         "--runs",
                                         "3",         "--side",
                                         "both",      "--jobs",
                                         "3",         "--json",
                                         "--seed",    "9"};
  const ProgramRun withChains = RunEmberfrost(Join(args, {"--reports", full}));
  const ProgramRun atOutcomes = RunEmberfrost(Join(args, {"--reports", outcomes, "--outcomes-only"}));
  ASSERT_EQ(withChains.status, 0) << withChains.out;
  ASSERT_EQ(atOutcomes.status, 0) << atOutcomes.out;
  EXPECT_EQ(atOutcomes.out, withChains.out);
  std::istringstream a(ReadFile(full)), b(ReadFile(outcomes));
  int lines = 0;
  for (std::string x, y; std::getline(a, x) && std::getline(b, y); ++lines) {
    nlohmann::json px = nlohmann::json::parse(x), py = nlohmann::json::parse(y);
    for (const char* key : {"level", "side", "outcome", "reason", "seconds", "candlesLit"})
      EXPECT_EQ(px[key], py[key]) << key << "\n" << x << "\n" << y;
  }
  EXPECT_EQ(lines, 12);
}

// Content that cannot be read is said once, naming the file and the entry, whichever way the runs are
// played; its runs are counted as errors in the table.
TEST(AutoplayRun, ASimOnBrokenContentSaysWhatIsWrongOnceAndCountsTheRunsAsErrors) {
  TempDir files;
  const std::filesystem::path content = files / "content";
  std::filesystem::copy(kContentDir, content, std::filesystem::copy_options::recursive);
  std::ofstream(content / "shop.json", std::ios::trunc) << R"({"skinItems": [{"sprite": "x", "price": -3, "ID": -1}]})";
  for (const bool perRun : {false, true}) {
    SCOPED_TRACE(perRun ? "a process per run" : "workers");
    const std::string errors = (files / "errors.txt").string();
    std::string command = std::string("'") + EMBERFROST_BINARY + "' --content '" + content.string() +
                          "' sim --from 4 --to 4 --runs 2 --side both --jobs 2 --json" +
                          (perRun ? " --process-per-run" : "") + " 2>'" + errors + "'";
    const emberfrost::testing::ShellRun run = emberfrost::testing::RunShell(command);
    ASSERT_EQ(run.ExitCode(), 0) << run.output;
    ProgramRun table;
    table.out = run.output;
    ASSERT_EQ(table.Lines().size(), 2u) << run.output;
    for (const std::string& line : table.Lines()) EXPECT_EQ(nlohmann::json::parse(line)["errors"], 2) << line;
    const std::string said = ReadFile(errors);
    EXPECT_EQ(said.rfind("emberfrost: sim: ", 0), 0u) << said;
    EXPECT_NE(said.find("shop.json"), std::string::npos) << said;
    EXPECT_NE(said.find("/skinItems/0"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

// A worker answers every line it is handed, a bad one with a failed status, and goes on with the next.
TEST(AutoplayRun, ASimWorkerEndsEachRunWithItsStatusAndSkipsBadLines) {
  TempDir files;
  const std::string input = (files / "runs.txt").string();
  {
    std::FILE* f = std::fopen(input.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("4 fire 9\nfour fire nine\n4 water 9\n5 ice 3\n", f);
    std::fclose(f);
  }
  // Where a run's profile would go if it were kept: the worker must leave it alone.
  TempDir home;
  // Meshes may be kept for later runs, but not among the player's files.
  TempDir cache;
  const std::string command = "HOME='" + home.Path().string() + "' EMBERFROST_CACHE_DIR='" + cache.Path().string() +
                              "' XDG_DATA_HOME= EMBERFROST_DATA_DIR='" + (home / "data").string() + "' '" +
                              EMBERFROST_BINARY + "' --content '" + kContentDir.string() +
                              "' --headless --autoplay --json --levels 1 --log-level error --sim-worker < '" + input +
                              "'";
  const emberfrost::testing::ShellRun run = emberfrost::testing::RunShell(command);
  ASSERT_EQ(run.ExitCode(), 0) << run.output;
  ProgramRun lines;
  lines.out = run.output;
  const std::vector<std::string> out = lines.Lines();
  ASSERT_EQ(out.size(), 6u) << run.output;
  EXPECT_EQ(nlohmann::json::parse(out[0])["side"], "FIRE");
  EXPECT_EQ(out[1], "#end 0");
  // A failed run's marker carries what it said last, for the sim's account of its first failure.
  EXPECT_EQ(out[2], "#end 2 emberfrost: sim worker: expected '<level> <fire|ice> <seed>', got 'four fire nine'");
  EXPECT_EQ(out[3], "#end 2 emberfrost: sim worker: expected '<level> <fire|ice> <seed>', got '4 water 9'");
  EXPECT_EQ(nlohmann::json::parse(out[4])["level"], 5);
  EXPECT_EQ(out[5], "#end 0");
  // The runs kept their profiles and events in memory.
  EXPECT_TRUE(std::filesystem::is_empty(home.Path()));
}

// A recorded autoplay level replayed without the autopilot: same report, same analytics events.
TEST(AutoplayRun, AReplayOfAFullLevelGivesTheSameOutcomeAndTheSameEventsOnEachSide) {
  for (const char* side : {"fire", "ice"}) {
    SCOPED_TRACE(side);
    TempDir recorded, replayed, files;
    const std::string recording = (files / "level.json").string();
    const ProgramRun original = RunEmberfrost(Join(
        {"--headless", "--autoplay", "--json", "--level", "6", "--side", side, "--seed", "5", "--record", recording},
        Common(recorded)));
    ASSERT_EQ(original.status, 0) << original.out;
    ASSERT_EQ(original.Lines().size(), 1u) << original.out;
    const ProgramRun replay = RunEmberfrost(Join({"--headless", "--json", "--replay", recording}, Common(replayed)));
    ASSERT_EQ(replay.status, 0) << replay.out;
    EXPECT_EQ(replay.out, original.out);

    const ProgramRun eventsRecorded = RunEmberfrost({"events", "--json", "--data-dir", recorded.Path().string()});
    const ProgramRun eventsReplayed = RunEmberfrost({"events", "--json", "--data-dir", replayed.Path().string()});
    ASSERT_EQ(eventsRecorded.status, 0);
    std::set<std::string> sessionsRecorded, sessionsReplayed;
    const std::vector<std::string> events = GameEvents(eventsRecorded, &sessionsRecorded);
    EXPECT_GE(events.size(), 4u) << eventsRecorded.out;  // at least set-up, the level's start and its outcome
    EXPECT_EQ(GameEvents(eventsReplayed, &sessionsReplayed), events);
    ASSERT_EQ(sessionsRecorded.size(), 1u);
    ASSERT_EQ(sessionsReplayed.size(), 1u);
    EXPECT_NE(*sessionsReplayed.begin(), *sessionsRecorded.begin()) << "the replay reported the recording's session";
  }
}

}  // namespace
}  // namespace emberfrost::app::testing
