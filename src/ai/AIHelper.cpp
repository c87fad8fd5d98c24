#include "ai/AIHelper.h"

#include "ai/SimpleFireCharAI.h"
#include "ai/SimpleKingAI.h"
#include "characters/FireChar.h"
#include "core/LevelRules.h"
#include "match/IPlayerControl.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Transform.h"
#include "world/Candle.h"

#include <algorithm>

namespace emberfrost {

void AIHelper::SetPlayer(IPlayerControl& playerController, GameMode mode) {
  gameMode = mode;
  // On the ice side playerFireChar stays as it was and nothing of the player's is watched.
  if (mode != GameMode::FIRE) return;
  playerFireChar = playerController.PlayerTransform().Object().GetComponent<FireChar>();
  if (playerFireChar) Watch(*playerFireChar);
}

// Subscribing and listing go together: the all-frozen test counts exactly the characters whose
// freezes trigger it.
void AIHelper::Watch(FireChar& fireChar) {
  fireChar.onFreeze.Subscribe([this] { FireAgent_OnFreeze(); }, LifeToken());
  fireChars.push_back(&fireChar);
}

void AIHelper::InitializeAgents(const LevelRules& rules) {
  platform::Engine& engine = GetEngine();
  const GameData& gameData = *rules.tuning;
  IceChar* iceChar = engine.FindObjectOfType<IceChar>();
  // One look through the scene for the level's candles and fire characters, not one per fire AI.
  const std::vector<Candle*> candles = engine.FindObjectsOfType<Candle>();
  const SimpleFireCharAI::FireCharSet fireChars =
      SimpleFireCharAI::MakeFireCharSet(engine.FindObjectsOfType<FireChar>());

  for (SimpleFireCharAI* ai : engine.FindObjectsOfType<SimpleFireCharAI>()) {
    ai->SetTutorialConfig(rules);
    ai->SetCandles(candles);
    ai->SetFireChars(fireChars);
    ai->SetData(gameData, gameMode);
    ai->iceChar = iceChar;
    aiAgents.push_back(ai);
    if (gameMode == GameMode::FIRE) ai->SetPlayer(playerFireChar);
    if (FireChar* fire = ai->Object().GetComponent<FireChar>()) {
      fire->ApplyLevelRules(rules);
      fire->SetName();
      fire->GiveRandomSkin(kRandomSkinChance);
      Watch(*fire);
    }
  }
  auto configureKing = [&](SimpleAI& ai) {
    if (Actor* king = ai.Object().GetComponent<Actor>()) {
      king->ApplyLevelRules(rules);
      king->SetName();
      king->GiveRandomSkin(kRandomSkinChance);
    }
    ai.SetTutorialConfig(rules);
    ai.SetData(gameData, gameMode);
    aiAgents.push_back(&ai);
  };
  for (SimpleKingAI* ai : engine.FindObjectsOfType<SimpleKingAI>()) configureKing(*ai);
  for (TutorialKingAI* ai : engine.FindObjectsOfType<TutorialKingAI>()) configureKing(*ai);
}

void AIHelper::RunAll() {
  for (SimpleAI* ai : aiAgents) ai->Run();
}

void AIHelper::StopAll() {
  for (SimpleAI* ai : aiAgents) ai->Stop();
}

// Only watched characters call this; an empty list (nothing watched) has nobody to be frozen.
void AIHelper::FireAgent_OnFreeze() {
  if (fireChars.empty()) return;
  // With three watched and two frozen, the third makes this true and nothing is raised.
  const bool anyUnfrozen = std::any_of(fireChars.begin(), fireChars.end(), [](FireChar* f) { return !f->IsFrozen(); });
  if (!anyUnfrozen) onAllFrozen.Raise();
}

}  // namespace emberfrost
