#pragma once
// SimpleAI: the base of the three computer-character components (SimpleFireCharAI, SimpleKingAI,
// TutorialKingAI). The roster (AIHelper) configures each one once the player has chosen a side
// (SetTutorialConfig, then SetData) and starts and stops them together (Run, Stop).
//
// While not initialised (before Run, after Stop) an AI makes no decisions and issues no movement; a
// path already given to its agent is not cancelled.
//
// The level's rules come with SetTutorialConfig (kept for the AI's own use in Rules()): isForTutorial on
// the tutorial levels, standStill where computer fire characters do not move (level 1), isZombieBot where
// they are slow and aimless (level 3).
#include "ai/AiDraws.h"
#include "core/GameMode.h"
#include "core/LevelRules.h"
#include "platform/runtime/Component.h"

#include <optional>

namespace emberfrost {

struct GameData;

class SimpleAI : public platform::Component {
 public:
  bool isForTutorial = false;
  bool isZombieBot = false;
  bool standStill = false;
  float initialSpeed = 0.0f;  // [units/s] the AI's normal speed
  float dynamicSpeed = 0.0f;  // [units/s] its current speed
  bool isInitialized = false;

  virtual void SetData(const GameData& gameData, GameMode mode) = 0;
  virtual void Run() { isInitialized = true; }
  virtual void Stop() { isInitialized = false; }
  void SetTutorialConfig(const LevelRules& rules);
  const LevelRules& Rules() const { return rules_; }

  // The draw source (the engine's Random unless a test sets its own; not owned).
  void SetDraws(AiDraws* draws) { draws_ = draws; }
  AiDraws& Draws();

 private:
  LevelRules rules_;
  AiDraws* draws_ = nullptr;
  std::optional<RandomDraws> engineDraws_;
};

}  // namespace emberfrost
