// The character templates get their AI from the registry the AI layer fills.
#include "world/WorldFixture.h"

#include "ai/AiComponents.h"
#include "ai/SimpleFireCharAI.h"
#include "ai/SimpleKingAI.h"
#include "world/LevelLayout.h"
#include "world/MapController.h"

#include <gtest/gtest.h>

namespace emberfrost::testing {
namespace {

TEST(AiComponents, TemplatesCarryTheirAiAndTheTutorialKingTakesTheLayoutsPatrol) {
  WorldFixture f(2);
  RegisterAiComponents(f.engine);
  auto& map = f.engine.CreateObject("GameController").AddComponent<MapController>();
  map.SetCatalogue(SharedLevelCatalogue(f.engine));
  map.Initialize(f.data);
  map.CreateLevel(f.Rules(2));
  f.Frame();
  const LevelLayout& layout = SharedLevelCatalogue(f.engine).tutorials[1];
  ASSERT_TRUE(layout.tutorialKing.has_value());
  // A fire AI on every fire character (the placeholder's included); the tutorial king patrols the layout's
  // waypoints at its speed.
  const auto fires = f.engine.FindObjectsOfType<FireChar>();
  ASSERT_EQ(fires.size(), layout.fireSpawners.size() + 1);
  for (FireChar* fire : fires) {
    auto* ai = fire->Object().GetComponent<SimpleFireCharAI>();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(fire->aiComponent, ai);
  }
  const auto tutorialKings = f.engine.FindObjectsOfType<TutorialKingAI>();
  ASSERT_EQ(tutorialKings.size(), 1u);
  EXPECT_EQ(tutorialKings[0]->destinationTransforms, layout.tutorialKing->waypoints);
  EXPECT_FLOAT_EQ(tutorialKings[0]->overrideSpeed, layout.tutorialKing->speed);
  EXPECT_NE(tutorialKings[0]->distanceTrigger, nullptr);
  EXPECT_TRUE(f.engine.FindObjectsOfType<SimpleKingAI>().empty()) << "no ice spawner in this layout";
}

TEST(AiComponents, RegularLayoutKingsCarryTheKingAiWithTheirProximityTrigger) {
  WorldFixture f(4);
  RegisterAiComponents(f.engine);
  auto& map = f.engine.CreateObject("GameController").AddComponent<MapController>();
  map.SetCatalogue(SharedLevelCatalogue(f.engine));
  map.Initialize(f.data);
  map.CreateLevel(f.Rules(4));
  f.Frame();
  const auto kings = f.engine.FindObjectsOfType<SimpleKingAI>();
  ASSERT_EQ(kings.size(), SharedLevelCatalogue(f.engine).regular[0].iceSpawners.size());
  for (SimpleKingAI* king : kings) EXPECT_NE(king->distanceTrigger, nullptr);
}

}  // namespace
}  // namespace emberfrost::testing
