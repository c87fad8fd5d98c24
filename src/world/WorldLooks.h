#pragma once
// Procedural looks of world objects, updated after every frame's updates: the candle (pale wax warming
// with progress, a ring on the ground that fills while it is being lit, a flame that grows, a burst when
// it lights, then a flickering glowing flame) and the spinning coin. Looks only: headless runs skip them.
#include "platform/runtime/Component.h"

namespace platform {
class DynamicMeshRenderable;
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

  static constexpr float kRingDiameter = 2.1f;  // [m] of the progress ring on the ground
  static constexpr float kBurstSeconds = 0.6f;  // [s] the burst when the candle lights
  static constexpr float kWickTop = 1.12f;      // [m] above the candle's foot

  // The ground pieces, made on the first drawn frame (null before).
  const platform::Renderable* RingTrack() const { return track_; }
  const platform::DynamicMeshRenderable* RingProgress() const { return progress_; }
  const platform::Renderable* Burst() const { return burst_; }

 protected:
  void LateUpdate() override;

 private:
  void AddGroundPieces();
  void BuildArc(float fraction);

  float time_ = 0.0f;
  bool piecesAdded_ = false;
  bool wasLit_ = false;
  float burstTimer_ = 0.0f;
  float arcShown_ = -1.0f;
  platform::Renderable* track_ = nullptr;
  platform::Renderable* burst_ = nullptr;
  platform::DynamicMeshRenderable* progress_ = nullptr;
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
