#pragma once
#include <vector>

// LoopDifficulty: how hard one loop of the regular layouts is. The regular layouts repeat after the
// last one (levels 4-13 are the first loop of ten layouts, 14-23 the second, ...); the level catalogue
// (content/levels/levels.json, "loops") gives one entry per loop, and a loop past the last entry plays
// as the last one, so the curve levels out rather than falling off. Factors scale the tuning record's
// values and the layout's own, so the developer panel's edits still carry through.
//
//   "loops": [{"kingSpeed": 1, "kingSight": 1, "playerChase": 79, "fireCandleTime": 1,
//              "iceCandleTime": 1, "candleFocus": 1}, ...]
//
// What each touches, and on which side:
//   kingSpeed    the computer king's speed (iceKingSpeed): the fire side's opponent
//   kingSight    the computer king's sight range (his template's vision range): the fire side's opponent
//   playerChase     [%] of the computer king's decisions that go for the unfrozen player, from level 11
//   fireCandleTime  the candles' lighting time (candleLitTime) when the player plays the fire side
//   iceCandleTime   ... when the player plays the ice side (shorter: the computer fire characters light
//                   them sooner)
//   candleFocus     the layout's candle focus (how often a computer fire character that keeps an eye on
//                   the king heads for a candle while he is away; the ice side), capped at 100 %
// Each side has knobs of its own, so that making one side harder never makes the other easier.
namespace emberfrost {

struct LoopDifficulty {
  float kingSpeed = 1.0f;       // factor, > 0
  float kingSight = 1.0f;       // factor, > 0
  float fireCandleTime = 1.0f;  // factor, > 0
  float iceCandleTime = 1.0f;   // factor, > 0
  float candleFocus = 1.0f;     // factor, >= 0
  int playerChase = 79;         // [%] 0..100
};

// The catalogue's difficulty: the loops' table and each regular layout's candle focus.
struct DifficultyTable {
  static constexpr int kDefaultCandleFocus = 40;  // [%] a layout's candle focus when it names none
  std::vector<LoopDifficulty> loops;              // by loop (empty: the defaults; past the last: the last)
  std::vector<int> candleFocus;                   // [%] 0..100 by regular layout position (missing: the default)
};

}  // namespace emberfrost
