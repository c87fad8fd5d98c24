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
  EXPECT_TRUE(ParseLevelReport(R"({"level":1,"outcome":"win","reason":null})", r));
  EXPECT_EQ(r.reason, "");
  EXPECT_FALSE(ParseLevelReport("[info] GameController: level 1 ready", r));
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
