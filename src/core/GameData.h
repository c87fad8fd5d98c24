#pragma once
// GameData: the one tuning record of the game, authored as content/game_data.json and shared by
// reference for the whole run (the developer panel edits it in place; edits last until the game quits).
//
// Every field is optional in the file and takes the default below when absent. Every value must be
// positive: the candle lighting time and the candle boost duration are divisors, and a zero or
// negative speed or time would stall or break the level. A bad value is a content error naming the
// file and field, raised when the record is loaded, never a fault later in play.
#include <string_view>

namespace platform {
class Content;
class JsonCursor;
}  // namespace platform

namespace emberfrost {

struct GameData {
  // Movement
  float firePlayerSpeed = 7.0f;        // [units/s] > 0, the player's fire character
  float icePlayerSpeed = 5.0f;         // [units/s] > 0, the player's ice king
  float fireAISpeed = 5.0f;            // [units/s] > 0, computer fire characters (halved on level 3)
  float iceKingSpeed = 5.0f;           // [units/s] > 0, the computer ice king
  float iceKingAngularSpeed = 400.0f;  // [deg/s] > 0, turning speed of the computer ice king
  // Boosted start (bought with a rewarded advertisement)
  float rewardedBoostMultiplier = 1.4f;  // [factor] > 0
  float rewardedBoostDuration = 10.0f;   // [s] > 0, from the moment play begins
  float playerSpeedUpperLimit = 16.0f;   // [units/s] > 0, cap of the boosted speed
  // Level clock (whole seconds)
  int gameTime = 30;           // [s] 1..kMaxWholeSeconds, time limit of a regular level
  int bonusTime = 20;          // [s] 1..kMaxWholeSeconds, time limit of a bonus level
  int alertTime = 10;          // [s] 1..kMaxWholeSeconds, the timer display turns to its alert look here
  float candleLitTime = 2.0f;  // [s] > 0, time at a candle to light it (a divisor)
  int helpBonusTime = 2;       // [s] 1..kMaxWholeSeconds, added when the player thaws a friend
  // Candle boost
  float fireBoostSpeedMultiplier = 2.0f;  // [factor] > 0
  float fireBoostDuration = 1.5f;         // [s] > 0, decay time of the candle boost (a divisor)

  // Whole-second values are capped so that the countdown's sums stay far from int overflow.
  static constexpr int kMaxWholeSeconds = 86400;
};

// The record's content file.
inline constexpr std::string_view kGameDataFile = "game_data.json";

// Reads a record from a JSON object: absent fields keep their defaults, unknown fields and bad values
// are ContentErrors at the field.
GameData ReadGameData(const platform::JsonCursor& json);
// Loads and reads content/game_data.json.
GameData LoadGameData(platform::Content& content);

}  // namespace emberfrost
