#include "AiFixture.h"

#include <gtest/gtest.h>

namespace emberfrost::testing {
namespace {

// A computer king with the player's fire character and two computer fire characters.
struct KingRig : AiRig {
  // The order of creation matters: the king's list starts as player, other1, other2, and shuffle
  // keys are dealt in that order.
  explicit KingRig(int level) : AiRig(level) {
    player = &AddPlayerFireChar({6, 0, 6});
    other1 = &AddFireChar({-6, 0, 6}, "Other1");
    other2 = &AddFireChar({-6, 0, -6}, "Other2");
    king = &AddKingAI<SimpleKingAI>({0, 0, 0});
    Frame();
    Configure(*king, GameMode::FIRE, level);
  }
  FireChar* player = nullptr;
  FireChar* other1 = nullptr;
  FireChar* other2 = nullptr;
  SimpleKingAI* king = nullptr;
};

TEST(SimpleKingAI, SetDataFindsEveryFireCharacterAndThePlayer) {
  KingRig rig(5);
  EXPECT_EQ(rig.king->fireChars, (std::vector<FireChar*>{rig.player, rig.other1, rig.other2}));
  EXPECT_EQ(rig.king->playerFireChar, rig.player);
  EXPECT_FLOAT_EQ(rig.king->initialSpeed, rig.data.iceKingSpeed);
  EXPECT_NE(rig.king->distanceTrigger, nullptr) << "found on the proximity child";
  EXPECT_NE(rig.king->iceChar, nullptr);
}

// The loop's row of the difficulty table sets the king's speed and scales his sight.
TEST(SimpleKingAI, TheLoopSetsItsSpeedAndScalesItsSight) {
  AiRig rig(14);
  rig.AddPlayerFireChar({6, 0, 6});
  SimpleKingAI& king = rig.AddKingAI<SimpleKingAI>({0, 0, 0});
  Frostgaze& sensor = *king.Object().GetComponent<Frostgaze>();
  sensor.vision_range = 4.0f;
  sensor.vision_near_range = 3.0f;
  rig.Frame();
  rig.data.iceKingSpeed = 4.0f;
  DifficultyTable table;
  table.loops = {{}, {1.25f, 1.5f, 1.0f, 1.0f, 40}};
  king.SetTutorialConfig(LevelRules::Make(14, rig.data, 10, &table));
  king.SetData(rig.data, GameMode::FIRE);
  EXPECT_FLOAT_EQ(king.initialSpeed, 5.0f);
  EXPECT_FLOAT_EQ(king.dynamicSpeed, 5.0f);
  EXPECT_FLOAT_EQ(sensor.vision_range, 6.0f);
  EXPECT_FLOAT_EQ(sensor.vision_near_range, 4.5f);
}

TEST(SimpleKingAI, AboveLevelTenADrawAboveTwentyPicksTheUnfrozenPlayer) {
  struct Case {
    int level;
    bool playerFrozen;
    int draw;  // -1: no draw expected
    bool player;
  };
  // The shuffle keys put Other2 first, so a random pick is Other2.
  for (const Case c :
       {Case{11, false, 21, true}, Case{11, false, 99, true}, Case{11, false, 20, false}, Case{11, false, 0, false},
        Case{10, false, -1, false}, Case{4, false, -1, false}, Case{11, true, -1, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " draw " + std::to_string(c.draw));
    KingRig rig(c.level);
    if (c.playerFrozen) rig.player->Freeze();
    if (c.draw >= 0) rig.draws.ints = {c.draw};
    rig.draws.keys = {7, 5, 1};  // player, other1, other2
    rig.draws.floats = {3.5f};
    rig.king->MakeNewDecision();
    EXPECT_EQ(rig.draws.intDraws, c.draw >= 0 ? 1 : 0);
    FireChar* expected = c.player ? rig.player : rig.other2;
    EXPECT_EQ(rig.king->currentTargetFireChar, expected);
    EXPECT_EQ(rig.king->targetPosition, expected->GetPosition());
    EXPECT_FLOAT_EQ(rig.king->decisionTimer, 3.5f);
  }
}

// A second king on the ice side has no player to prefer: a random fire character even above level 10.
TEST(SimpleKingAI, OnTheIceSideWithoutAPlayerFireCharacterItChoosesAtRandom) {
  AiRig rig(11);
  FireChar& a = rig.AddFireChar({-6, 0, 6}, "A");
  FireChar& b = rig.AddFireChar({6, 0, 6}, "B");
  SimpleKingAI& king = rig.AddKingAI<SimpleKingAI>({0, 0, 0});
  rig.Frame();
  rig.Configure(king, GameMode::ICE, 11);
  EXPECT_EQ(king.playerFireChar, nullptr);
  // The keys go to a and b, so b with key 1 comes first. The shuffle reorders the list itself,
  // which is why the same two keys pick a the next time.
  rig.draws.keys = {9, 1};
  king.MakeNewDecision();
  EXPECT_EQ(rig.draws.intDraws, 0);
  EXPECT_EQ(king.currentTargetFireChar, &b);
  rig.draws.keys = {9, 1};  // b, a -> a first
  king.MakeNewDecision();
  EXPECT_EQ(king.currentTargetFireChar, &a);
}

TEST(SimpleKingAI, RandomPicksIncludeFrozenCharactersAndThePlayer) {
  KingRig rig(5);
  rig.other1->Freeze();
  // player gets 9, other1 gets 1 and other2 gets 5, which leaves the list as other1, other2,
  // player. Later keys are dealt in that new order.
  rig.draws.keys = {9, 1, 5};  // other1 first
  rig.king->MakeNewDecision();
  EXPECT_EQ(rig.king->currentTargetFireChar, rig.other1);
  rig.draws.keys = {1, 9, 5};  // the order is now other1, player, other2: other1 first again
  rig.king->MakeNewDecision();
  EXPECT_EQ(rig.king->currentTargetFireChar, rig.other1);
  // The previous shuffle left other1, player, other2, so key 1 now falls to the player.
  rig.draws.keys = {9, 1, 5};  // player first
  rig.king->MakeNewDecision();
  EXPECT_EQ(rig.king->currentTargetFireChar, rig.player);
}

// With an empty list there is nobody to target, but the decision must still complete and draw its
// time.
TEST(SimpleKingAI, WithoutFireCharactersOnlyTheTimerIsSet) {
  AiRig rig(5);
  SimpleKingAI& king = rig.AddKingAI<SimpleKingAI>({0, 0, 0});
  rig.Frame();
  rig.Configure(king, GameMode::FIRE);
  rig.draws.floats = {3.25f};
  king.MakeNewDecision();
  EXPECT_EQ(king.currentTargetFireChar, nullptr);
  EXPECT_FLOAT_EQ(king.decisionTimer, 3.25f);
}

TEST(SimpleKingAI, WaitsTheInitialDelayThenDecidesOnTheTimerAndOnArrival) {
  KingRig rig(5);
  rig.king->Run();
  rig.Frames(45);  // 0.9 s
  // A king's decision draws one float, its duration, so this counter stands for the number of
  // decisions throughout the test.
  EXPECT_EQ(rig.draws.floatDraws, 0);
  EXPECT_FALSE(rig.king->iceChar->IsRunning());
  rig.draws.keys = {1, 5, 9};  // the player
  rig.draws.floats = {3.0f};
  // 51 frames make 1.02 s, just past the initial delay of 1 s.
  rig.Frames(6);  // past 1 s: the timer is long below 0
  EXPECT_EQ(rig.draws.floatDraws, 1);
  EXPECT_EQ(rig.king->currentTargetFireChar, rig.player);
  rig.Frames(100);  // 2 s: walking there
  EXPECT_EQ(rig.draws.floatDraws, 1);
  EXPECT_TRUE(rig.king->iceChar->IsRunning());
  // 160 frames, 3.2 s, have passed since about the first decision, which was to last 3 s.
  rig.Frames(60);  // past 3 s
  EXPECT_EQ(rig.draws.floatDraws, 2);
  // Arrival within 0.5.
  rig.draws.floats = {4.0f};
  // The offset is about 0.42 long, inside the arrival distance of 0.5, so the next frame decides
  // although the current timer has not run out.
  rig.king->GetTransform().SetPosition(rig.king->targetPosition + glm::vec3(0.3f, 0, 0.3f));
  rig.Frame();
  EXPECT_EQ(rig.draws.floatDraws, 3);
  rig.king->Stop();
  // 8 s, twice the last scripted time, so a king still running would have decided again.
  rig.Frames(400);
  EXPECT_EQ(rig.draws.floatDraws, 3);
}

TEST(SimpleKingAI, OnTutorialLevelsItNeverMoves) {
  KingRig rig(2);
  EXPECT_TRUE(rig.king->isForTutorial);
  rig.king->Run();
  rig.Frames(500);
  EXPECT_EQ(rig.draws.floatDraws, 0);
  EXPECT_FALSE(rig.king->iceChar->IsRunning());
}

TEST(SimpleKingAI, AnUnfrozenFireCharacterComingCloseRedirectsItAFrozenOneDoesNot) {
  KingRig rig(5);
  // Target and timer are set by hand and no frame runs, so any change comes from the events raised
  // below.
  rig.king->decisionTimer = 2.0f;
  rig.king->targetPosition = {1, 0, 1};
  rig.other1->Freeze();
  rig.king->distanceTrigger->onFireCharComeClose.Raise(*rig.other1);
  EXPECT_EQ(rig.king->targetPosition, glm::vec3(1, 0, 1));
  EXPECT_EQ(rig.king->currentTargetFireChar, nullptr);
  rig.king->distanceTrigger->onFireCharComeClose.Raise(*rig.other2);
  EXPECT_EQ(rig.king->currentTargetFireChar, rig.other2);
  EXPECT_EQ(rig.king->targetPosition, rig.other2->GetPosition());
  EXPECT_FLOAT_EQ(rig.king->decisionTimer, 2.0f) << "the timer is left alone";
}

TEST(SimpleKingAI, EachCatchPlaysTheAttackAndDecidesAnew) {
  KingRig rig(5);
  // Only other2's lowest key matters; the tie between the other two has no influence on who comes
  // first.
  rig.draws.keys = {9, 9, 1};
  rig.draws.floats = {3.75f};
  rig.king->Object().GetComponent<Frostgaze>()->onAttack.Raise(*rig.other1);
  EXPECT_EQ(rig.king->iceChar->AttackCount(), 1);
  EXPECT_EQ(rig.king->currentTargetFireChar, rig.other2);
  EXPECT_FLOAT_EQ(rig.king->decisionTimer, 3.75f);
}

// Called without Run, on a level where the king otherwise stays put. It must still stand at 1.2 s
// and be walking by 1.3 s; it is moved during the wait, so the walk starts from the new place.
TEST(SimpleKingAI, MoveDownForTutorialWalksBackFromWhereItStandsAfterTheDelay) {
  KingRig rig(2);
  rig.king->MoveDownForTutorial(4.0f);
  rig.Frames(60);  // 1.2 s
  EXPECT_FALSE(rig.king->iceChar->IsRunning());
  rig.king->GetTransform().SetPosition({1, 0, 2});
  rig.Frames(5);
  EXPECT_TRUE(rig.king->iceChar->IsRunning());
}

// --- Tutorial king ---------------------------------------------------------------------------------

TEST(TutorialKingAI, VisitsItsWaypointsInOrderCyclicallyAtMostOnceASecond) {
  AiRig rig(2);
  TutorialKingAI& king = rig.AddKingAI<TutorialKingAI>({0, 0, 0});
  king.destinationTransforms = {{4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
  king.overrideSpeed = 2.5f;
  rig.Frame();
  rig.Configure(king, GameMode::FIRE, 2);
  EXPECT_FLOAT_EQ(king.dynamicSpeed, 2.5f);
  king.Run();
  const double runAt = rig.engine.GetTime().time;
  std::vector<int> visited;
  std::vector<double> departures;
  int issued = 0;
  for (int frame = 0; frame < 600 && visited.size() < 5; ++frame) {
    rig.Frame();
    if (king.destinationIndex != issued) {
      issued = king.destinationIndex;
      const auto it =
          std::find(king.destinationTransforms.begin(), king.destinationTransforms.end(), king.targetPosition);
      visited.push_back(static_cast<int>(it - king.destinationTransforms.begin()));
      departures.push_back(rig.engine.GetTime().time);
      // The king gets there quickly (the test walks it): the next departure waits for the 1 s.
      king.GetTransform().SetPosition(king.targetPosition + glm::vec3(0.2f, 0, 0));
    }
  }
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1}));
  ASSERT_EQ(departures.size(), 5u);
  EXPECT_NEAR(departures[0] - runAt, 1.0, 0.03) << "1 s after Run";
  for (size_t i = 1; i < departures.size(); ++i) EXPECT_NEAR(departures[i] - departures[i - 1], 1.0, 0.03);
}

TEST(TutorialKingAI, WaitsUntilItIsNearItsWaypointAndAttacksWithoutLeavingThePatrol) {
  AiRig rig(1);
  TutorialKingAI& king = rig.AddKingAI<TutorialKingAI>({0, 0, 0});
  king.destinationTransforms = {{4, 0, 0}, {4, 0, 4}};
  rig.Frame();
  rig.Configure(king, GameMode::FIRE, 1);
  king.Run();
  rig.Frames(55);
  ASSERT_EQ(king.destinationIndex, 1);
  // 4 s, far beyond the minimum of 1 s between departures: time alone does not send it on, it also
  // has to be near its waypoint.
  rig.Frames(200);  // not there yet: no next waypoint
  EXPECT_EQ(king.destinationIndex, 1);
  FireChar& f = rig.AddFireChar({9, 0, 9});
  // A catch still plays the attack, but unlike SimpleKingAI this king neither decides anew nor
  // turns towards a character that comes close.
  king.Object().GetComponent<Frostgaze>()->onAttack.Raise(f);
  king.distanceTrigger->onFireCharComeClose.Raise(f);
  EXPECT_EQ(king.iceChar->AttackCount(), 1);
  EXPECT_EQ(king.targetPosition, glm::vec3(4, 0, 0));
  // 0.3 from the waypoint counts as near, and the 1 s has long passed, so a single frame is enough
  // for the next departure.
  king.GetTransform().SetPosition({4.3f, 0, 0});
  rig.Frame();
  EXPECT_EQ(king.destinationIndex, 2);
  EXPECT_EQ(king.targetPosition, glm::vec3(4, 0, 4));
}

}  // namespace
}  // namespace emberfrost::testing
