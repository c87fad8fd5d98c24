#include "WorldFixture.h"

#include "characters/PlayerControllers.h"
#include "world/Candle.h"
#include "world/MapController.h"

#include <gtest/gtest.h>

namespace emberfrost::testing {
namespace {

// Level 4 (the first regular layout) built from content, the fire side chosen, and the engine's stick
// input steering the player through every candle while the idle king stands by.
TEST(FireSideScenario, PlayerWalksThroughEveryCandleAndEveryLitCountIsReportedInOrder) {
  WorldFixture f(4);
  auto& map = f.engine.CreateObject("GameController").AddComponent<MapController>();
  map.SetCatalogue(SharedLevelCatalogue(f.engine));
  map.Initialize(f.data);
  std::vector<std::pair<int, int>> reports;
  map.onCandleLit.Subscribe([&](int lit, int total) { reports.push_back({lit, total}); });
  map.CreateLevel(f.Rules(4));
  f.Frame();
  ASSERT_EQ(map.GetTotalCandleCount(), 4);
  IPlayerController* pc = map.CreatePlayer(GameMode::FIRE, static_cast<PlayerStick*>(nullptr), false);
  int litByPlayer = 0, boosts = 0;
  pc->onLitCandle.Subscribe([&] { ++litByPlayer; });
  pc->onGetBoost.Subscribe([&] { ++boosts; });
  f.Frame();
  pc->EnableJoystick();

  // Waypoints on the floor; a negative index names the candle to wait at.
  struct Stop {
    glm::vec2 at;
    int candle;  // -1: just pass
  };
  auto candleAt = [&](glm::vec2 p) {
    for (size_t i = 0; i < map.candles.size(); ++i)
      if (glm::length(glm::vec2(map.candles[i]->GetPosition().x, map.candles[i]->GetPosition().z) - p) < 0.1f)
        return static_cast<int>(i);
    return -1;
  };
  // From the player marker at the bottom: the left pair of candles, along the bottom row, the right pair.
  const std::vector<Stop> route = {{{-7, -1}, candleAt({-7, -1})},
                                   {{-8, -8}, candleAt({-8, -8})},
                                   {{8, -8}, candleAt({8, -8})},
                                   {{7, -1}, candleAt({7, -1})}};
  for (const Stop& s : route) ASSERT_TRUE(s.candle >= 0 || s.at.y == -1.0f);
  Actor& player = *map.PlayerCharacter();
  size_t next = 0;
  for (int frame = 0; frame < 3000 && next < route.size(); ++frame) {
    const glm::vec3 p = player.GetPosition();
    const glm::vec2 to = route[next].at - glm::vec2(p.x, p.z);
    glm::vec2 stick(0.0f);
    if (glm::length(to) > 0.25f) {
      stick = glm::normalize(to);
    } else if (route[next].candle < 0 || map.candles[static_cast<size_t>(route[next].candle)]->IsLit()) {
      ++next;
    }
    f.engine.GetInput().SetStick(stick);
    f.Frame();
  }
  EXPECT_EQ(next, route.size());
  for (Candle* c : map.candles) EXPECT_TRUE(c->IsLit());
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
  EXPECT_EQ(litByPlayer, 4);
  EXPECT_GE(boosts, 4);
  EXPECT_FALSE(map.possibleFirePlayer->IsFrozen());
}

}  // namespace
}  // namespace emberfrost::testing
