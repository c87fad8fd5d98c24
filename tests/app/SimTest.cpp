#include "app/SimCommand.h"

#include <gtest/gtest.h>

using namespace emberfrost::app;

TEST(Sim, ParsesReportLinesAndIgnoresOthers) {
  LevelReport r;
  EXPECT_TRUE(ParseLevelReport(
      R"({"level":5,"layout":"arena_02","bonus":false,"side":"ICE","outcome":"lose","reason":"AllLit","seconds":21.5,"candles":4,"candlesLit":4,"collectedGold":3,"gold":40,"storedLevel":5})",
      r));
  EXPECT_EQ(r.level, 5);
  EXPECT_EQ(r.side, "ICE");
  EXPECT_EQ(r.reason, "AllLit");
  EXPECT_DOUBLE_EQ(r.seconds, 21.5);
  // Most fields are absent and still accepted. The same report object is reused, so the null
  // reason must also clear the "AllLit" left by the first parse.
  EXPECT_TRUE(ParseLevelReport(R"({"level":1,"outcome":"win","reason":null})", r));
  EXPECT_EQ(r.reason, "");
  EXPECT_FALSE(ParseLevelReport("[info] GameController: level 1 ready", r));
  // A field of the wrong type is refused with false, like a line that is not JSON.
  EXPECT_FALSE(ParseLevelReport(R"({"level":"x","outcome":"win"})", r));
}

TEST(Sim, AggregatesWinRateMeanNinetiethPercentileAndReasons) {
  std::vector<LevelReport> reports;
  for (int i = 1; i <= 10; ++i) {
    LevelReport r;
    r.layout = "arena_01";
    r.outcome = i <= 7 ? "win" : "lose";
    r.reason = i <= 7 ? "" : (i == 10 ? "Frozen" : "Timeout");
    r.seconds = i;
    reports.push_back(r);
  }
  // The last argument counts failed runs. They raise the run total to 10 + 1 = 11, so the win rate
  // is 7 / 11 = 0.636, but they have no time: the mean is 55 / 10 = 5.5. The 90th percentile is
  // the ninth of the ten sorted times.
  const SimRow row = Aggregate(4, "FIRE", reports, 1);
  EXPECT_EQ(row.runs, 11);
  EXPECT_EQ(row.wins, 7);
  EXPECT_EQ(row.errors, 1);
  EXPECT_DOUBLE_EQ(row.meanSeconds, 5.5);
  EXPECT_DOUBLE_EQ(row.p90Seconds, 9.0);
  EXPECT_EQ(row.lossReasons.at("Timeout"), 2);
  EXPECT_EQ(row.lossReasons.at("Frozen"), 1);
  EXPECT_EQ(row.layout, "arena_01");
  EXPECT_NE(FormatSimRowJson(row).find(R"("winRate":0.636)"), std::string::npos) << FormatSimRowJson(row);
}

// Worker processes finish in any order; the table must not. 0.1 + 0.2 + 0.3 is not 0.3 + 0.2 + 0.1 in
// doubles, so a row summed in finishing order prints a different mean from the same seed.
TEST(Sim, RowsAggregateInRunOrderWhateverOrderRunsFinish) {
  // Runs 0, 2, 4 on row 0; 1, 3 on row 1; run 5 on row 1 had the other side's report (not recorded).
  const std::vector<size_t> rowOfRun = {0, 1, 0, 1, 0, 1};
  const double seconds[] = {0.1, 7.0, 0.2, 8.0, 0.3, 9.0};
  auto report = [&](size_t run) {
    LevelReport r;
    r.layout = "arena_01";
    r.outcome = run == 2 ? "lose" : "win";
    r.reason = run == 2 ? "Frozen" : "";
    r.seconds = seconds[run];
    return r;
  };
  SimResults inOrder(rowOfRun, 2), reversed(rowOfRun, 2);
  for (size_t run = 0; run < 5; ++run) inOrder.Record(run, report(run));
  for (size_t run = 5; run-- > 0;) {
    if (run == 3)
      reversed.Fail(run);
    else
      reversed.Record(run, report(run));
  }
  const SimRow a = inOrder.Row(0, 4, "FIRE"), b = reversed.Row(0, 4, "FIRE");
  EXPECT_EQ(a.meanSeconds, ((0.1 + 0.2) + 0.3) / 3.0);
  EXPECT_EQ(a.meanSeconds, b.meanSeconds);
  EXPECT_EQ(FormatSimRowJson(a), FormatSimRowJson(b));
  EXPECT_EQ(b.runs, 3);
  EXPECT_EQ(b.lossReasons.at("Frozen"), 1);

  const SimRow other = reversed.Row(1, 4, "ICE");
  EXPECT_EQ(other.runs, 2);  // run 1 recorded, run 3 failed, run 5 not counted
  EXPECT_EQ(other.errors, 1);
  EXPECT_EQ(other.meanSeconds, 7.0);
}
