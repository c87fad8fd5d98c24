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

}  // namespace
}  // namespace emberfrost
