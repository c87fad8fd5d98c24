// The computer fire characters of the ice side keep an eye on the king (the player): they step out of
// his way, thaw a friend he is not guarding, and head for candles more often while he is away. On the
// fire side and in the tutorials they play as before.
#include "AiFixture.h"

#include "match/GameController.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/ui/Controls.h"
#include "support/HeadlessGame.h"
#include "ui/MenuPanel.h"
#include "ui/UIController.h"
#include "world/MapController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace emberfrost::testing {
namespace {

constexpr float kPi = 3.14159265358979f;

glm::vec3 Flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

// A fire AI at the origin, running, with one unlit candle far away; the king at `kingAt` looking
// towards `kingLooksAt`.
struct AwareRig : AiRig {
  AwareRig(GameMode mode, glm::vec3 kingAt, glm::vec3 kingLooksAt, int level = 5) : AiRig(level) {
    ai = &AddFireAI({0, 0, 0});
    AddCandle({-9, 0, 9});
    king = &AddKing(kingAt);
    king->GetTransform().LookAt(kingLooksAt);
    Frame();
    Configure(*ai, mode, level);
    ai->iceChar = king;
    draws.ints = {99};                   // the first decision: not a candle ...
    draws.floats = {0.0f, -9.0f, 3.0f};  // ... (0, -9) for 3 s
    ai->Run();
  }
  float KingToTarget() const { return glm::length(Flat(ai->targetPosition - king->GetPosition())); }
  SimpleFireCharAI* ai = nullptr;
  IceChar* king = nullptr;
};

// Within 7 m and facing it within 60 degrees, or within 3 m whichever way he faces: it steps about 6 m
// away from him for 1.2 s. The king's direction is given as the angle between his facing and the way
// from him to the character.
TEST(FireAwareness, TheKingNearAndFacingItOrVeryNearSendsItAway) {
  struct Case {
    float distance;  // [m] king to character
    float facing;    // [deg] off the way from him to the character
    bool flees;
  };
  for (const Case c : {Case{5, 0, true}, Case{6.9f, 0, true}, Case{5, 55, true}, Case{5, 65, false},
                       Case{7.2f, 0, false}, Case{2.5f, 180, true}, Case{3.5f, 180, false}, Case{3.5f, 90, false}}) {
    SCOPED_TRACE(std::to_string(c.distance) + " m, " + std::to_string(c.facing) + " deg");
    const glm::vec3 kingAt(0, 0, c.distance);  // north of the character
    const float a = c.facing * kPi / 180.0f;
    // Straight at the character is -z; turned by the angle about the up axis.
    const glm::vec3 looks = kingAt + glm::vec3(std::sin(a), 0, -std::cos(a));
    AwareRig rig(GameMode::ICE, kingAt, looks);
    rig.Frames(15);  // 0.3 s: the first look has been taken
    EXPECT_EQ(rig.ai->isFleeing, c.flees);
    if (c.flees) {
      EXPECT_GT(rig.KingToTarget(), c.distance + 4.0f) << "about 6 m farther from him";
      EXPECT_NEAR(glm::length(Flat(rig.ai->targetPosition)), SimpleFireCharAI::kFleeDistance, 0.01f);
      EXPECT_LE(rig.ai->decisionTimer, SimpleFireCharAI::kFleeTime);
      EXPECT_GT(rig.ai->decisionTimer, SimpleFireCharAI::kFleeTime - 0.35f);
    } else {
      EXPECT_EQ(rig.ai->targetPosition, glm::vec3(0, 0, -9)) << "its own decision stands";
    }
  }
}

// The step away lasts 1.2 s; then it decides as usual, and looks again.
TEST(FireAwareness, TheStepAwayEndsInANewDecision) {
  AwareRig rig(GameMode::ICE, {0, 0, 2}, {0, 0, 0});
  rig.Frames(2);
  ASSERT_TRUE(rig.ai->isFleeing);
  const int decisions = rig.draws.intDraws;
  rig.king->GetTransform().SetPosition({0, 0, 30});  // gone
  rig.draws.ints = {99};
  rig.draws.floats = {5.0f, 5.0f, 2.0f};
  rig.Frames(62);  // 1.24 s
  EXPECT_FALSE(rig.ai->isFleeing);
  EXPECT_GT(rig.draws.intDraws, decisions);
  EXPECT_EQ(rig.ai->targetPosition, glm::vec3(5, 0, 5));
}

// It leaves the candle it was lighting: the pose ends, and the candle lighting later does not call it
// back to a new decision.
TEST(FireAwareness, ItLeavesTheCandleItIsLighting) {
  AiRig rig;
  SimpleFireCharAI& ai = rig.AddFireAI({6, 0, 6});
  Candle& candle = rig.AddCandle({0, 0, 0});
  IceChar& king = rig.AddKing({0, 0, 30});
  king.GetTransform().LookAt({0, 0, 0});
  rig.Frame();
  rig.Configure(ai, GameMode::ICE);
  ai.iceChar = &king;
  ai.Run();
  rig.draws.ints = {0};
  rig.draws.floats = {4.0f};
  ai.MakeNewDecision();
  ASSERT_EQ(ai.currentTargetCandle, &candle);
  ai.GetTransform().SetPosition({0.5f, 0, 0});
  rig.Frames(3);
  ASSERT_TRUE(ai.isLightingCandle);
  king.GetTransform().SetPosition({0.5f, 0, 4});  // 4 m, facing it
  rig.Frames(15);
  EXPECT_TRUE(ai.isFleeing);
  EXPECT_FALSE(ai.isLightingCandle);
  EXPECT_FALSE(ai.fireChar->IsLighting());
  EXPECT_EQ(ai.currentTargetCandle, nullptr);
  const glm::vec3 away = ai.targetPosition;
  EXPECT_LT(away.z, 0.0f) << "away from the king, to the south";
  candle.LightManually();
  rig.Frame();
  EXPECT_EQ(ai.targetPosition, away) << "no decision from a candle it had left";
}

// On the fire side (the player's team-mates) and in the tutorials nothing of this happens.
TEST(FireAwareness, TheFireSideAndTheTutorialsKeepTheirRules) {
  struct Case {
    GameMode mode;
    int level;
    bool aware;
  };
  for (const Case c : {Case{GameMode::ICE, 4, true}, Case{GameMode::FIRE, 5, false}, Case{GameMode::ICE, 3, false},
                       Case{GameMode::FIRE, 2, false}}) {
    SCOPED_TRACE(std::string(GameModeName(c.mode)) + " level " + std::to_string(c.level));
    AwareRig rig(c.mode, {0, 0, 2}, {0, 0, 0}, c.level);
    EXPECT_EQ(rig.ai->aware, c.aware);
    rig.Frames(15);
    EXPECT_EQ(rig.ai->isFleeing, c.aware);
  }
}

// A frozen friend within 6 m is gone to when the king is at least 5 m from both.
TEST(FireAwareness, AFrozenFriendNearByIsThawedWhenTheKingIsWellAwayFromBoth) {
  struct Case {
    glm::vec3 friendAt;
    glm::vec3 kingAt;
    bool goes;
  };
  for (const Case c : {Case{{4, 0, 0}, {-8, 0, 0}, true}, Case{{5.9f, 0, 0}, {-8, 0, 0}, true},
                       Case{{6.5f, 0, 0}, {-8, 0, 0}, false}, Case{{4, 0, 0}, {8, 0, 0}, false},
                       Case{{0, 0, 4}, {-5.5f, 0, -3}, true}, Case{{0, 0, 4}, {-4.5f, 0, 0}, false}}) {
    SCOPED_TRACE(std::to_string(c.friendAt.x) + "," + std::to_string(c.friendAt.z) + " king " +
                 std::to_string(c.kingAt.x) + "," + std::to_string(c.kingAt.z));
    AiRig rig;
    SimpleFireCharAI& ai = rig.AddFireAI({0, 0, 0});
    FireChar& frozen = rig.AddFireChar(c.friendAt, "Frozen");
    IceChar& king = rig.AddKing(c.kingAt);
    king.GetTransform().LookAt(c.kingAt + glm::vec3(0, 0, -1));  // looking south, at neither
    rig.Frame();
    rig.Configure(ai, GameMode::ICE);
    ai.iceChar = &king;
    frozen.Freeze();
    rig.draws.ints = {99};
    rig.draws.floats = {0.0f, -9.0f, 3.0f};
    ai.Run();
    rig.Frames(15);
    EXPECT_FALSE(ai.isFleeing);
    EXPECT_EQ(ai.targetPosition == c.friendAt, c.goes) << ai.targetPosition.x << "," << ai.targetPosition.z;
  }
}

// With the king more than 6 m away a decision heads for a candle on a draw below the candle focus (the
// layout's, 40 by default); with him nearer, below 20 as before.
TEST(FireAwareness, CandleFocusHoldsWhileTheKingIsAway) {
  struct Case {
    float kingDistance;
    int focus;
    int draw;
    bool candle;
  };
  for (const Case c : {Case{8, 40, 39, true}, Case{8, 40, 40, false}, Case{8, 70, 69, true}, Case{6.5f, 40, 39, true},
                       Case{5, 40, 39, false}, Case{5, 40, 19, true}, Case{5, 70, 20, false}}) {
    SCOPED_TRACE(std::to_string(c.kingDistance) + " m, focus " + std::to_string(c.focus) + ", draw " +
                 std::to_string(c.draw));
    AiRig rig;
    SimpleFireCharAI& ai = rig.AddFireAI({0, 0, 0});
    Candle& candle = rig.AddCandle({0, 0, 9});
    IceChar& king = rig.AddKing({0, 0, -c.kingDistance});  // behind it, off the way to the candle
    rig.Frame();
    rig.Configure(ai, GameMode::ICE);
    ai.iceChar = &king;
    ai.candleFocus = c.focus;
    rig.draws.ints = {c.draw};
    rig.draws.floats = c.candle ? std::deque<float>{4.0f} : std::deque<float>{9.0f, 9.0f, 2.0f};
    ai.MakeNewDecision();
    EXPECT_EQ(ai.currentTargetCandle == &candle, c.candle);
  }
}

// On a real level's navigation mesh the way out keeps to the walkable area: a character with its back
// to the arena's east wall and the king coming at it from the west steps away along the wall, not
// into it.
TEST(FireAwareness, TheWayOutKeepsToTheWalkableArea) {
  HeadlessGame level(4, 7);
  level.Frames(29);
  UIController& ui = *level.engine.FindObjectOfType<UIController>(true);
  level.Tap(*ui.menuPanel->iceButton);
  GameController& match = *level.engine.FindObjectOfType<GameController>();
  for (int i = 0; i < 120 && match.State() != GameController::MatchState::Running; ++i) level.Frame();
  ASSERT_EQ(match.State(), GameController::MatchState::Running);
  MapController& map = *match.Object().GetComponent<MapController>();
  Actor* king = map.PlayerCharacter();
  ASSERT_NE(king, nullptr);
  SimpleFireCharAI* ai = level.engine.FindObjectOfType<SimpleFireCharAI>();
  ASSERT_NE(ai, nullptr);
  ASSERT_TRUE(ai->aware);
  const glm::vec3 at(9.8f, 0.0f, 1.0f), kingAt(5.0f, 0.0f, 1.0f);
  ai->fireChar->Agent()->Warp(at);
  king->Agent()->Warp(kingAt);
  king->GetTransform().LookAt(at);
  ai->Scan();
  ASSERT_TRUE(ai->isFleeing);
  const glm::vec3 to = ai->targetPosition;
  EXPECT_LT(to.x, 10.6f) << "not through the wall";
  EXPECT_GT(glm::length(glm::vec2(to.x - kingAt.x, to.z - kingAt.z)),
            glm::length(glm::vec2(at.x - kingAt.x, at.z - kingAt.z)))
      << "farther from the king";
  const auto* nav = level.engine.GetService<platform::NavigationWorld>();
  ASSERT_NE(nav, nullptr);
  EXPECT_FALSE(nav->Raycast(ai->fireChar->GetPosition(), to).blocked) << "a straight walk on the mesh";
}

}  // namespace
}  // namespace emberfrost::testing
