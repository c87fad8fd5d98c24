#pragma once
// What the match controller needs of the player's controller (the fire or ice player controller that the
// level builder puts on the player's character when a side is chosen).
//
// The controller's base class derives from PlayerEvents (so its event fields carry these names) and from
// IPlayerControl, and returns itself from Events().
#include "platform/runtime/Event.h"

namespace platform {
class Transform;
}

namespace emberfrost {

// The nine things the player's character reports, raised by the controller.
struct PlayerEvents {
  platform::Event<> onHelpOthers;  // the player thawed a frozen friend
  platform::Event<> onFreeze;      // the player's fire character was frozen
  platform::Event<> onUnFreeze;    // ... and thawed again
  platform::Event<> onLitCandle;   // a candle the player was lighting became lit
  platform::Event<> onFirstTap;    // first press on the joystick
  platform::Event<> onCollectCoin;
  platform::Event<> onGetBoost;
  platform::Event<> onAttack;
  platform::Event<> onCollectTrail;  // the player picked up a trail object
};

class IPlayerControl {
 public:
  virtual ~IPlayerControl() = default;

  // Input on (0.5 s after the game panel is shown); starts the boosted start if it was bought.
  virtual void EnableJoystick() = 0;
  // Input off for good, walk animation stopped, body made kinematic. Called on every outcome.
  virtual void DisableJoystick() = 0;
  // The boosted start was paid for after this controller was created (the player chose a side before the
  // rewarded advertisement answered). Before EnableJoystick: the boost starts with it, as if it had been
  // asked for at creation. After: it starts now, for GameData::rewardedBoostDuration.
  virtual void GrantStartBoost() = 0;

  virtual PlayerEvents& Events() = 0;
  // The player's character (camera target, position of the bonus-time text).
  virtual platform::Transform& PlayerTransform() = 0;
};

}  // namespace emberfrost
