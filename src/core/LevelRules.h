#pragma once
// LevelRules: the rules of one level as one value. It is made once, where the gameplay scene is assembled
// (from the profile's level, the run's tuning record and the number of regular layouts), and passed down
// to whoever applies a rule: the match controller, the level builder, the screens, the AI roster and
// through them the characters and their AIs. Every rule keyed on the level number is worked out in
// Make() and nowhere else:
//
//   level 1, 2, 3      tutorials: the tutorial layout level - 1; the timer's end is ignored and hidden;
//                      no boosted start
//   level 1, 2         only the fire side is offered;  level 3: only the ice side
//   level 1            computer fire characters stand still
//   level 3            candles take kSlowCandleTime to light; computer fire characters are slow and
//                      aimless
//   level > 1          computer characters may wear a random skin
//   level > 3          names are shown above the characters
//   level >= 4         regular layout (level - 4) mod n: the list repeats, loop = (level - 4) / n
//   level 2, 6, 10...  trail pickups are active
//   level > 10         the computer king goes for the unfrozen player on the loop's playerChase % of his
//                      decisions (kPlayerChaseShare without a table)
//   level >= 4         the loop's difficulty (core/Difficulty.h): the computer king's speed and sight,
//                      the candles' lighting time on each side, and the layout's candle focus scaled
//                      by the loop's
#include "core/Difficulty.h"
#include "core/GameMode.h"

#include <optional>

namespace emberfrost {

struct GameData;

// The most candles a level may have: the HUD's candle counter shows one step per candle, and has this
// many (the level check refuses a layout with more).
inline constexpr int kMaxCandlesPerLevel = 12;

struct LevelRules {
  static constexpr int kTutorialLevels = 3;  // levels 1..kTutorialLevels are the tutorials
  static constexpr int kFirstRegularLevel = kTutorialLevels + 1;
  static constexpr int kSlowCandleLevel = 3;
  static constexpr float kSlowCandleTime = 7.0f;  // [s] candle lighting time on the slow level
  static constexpr int kPlayerChaseAbove = 10;    // the king chases the player above this level
  static constexpr int kPlayerChaseShare = 79;    // [%] of his decisions there

  // The level and its layout
  int level = 1;           // counted from 1 (an edited profile may hold any number)
  bool isTutorial = true;  // the layout comes from the tutorial list
  int layoutPosition = 0;  // in its list: level - 1 for a tutorial, (level - 4) mod n for a regular one
  int loop = 0;            // passes made through the regular layouts before this one (0 on tutorials)

  // The menu and the side
  GameMode taughtSide = GameMode::FIRE;  // on a tutorial, the one side it offers and teaches
  bool fireSideOffered = true;
  bool iceSideOffered = true;
  std::optional<GameMode> side;  // the side the player chose in the menu; none before

  // The run's tuning record (not owned; outlives the level) and what the level makes of it
  const GameData* tuning = nullptr;
  float candleLitTime = 2.0f;     // [s] > 0, time at a candle to light it
  float iceCandleLitTime = 2.0f;  // [s] > 0, the same when the player plays the ice side (set when the side is chosen)
  bool trailsActive = false;      // the layout's trail pickups can be collected

  // Characters
  bool namesShown = false;         // names above the characters (and "YOU" above the player)
  bool randomSkins = false;        // computer characters may wear a random skin
  bool fireAIStandsStill = false;  // computer fire characters never leave their spawn point
  bool fireAISlow = false;         // computer fire characters move at half speed between random points only
  int playerChaseShare = 0;        // [%] 0..100 of the computer king's decisions that go for the unfrozen player

  // Per-loop difficulty, filled by Make() from the catalogue's table (the tutorials by the first loop's
  // row, with the default candle focus).
  float kingSpeed = 5.0f;  // [m/s] the computer king's speed: the tuning's iceKingSpeed times the loop's
  float kingSight = 1.0f;  // times the computer king's sight range (his template's)
  int candleFocus = DifficultyTable::kDefaultCandleFocus;  // [%] 0..100 (computer fire characters, ice side)

  // The rules of `level` with the tuning record `tuning`, `regularLayouts` (>= 1) regular layouts and
  // the catalogue's difficulty table (none: the defaults).
  static LevelRules Make(int level, const GameData& tuning, int regularLayouts, const DifficultyTable* table = nullptr);
  // Whether `level`'s trail pickups are active (trailsActive), and the first level from `level` on whose
  // are (the shop tells a player where a trail is found).
  static bool TrailsActiveOn(int level);
  static int NextTrailLevel(int level);
};

}  // namespace emberfrost
