#pragma once
// AIHelper: the AI roster, on the match controller's object. Once the player has chosen a side it
// gathers every computer character of the level, configures each for the level, starts and stops them
// together, and raises onAllFrozen (declared by IAIRoster) when every watched fire character is frozen.
//
// InitializeAgents(rules) (the level's rules, their tuning record among them), in this order:
//   1. the king to avoid: the first IceChar of the scene (none is possible);
//   2. every SimpleFireCharAI, in the engine's search order: SetTutorialConfig, SetData, the king to avoid,
//      into aiAgents; on the fire side SetPlayer(the player's fire character); its character's
//      ApplyLevelRules(rules), SetName() and GiveRandomSkin(30); its freezes watched and its character into fireChars;
//   3. every SimpleKingAI: ApplyLevelRules, SetName, GiveRandomSkin(30), SetTutorialConfig, SetData, into
//      aiAgents;
//   4. every TutorialKingAI: the same.
// So fireChars holds, on the fire side, the player's character (from SetPlayer) and then every AI fire
// character, and on the ice side the AI fire characters alone (the placeholder's character among them).
//
// The all-frozen rule runs on every watched freeze: when no entry of fireChars is unfrozen, onAllFrozen
// is raised (again after a thaw and a new freeze). A level without watched fire characters never raises it.
#include "core/GameMode.h"
#include "match/IAIRoster.h"
#include "platform/runtime/Component.h"

#include <vector>

namespace emberfrost {

class FireChar;
class SimpleAI;

class AIHelper : public platform::Component, public IAIRoster {
 public:
  static constexpr int kRandomSkinChance = 30;  // [%] a computer character wears a random skin

  FireChar* playerFireChar = nullptr;
  std::vector<SimpleAI*> aiAgents;
  std::vector<FireChar*> fireChars;
  GameMode gameMode = GameMode::FIRE;

  // On the fire side: the player's FireChar (on the controller's object) is watched and helped.
  void SetPlayer(IPlayerControl& playerController, GameMode mode) override;
  void InitializeAgents(const LevelRules& rules) override;
  void RunAll() override;
  void StopAll() override;

  void FireAgent_OnFreeze();

 private:
  void Watch(FireChar& fireChar);
};

}  // namespace emberfrost
