// The computer characters' costs: one fire character decision (ten attempts at worst), and one frame of
// a regular level with every computer character running (the whole frame: physics, navigation, sensors,
// candles and the AIs). No target is set for them; they are reported to keep an eye on.
#include "ai/AIHelper.h"
#include "ai/AiComponents.h"
#include "ai/SimpleFireCharAI.h"
#include "characters/FireChar.h"
#include "characters/PlayerStick.h"
#include "characters/IPlayerController.h"
#include "core/GameData.h"
#include "platform/content/Content.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "world/Candle.h"
#include "core/LevelRules.h"
#include "world/MapController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace emberfrost;

namespace {

// A fire AI with five unlit candles about and the king straight ahead of every target: all ten attempts.
void BM_FireAiDecisionKingAheadTenAttempts(benchmark::State& state) {
  platform::Engine engine;
  for (int i = 0; i < 5; ++i) {
    platform::GameObject& c = engine.CreateObject("Candle");
    c.GetTransform().SetPosition({-8.0f + 4.0f * static_cast<float>(i), 0.0f, 8.0f});
    c.AddComponent<Candle>();
  }
  platform::GameObject& o = engine.CreateObject("Fire");
  o.AddComponent<FireChar>();
  auto& ai = o.AddComponent<SimpleFireCharAI>();
  GameData data;
  ai.SetTutorialConfig(LevelRules::Make(5, data, 10));
  ai.SetData(data, GameMode::ICE);
  platform::GameObject& k = engine.CreateObject("King");
  k.GetTransform().SetPosition({0.0f, 0.0f, 0.0f});  // the AI stands on the king: every direction is "ahead"
  ai.iceChar = &k.AddComponent<IceChar>();
  for (auto _ : state) {
    ai.MakeNewDecision();
    benchmark::DoNotOptimize(ai.targetPosition);
  }
}
BENCHMARK(BM_FireAiDecisionKingAheadTenAttempts)->Unit(benchmark::kMicrosecond);

// Level 6 (three computer fire characters, two kings) on the fire side, everything running: the cost of
// one 1/60 s frame, averaged over 10 s of play from the start (the level is rebuilt when it ends).
void BM_RegularLevelFrameWithTheAisRunning(benchmark::State& state) {
  const std::string content = std::string(EMBERFROST_SOURCE_DIR) + "/content";
  GameData data;
  auto build = [&](platform::Engine& engine) {
    platform::PhysicsWorld::Install(engine);
    auto& nav = engine.AddService(std::make_unique<platform::NavigationWorld>(engine));
    engine.AddSystem(&nav);
    engine.AddService(std::make_unique<platform::Content>(content));
    RegisterAiComponents(engine);
    platform::GameObject& match = engine.CreateObject("GameController");
    auto& map = match.AddComponent<MapController>();
    auto& roster = match.AddComponent<AIHelper>();
    map.SetCatalogue(SharedLevelCatalogue(engine));
    map.Initialize(data);
    const LevelRules rules = LevelRules::Make(6, data, static_cast<int>(SharedLevelCatalogue(engine).regular.size()));
    map.CreateLevel(rules);
    engine.Frame(1.0 / 60.0);
    IPlayerController* pc = map.CreatePlayer(GameMode::FIRE, static_cast<PlayerStick*>(nullptr), false);
    roster.SetPlayer(*pc, GameMode::FIRE);
    roster.InitializeAgents(rules);
    roster.RunAll();
    pc->EnableJoystick();
  };
  auto engine = std::make_unique<platform::Engine>(7);
  build(*engine);
  int frames = 0;
  for (auto _ : state) {
    engine->Frame(1.0 / 60.0);
    if (++frames == 600) {
      state.PauseTiming();
      engine = std::make_unique<platform::Engine>(7);
      build(*engine);
      frames = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_RegularLevelFrameWithTheAisRunning)->Unit(benchmark::kMicrosecond);

}  // namespace
