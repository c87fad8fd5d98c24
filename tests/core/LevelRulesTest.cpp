#include "core/GameData.h"
#include "core/LevelRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace emberfrost {
namespace {

// Every level-keyed rule, for the levels where one changes, with 10 regular layouts.
TEST(LevelRules, EachRuleChangesAtItsLevel) {
  struct Case {
    int level;
    bool tutorial;
    int layout, loop;
    bool fire, ice;
    float candleTime;
    bool names, skins, standStill, slow, trails;
    int chase;
  };
  GameData tuning;
  tuning.candleLitTime = 4.0f;
  const int kMax = std::numeric_limits<int>::max();
  // clang-format off
  const Case cases[] = {
    //  level  tut    lay  loop  fire   ice    candle  names  skins  still  slow   trails chase
      {1,      true,  0,   0,    true,  false, 4.0f,   false, false, true,  false, false, 0},
      {2,      true,  1,   0,    true,  false, 4.0f,   false, true,  false, false, true,  0},
      {3,      true,  2,   0,    false, true,  7.0f,   false, true,  false, true,  false, 0},
      {4,      false, 0,   0,    true,  true,  4.0f,   true,  true,  false, false, false, 0},
      {6,      false, 2,   0,    true,  true,  4.0f,   true,  true,  false, false, true,  0},
      {10,     false, 6,   0,    true,  true,  4.0f,   true,  true,  false, false, true,  0},
      {11,     false, 7,   0,    true,  true,  4.0f,   true,  true,  false, false, false, 79},
      {13,     false, 9,   0,    true,  true,  4.0f,   true,  true,  false, false, false, 79},
      {14,     false, 0,   1,    true,  true,  4.0f,   true,  true,  false, false, true,  79},
      {25,     false, 1,   2,    true,  true,  4.0f,   true,  true,  false, false, false, 79},
      // The largest level: no overflow on the way to its layout or its trails.
      {kMax,   false, (kMax - 4) % 10, (kMax - 4) / 10, true, true, 4.0f, true, true, false, false, false, 79},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const LevelRules r = LevelRules::Make(c.level, tuning, 10);
    EXPECT_EQ(r.level, c.level);
    EXPECT_EQ(r.isTutorial, c.tutorial);
    EXPECT_EQ(r.layoutPosition, c.layout);
    EXPECT_EQ(r.loop, c.loop);
    EXPECT_EQ(r.fireSideOffered, c.fire);
    EXPECT_EQ(r.iceSideOffered, c.ice);
    EXPECT_EQ(r.candleLitTime, c.candleTime);
    EXPECT_EQ(r.namesShown, c.names);
    EXPECT_EQ(r.randomSkins, c.skins);
    EXPECT_EQ(r.fireAIStandsStill, c.standStill);
    EXPECT_EQ(r.fireAISlow, c.slow);
    EXPECT_EQ(r.trailsActive, c.trails);
    EXPECT_EQ(r.playerChaseShare, c.chase);
    EXPECT_EQ(r.tuning, &tuning);
    EXPECT_FALSE(r.side.has_value()) << "the side comes from the menu";
  }
}

// The candle time is the tuning record's everywhere but on the slow level, whatever the record says.
TEST(LevelRules, CandleTimeFollowsTheTuningRecordExceptOnTheSlowLevel) {
  GameData tuning;
  tuning.candleLitTime = 9.5f;
  EXPECT_EQ(LevelRules::Make(2, tuning, 3).candleLitTime, 9.5f);
  EXPECT_EQ(LevelRules::Make(3, tuning, 3).candleLitTime, LevelRules::kSlowCandleTime);
  EXPECT_EQ(LevelRules::Make(7, tuning, 3).candleLitTime, 9.5f);
}

// A loop plays by its row of the difficulty table, a loop past the table's end by the last row; the
// tutorials by the defaults. The candle focus is the layout's times the loop's factor, at most 100; the
// player chase is the loop's, from level 11 on.
TEST(LevelRules, EachLoopPlaysByItsRowOfTheDifficultyTable) {
  GameData tuning;
  tuning.iceKingSpeed = 4.0f;
  tuning.candleLitTime = 4.0f;
  DifficultyTable table;
  LoopDifficulty later;
  later.kingSpeed = 1.25f;
  later.kingSight = 1.5f;
  later.fireCandleTime = 0.75f;
  later.iceCandleTime = 0.5f;
  later.candleFocus = 1.5f;
  later.playerChase = 30;
  table.loops = {LoopDifficulty{}, later};
  table.candleFocus = {40, 80, 10};  // layouts 0, 1 and 2 of 3: levels 4-6 are loop 0, 7-9 loop 1, ...
  struct Case {
    int level;
    float kingSpeed, kingSight, fireCandle, iceCandle;
    int focus, chase;
  };
  const Case rows[] = {
      {4, 4.0f, 1.0f, 4.0f, 4.0f, 40, 0},    {5, 4.0f, 1.0f, 4.0f, 4.0f, 80, 0},   {6, 4.0f, 1.0f, 4.0f, 4.0f, 10, 0},
      {7, 5.0f, 1.5f, 3.0f, 2.0f, 60, 0},    {8, 5.0f, 1.5f, 3.0f, 2.0f, 100, 0},  {9, 5.0f, 1.5f, 3.0f, 2.0f, 15, 0},
      {11, 5.0f, 1.5f, 3.0f, 2.0f, 100, 30}, {13, 5.0f, 1.5f, 3.0f, 2.0f, 60, 30}, {40, 5.0f, 1.5f, 3.0f, 2.0f, 60, 30},
      {2, 4.0f, 1.0f, 4.0f, 4.0f, 40, 0},    {3, 4.0f, 1.0f, 7.0f, 7.0f, 40, 0},
  };
  for (const Case& c : rows) {
    SCOPED_TRACE(c.level);
    const LevelRules r = LevelRules::Make(c.level, tuning, 3, &table);
    EXPECT_FLOAT_EQ(r.kingSpeed, c.kingSpeed);
    EXPECT_FLOAT_EQ(r.kingSight, c.kingSight);
    EXPECT_FLOAT_EQ(r.candleLitTime, c.fireCandle);
    EXPECT_FLOAT_EQ(r.iceCandleLitTime, c.iceCandle);
    EXPECT_EQ(r.candleFocus, c.focus);
    EXPECT_EQ(r.playerChaseShare, c.chase);
  }
  // Without a table: the tuning record's values and the fixed chase.
  const LevelRules plain = LevelRules::Make(14, tuning, 3);
  EXPECT_FLOAT_EQ(plain.kingSpeed, 4.0f);
  EXPECT_FLOAT_EQ(plain.kingSight, 1.0f);
  EXPECT_FLOAT_EQ(plain.candleLitTime, 4.0f);
  EXPECT_FLOAT_EQ(plain.iceCandleLitTime, 4.0f);
  EXPECT_EQ(plain.candleFocus, DifficultyTable::kDefaultCandleFocus);
  EXPECT_EQ(plain.playerChaseShare, LevelRules::kPlayerChaseShare);
}

}  // namespace
}  // namespace emberfrost
