#pragma once
// SimpleAI: the base of the three computer-character components (SimpleFireCharAI, SimpleKingAI,
// TutorialKingAI). The roster (AIHelper) configures each one once the player has chosen a side
// (SetTutorialConfig, then SetData) and starts and stops them together (Run, Stop).
//
// While not initialised (before Run, after Stop) an AI makes no decisions and issues no movement; a
// path already given to its agent is not cancelled.
//
// Tutorial rules, from the level: isForTutorial on levels 1-3 (the profile's IsTutorial), standStill on
// level 1 (fire characters do not move), isZombieBot on level 3 (slow, aimless fire characters).
#include "ai/AiDraws.h"
#include "core/GameMode.h"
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
  void SetTutorialConfig(int level);

  // The draw source (the engine's Random unless a test sets its own; not owned).
  void SetDraws(AiDraws* draws) { draws_ = draws; }
  AiDraws& Draws();

 private:
  AiDraws* draws_ = nullptr;
  std::optional<RandomDraws> engineDraws_;
};

}  // namespace emberfrost
