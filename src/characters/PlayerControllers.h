#pragma once
// The two player controllers.
//
// FirePlayerController (fire side): moves the player's fire character every physics step unless it
// is frozen; contacts by the other object's tag, first match wins:
//   enter "Candle"      lit: a boost; unlit: listen for its lighting and take the lighting pose
//         "FireChar"    a frozen friend touched while not frozen: thaw it, onHelpOthers
//         "Coin"        onCollectCoin
//         "IceField"    ice-field feedback (the slowdown comes from the stay contact)
//         "TrailObject" CollectTrail(), the pickup's AnimateCollect(), onCollectTrail
//   stay  "IceField"    dynamicSpeed = initialSpeed * 0.75, every physics step
//   exit  "Candle"      StopLighting() and stop listening to that candle
//         "IceField"    dynamicSpeed = initialSpeed at once; feedback stopped
// A candle lit while the player stands in it: StopLighting(), a boost, onLitCandle. A boost raises
// onGetBoost, sets dynamicSpeed = initialSpeed * fireBoostSpeedMultiplier and starts a decay routine
// that takes equal steps back to initialSpeed over fireBoostDuration; each boost has its own routine
// and running ones are not stopped, so overlapping boosts decay faster.
//
// IcePlayerController (ice side): moves the king; every fire character its Frostgaze freezes becomes
// the king's attack and onAttack; "Coin" and "TrailObject" contacts as on the fire side. No candle
// boost, no ice-field slowdown.
#include "characters/IPlayerController.h"

#include <unordered_map>

namespace emberfrost {

class ICandle;
class FireChar;
class IceChar;

class FirePlayerController : public IPlayerController {
 public:
  static constexpr float kIceFieldFactor = 0.75f;

  FireChar* fireChar = nullptr;

  void Initialize(const GameData& data, PlayerStick* joystick, bool startWithBoost) override;
  void GiveBoost();
  int RunningBoostRoutines() const { return runningBoosts_; }

 protected:
  void FixedUpdate() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerStay(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

 private:
  void CandleLitCallback();
  platform::Routine NormalizeSpeedBoost();
  std::unordered_map<ICandle*, platform::SubscriptionId> candleSubscriptions_;
  int runningBoosts_ = 0;
};

class IcePlayerController : public IPlayerController {
 public:
  IceChar* iceChar = nullptr;

  void Initialize(const GameData& data, PlayerStick* joystick, bool startWithBoost) override;
  void OnAttack(FireChar& fireChar);

 protected:
  void FixedUpdate() override;
  void OnTriggerEnter(platform::Collider& other) override;
};

}  // namespace emberfrost
