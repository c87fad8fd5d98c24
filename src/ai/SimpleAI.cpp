#include "ai/SimpleAI.h"

#include "platform/runtime/Engine.h"

namespace emberfrost {

void SimpleAI::SetTutorialConfig(const LevelRules& rules) {
  rules_ = rules;
  isForTutorial = rules.isTutorial;
  standStill = rules.fireAIStandsStill;
  isZombieBot = rules.fireAISlow;
}

AiDraws& SimpleAI::Draws() {
  // A source given to SetDraws wins, even after the engine's was built.
  if (draws_) return *draws_;
  if (!engineDraws_) engineDraws_.emplace(GetEngine().GetRandom());
  return *engineDraws_;
}

}  // namespace emberfrost
