#pragma once
// The two player controllers.
//
// FirePlayerController (fire side): moves the player's fire character every physics step unless it
// is frozen. Its contacts are the fire character's (FireContacts: candles, frozen friends, ice fields,
// the candle boost) with the player's events on top: a thaw raises onHelpOthers, a boost onGetBoost
// before it starts, a candle lit while the player stands in it onLitCandle after its boost. Besides,
// by the other object's tag:
//   enter "Coin"        onCollectCoin
//         "TrailObject" CollectTrail(), the pickup's AnimateCollect(), onCollectTrail
// Every unlit candle entered is one the player lights (the pose and the wait for its onLit).
//
// IcePlayerController (ice side): moves the king; every fire character its Frostgaze freezes becomes
// the king's attack and onAttack; "Coin" and "TrailObject" contacts as on the fire side. No candle
// boost, no ice-field slowdown.
#include "characters/FireContacts.h"
#include "characters/IPlayerController.h"

namespace emberfrost {

class FireChar;
class IceChar;

class FirePlayerController : public IPlayerController, private FireContacts::Steerer {
 public:
  FireChar* fireChar = nullptr;

  void Initialize(const GameData& data, PlayerStick* joystick, bool startWithBoost) override;
  void GiveBoost() { contacts_.GiveBoost(); }
  int RunningBoostRoutines() const { return contacts_.RunningBoosts(); }

 protected:
  void FixedUpdate() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerStay(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

 private:
  // FireContacts::Steerer
  bool WantsToLight(const ICandle& /*candle*/) const override { return true; }
  void OnCandleLitBoosted() override { onLitCandle.Raise(); }
  void OnFriendThawed() override { onHelpOthers.Raise(); }
  void OnBoostStarting() override { onGetBoost.Raise(); }

  FireContacts contacts_{*this, *this, dynamicSpeed, initialSpeed};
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
