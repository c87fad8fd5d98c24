#pragma once
// What the player's controllers touch in a level: the world's candles and trail pickups, found as
// components of the touched object (tags "Candle" and "TrailObject").
#include "platform/runtime/Event.h"

namespace emberfrost {

class ICandle {
 public:
  virtual ~ICandle() = default;
  platform::Event<> onLit;  // raised when the candle lights
  virtual bool IsLit() const = 0;
};

class ITrailPickup {
 public:
  virtual ~ITrailPickup() = default;
  // Touched by the player: plays the pickup's feedback and hides it.
  virtual void AnimateCollect() = 0;
};

}  // namespace emberfrost
