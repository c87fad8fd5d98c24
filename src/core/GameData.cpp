#include "core/GameData.h"

#include "platform/content/Content.h"

namespace emberfrost {

GameData ReadGameData(const platform::JsonCursor& json) {
  using platform::Positive;
  const platform::InRange wholeSeconds(1, GameData::kMaxWholeSeconds);
  json.ExpectOnly({"firePlayerSpeed", "icePlayerSpeed", "fireAISpeed", "iceKingSpeed", "iceKingAngularSpeed",
                   "rewardedBoostMultiplier", "rewardedBoostDuration", "playerSpeedUpperLimit", "gameTime", "bonusTime",
                   "alertTime", "candleLitTime", "helpBonusTime", "fireBoostSpeedMultiplier", "fireBoostDuration"});
  GameData d;
  d.firePlayerSpeed = json.GetOr("firePlayerSpeed", d.firePlayerSpeed, Positive);
  d.icePlayerSpeed = json.GetOr("icePlayerSpeed", d.icePlayerSpeed, Positive);
  d.fireAISpeed = json.GetOr("fireAISpeed", d.fireAISpeed, Positive);
  d.iceKingSpeed = json.GetOr("iceKingSpeed", d.iceKingSpeed, Positive);
  d.iceKingAngularSpeed = json.GetOr("iceKingAngularSpeed", d.iceKingAngularSpeed, Positive);
  d.rewardedBoostMultiplier = json.GetOr("rewardedBoostMultiplier", d.rewardedBoostMultiplier, Positive);
  d.rewardedBoostDuration = json.GetOr("rewardedBoostDuration", d.rewardedBoostDuration, Positive);
  d.playerSpeedUpperLimit = json.GetOr("playerSpeedUpperLimit", d.playerSpeedUpperLimit, Positive);
  d.gameTime = json.GetOr("gameTime", d.gameTime, wholeSeconds);
  d.bonusTime = json.GetOr("bonusTime", d.bonusTime, wholeSeconds);
  d.alertTime = json.GetOr("alertTime", d.alertTime, wholeSeconds);
  d.candleLitTime = json.GetOr("candleLitTime", d.candleLitTime, Positive);
  d.helpBonusTime = json.GetOr("helpBonusTime", d.helpBonusTime, wholeSeconds);
  d.fireBoostSpeedMultiplier = json.GetOr("fireBoostSpeedMultiplier", d.fireBoostSpeedMultiplier, Positive);
  d.fireBoostDuration = json.GetOr("fireBoostDuration", d.fireBoostDuration, Positive);
  return d;
}

GameData LoadGameData(platform::Content& content) {
  const platform::JsonCursor root = content.Load(kGameDataFile);
  if (!root.IsObject()) root.Fail("expected an object");
  return ReadGameData(root);
}

}  // namespace emberfrost
