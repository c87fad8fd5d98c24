/*
 * Sets the level flags that the derived classes act on and supplies their random source.
 */
#include "ai/SimpleAI.h"

#include "platform/runtime/Engine.h"
#include "core/LevelRules.h"

namespace emberfrost {

void SimpleAI::SetTutorialConfig(int level) {
  isForTutorial = LevelRules::IsTutorial();
  standStill = level == 1;
  isZombieBot = level == 3;
}

AiDraws& SimpleAI::Draws() {
  // A source given to SetDraws wins, even after the engine's was built.
  if (draws_) return *draws_;
  if (!engineDraws_) engineDraws_.emplace(GetEngine().GetRandom());
  return *engineDraws_;
}

}  // namespace emberfrost
