// A regular level as the game assembles it, with the computer characters running, on each side with a
// fixed seed: the opponents wander, light candles and freeze, and the level reaches an outcome in time.
#include "ai/AIHelper.h"
#include "ai/SimpleFireCharAI.h"
#include "ai/SimpleKingAI.h"
#include "app/App.h"
#include "app/EngineSetup.h"
#include "characters/FireChar.h"
#include "core/GameData.h"
#include "match/GameController.h"
#include "match/IPostMatchFlows.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RectTransform.h"
#include "support/HeadlessGame.h"
#include "ui/MenuPanel.h"
#include "ui/UIController.h"
#include "world/Candle.h"
#include "world/MapController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>

namespace emberfrost::testing {
namespace {

using platform::testing::TempDir;

// Holds the level at its outcome when the scene has no post-match chains of its own (they would reload it).
class StayAtTheOutcome : public platform::Component, public IPostMatchFlows {
 public:
  void ShowSuccessFlow(GameController&) override {}
  void ShowFailFlow(GameController&) override {}
};

struct GameLevel : HeadlessGame {
  GameLevel(int level, uint64_t seed) : HeadlessGame(level, seed) {
    GameController& match = Match();
    if (!match.Object().GetComponent<IPostMatchFlows>()) match.Object().AddComponent<StayAtTheOutcome>();
    Frames(29);
  }
  GameController& Match() const { return *engine.FindObjectOfType<GameController>(); }
};

struct Watch {
  int freezes = 0;
  int thaws = 0;
  glm::vec3 spawn{0.0f};
  float farthest = 0.0f;  // [m] from the spawn point
};

// Level 9: six computer fire characters and one king.
constexpr int kLevel = 9;
constexpr uint64_t kSeed = 3;
constexpr int kKingWaits = 3;  // [s] the ice player's king stands still this long, then hunts

// Plays the side until the outcome. On the ice side the player's king stands still for a while, then
// walks at the nearest unfrozen fire character; on the fire side the player walks to the nearest unlit
// candle.
void PlaySide(GameMode side, int levelNumber, uint64_t seed) {
  SCOPED_TRACE(GameModeName(side));
  GameLevel level(levelNumber, seed);
  GameController& match = level.Match();
  ASSERT_EQ(match.State(), GameController::MatchState::Menu);
  UIController& ui = *level.engine.FindObjectOfType<UIController>(true);
  level.Tap(side == GameMode::FIRE ? *ui.menuPanel->fireButton : *ui.menuPanel->iceButton);
  ASSERT_EQ(match.gameMode(), side);

  AIHelper& roster = *match.Object().GetComponent<AIHelper>();
  MapController& map = *match.Object().GetComponent<MapController>();
  std::map<FireChar*, Watch> watches;
  for (FireChar* f : roster.fireChars) {
    Watch& w = watches[f];
    w.spawn = f->GetPosition();
    f->onFreeze.Subscribe([&w] { ++w.freezes; });
    f->onUnFreeze.Subscribe([&w] { ++w.thaws; });
  }
  const std::vector<SimpleFireCharAI*> fireAis = level.engine.FindObjectsOfType<SimpleFireCharAI>();
  ASSERT_GE(fireAis.size(), 2u);
  EXPECT_EQ(roster.aiAgents.size(), fireAis.size() + level.engine.FindObjectsOfType<SimpleKingAI>().size());
  Actor& player = *map.PlayerCharacter();

  const GameData& data = *level.engine.GetService<GameData>();
  const int limit = (data.gameTime + 3) * 60;
  int frames = 0;
  int poses = 0;  // frames an AI stood at its target candle
  while (match.State() != GameController::MatchState::Won && match.State() != GameController::MatchState::Lost &&
         frames < limit) {
    glm::vec2 stick(0.0f);
    auto toward = [&](glm::vec3 p) {
      const glm::vec3 d = p - player.GetPosition();
      return glm::length(glm::vec2(d.x, d.z)) > 0.3f ? glm::normalize(glm::vec2(d.x, d.z)) : glm::vec2(0.0f);
    };
    float best = std::numeric_limits<float>::max();
    if (side == GameMode::ICE && frames > kKingWaits * 60) {
      for (auto& [f, w] : watches) {
        const float d = glm::length(f->GetPosition() - player.GetPosition());
        if (!f->IsFrozen() && d < best) {
          best = d;
          stick = toward(f->GetPosition());
        }
      }
    } else if (side == GameMode::FIRE) {
      for (Candle* c : map.candles) {
        const float d = glm::length(c->GetPosition() - player.GetPosition());
        if (!c->IsLit() && d < best) {
          best = d;
          stick = toward(c->GetPosition());
        }
      }
    }
    level.engine.GetInput().SetStick(stick);
    level.Frame();
    ++frames;
    for (auto& [f, w] : watches) w.farthest = std::max(w.farthest, glm::length(f->GetPosition() - w.spawn));
    for (SimpleFireCharAI* ai : fireAis) poses += ai->isLightingCandle ? 1 : 0;
  }

  int lit = 0;
  for (Candle* c : map.candles) lit += c->IsLit() ? 1 : 0;
  int freezes = 0, thaws = 0;
  for (auto& [f, w] : watches) {
    freezes += w.freezes;
    thaws += w.thaws;
    if (!f->IsPlayer()) {
      EXPECT_GT(w.farthest, 2.0f) << "every computer fire character wanders";
    }
  }
  const bool won = match.State() == GameController::MatchState::Won;
  std::printf("[ scenario ] level %d seed %d %s side: %s after %.1f s, %d of %d candles lit, %d freezes, %d thaws\n",
              levelNumber, (int)seed, GameModeName(side), won ? "won" : "lost", frames / 60.0, lit,
              static_cast<int>(map.candles.size()), freezes, thaws);
  EXPECT_TRUE(won || match.State() == GameController::MatchState::Lost) << "an outcome within the level's time";
  EXPECT_GE(lit, 1) << "candles are lit";
  if (side == GameMode::ICE) {
    EXPECT_GT(poses, 0) << "the computer fire characters go for candles and light them";
  }
  EXPECT_GE(freezes, 1) << "the king freezes fire characters";
}

TEST(AiScenario, FireSideReachesAnOutcomeWithTheOpponentsAtWork) { PlaySide(GameMode::FIRE, kLevel, kSeed); }

TEST(AiScenario, IceSideReachesAnOutcomeWithTheOpponentsAtWork) { PlaySide(GameMode::ICE, kLevel, kSeed); }

}  // namespace
}  // namespace emberfrost::testing
