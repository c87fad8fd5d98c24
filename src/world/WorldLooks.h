#pragma once
// Procedural looks of world objects, updated after every frame's updates: the candle (dark wax,
// warming with progress, a flame that grows and flickers once lit) and the spinning coin.
#include "platform/runtime/Component.h"

namespace platform {
class GameObject;
class Renderable;
}  // namespace platform

namespace emberfrost {

class Candle;

class CandleLook : public platform::Component {
 public:
  Candle* candle = nullptr;
  platform::Renderable* wax = nullptr;
  platform::Renderable* flame = nullptr;
  platform::Renderable* halo = nullptr;

 protected:
  void LateUpdate() override;

 private:
  float time_ = 0.0f;
};

// Turns and bobs a pickup's model (coins, trail pickups).
class PickupSpinner : public platform::Component {
 public:
  float degreesPerSecond = 120.0f;
  float bobHeight = 0.12f;  // [m]
  float baseHeight = 0.6f;  // [m]

 protected:
  void LateUpdate() override;

 private:
  float time_ = 0.0f;
};

}  // namespace emberfrost
