#pragma once
// Target: the off-screen marker every character carries. The arrow look follows the character:
// King for an ice king, otherwise FireTarget when the player plays the ice side (the king hunts the
// fire characters) and FireGuyFrozen on the fire side (frozen friends to rescue). The fire
// character AI enables and disables it.
#include "core/GameMode.h"
#include "platform/indicators/OffScreenIndicators.h"

namespace emberfrost {

enum class VisualType { FireGuyFrozen = 0, King = 1, FireTarget = 2 };

class Target : public platform::IndicatorTarget {
 public:
  bool isKing = false;
  GameMode gameMode = GameMode::FIRE;

  VisualType Visual() const {
    if (isKing) return VisualType::King;
    return gameMode == GameMode::ICE ? VisualType::FireTarget : VisualType::FireGuyFrozen;
  }
  int LookIndex() const override { return static_cast<int>(Visual()); }
};

}  // namespace emberfrost
