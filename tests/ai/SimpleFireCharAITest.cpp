#include "AiFixture.h"

#include "platform/nav/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace emberfrost::testing {
namespace {

constexpr float kPi = 3.14159265358979f;

// A fire AI at (0, 0, -5) with two unlit candles far to the sides; the king (when there is one) is far
// behind, out of every direction the AI might take.
struct DecisionRig : AiRig {
  // The characters and candles get one frame before Configure, the order the other tests keep as
  // well. Seen from the AI, the candles lie at (-8, 13) and (8, 13), about 32 degrees to either
  // side of straight ahead.
  explicit DecisionRig(GameMode mode, int level = 5) {
    ai = &AddFireAI({0, 0, -5});
    a = &AddCandle({-8, 0, 8});
    b = &AddCandle({8, 0, 8});
    Frame();
    Configure(*ai, mode, level);
  }
  SimpleFireCharAI* ai = nullptr;
  Candle* a = nullptr;
  Candle* b = nullptr;
};

// On the ice side with the king near (within 6 m); with him away the layout's candle focus holds there
// (FireAwarenessTest).
TEST(SimpleFireCharAI, CandleChanceIsFifteenOnTheFireSideAndTwentyOnTheIceSideWithTheKingNear) {
  struct Case {
    GameMode mode;
    int draw;
    bool candle;
  };
  for (const Case c :
       {Case{GameMode::FIRE, 0, true}, Case{GameMode::FIRE, 14, true}, Case{GameMode::FIRE, 15, false},
        Case{GameMode::FIRE, 99, false}, Case{GameMode::ICE, 19, true}, Case{GameMode::ICE, 20, false}}) {
    SCOPED_TRACE(std::string(GameModeName(c.mode)) + " draw " + std::to_string(c.draw));
    DecisionRig rig(c.mode);
    IceChar& king = rig.AddKing({0, 0, -9});  // 4 m behind, off every way it takes
    rig.ai->iceChar = &king;
    rig.draws.ints = {c.draw};
    rig.draws.keys = {5, 3};  // the shuffle puts the second candle first
    if (c.candle) {
      rig.draws.floats = {4.5f};  // candle time
    } else {
      rig.draws.floats = {-7.0f, 6.0f, 2.25f};  // x, z, wander time
    }
    rig.ai->MakeNewDecision();
    EXPECT_EQ(rig.draws.intDraws, 1);
    if (c.candle) {
      EXPECT_EQ(rig.ai->currentTargetCandle, rig.b);
      EXPECT_EQ(rig.ai->targetPosition, rig.b->GetPosition());
      EXPECT_FLOAT_EQ(rig.ai->decisionTimer, 4.5f);
    } else {
      EXPECT_EQ(rig.ai->currentTargetCandle, nullptr);
      EXPECT_EQ(rig.ai->targetPosition, glm::vec3(-7.0f, 0.0f, 6.0f));
      EXPECT_FLOAT_EQ(rig.ai->decisionTimer, 2.25f);
      EXPECT_EQ(rig.draws.keyDraws, 0) << "no shuffle without a candle draw";
    }
    EXPECT_FALSE(rig.ai->isLightingCandle);
  }
}

TEST(SimpleFireCharAI, DrawRangesAreTheDocumentedOnes) {
  // Unscripted draws from the seeded fallback: every timer and target in its range.
  for (GameMode mode : {GameMode::FIRE, GameMode::ICE}) {
    // A fresh rig restarts the fallback generator from its fixed seed, so the run is repeatable.
    // No frame passes in the loop, so both candles stay unlit; with chances of 15 and 20 in 100,
    // roughly 45 and 60 of the 300 decisions should go to a candle, enough to exercise both
    // branches.
    DecisionRig rig(mode);
    for (int i = 0; i < 300; ++i) {
      rig.ai->MakeNewDecision();
      if (rig.ai->currentTargetCandle) {
        EXPECT_GE(rig.ai->decisionTimer, 3.0f);
        EXPECT_LE(rig.ai->decisionTimer, 5.0f);
      } else {
        EXPECT_GE(rig.ai->decisionTimer, 1.5f);
        EXPECT_LE(rig.ai->decisionTimer, 3.0f);
        EXPECT_LE(std::abs(rig.ai->targetPosition.x), 10.0f);
        EXPECT_LE(std::abs(rig.ai->targetPosition.z), 10.0f);
        EXPECT_EQ(rig.ai->targetPosition.y, 0.0f);
      }
    }
  }
}

// Being lit is tested after the shuffle: the AI takes the first unlit candle in shuffled order,
// not simply the first candle. The first script puts a in front anyway; the second puts the lit b
// in front and must still end at a.
TEST(SimpleFireCharAI, TheShuffleSkipsLitCandlesAndAllLitMeansRandomTargets) {
  DecisionRig rig(GameMode::FIRE);
  rig.b->LightManually();
  rig.draws.ints = {0};
  rig.draws.keys = {1, 9};  // b (lit) first after the shuffle... no: a has key 1, b key 9 -> a first
  rig.ai->MakeNewDecision();
  EXPECT_EQ(rig.ai->currentTargetCandle, rig.a);
  rig.draws.ints = {0};
  rig.draws.keys = {9, 1};  // the lit b first: passed over
  rig.ai->MakeNewDecision();
  EXPECT_EQ(rig.ai->currentTargetCandle, rig.a);

  rig.a->LightManually();
  // A draw of 0 asks for a candle each time, but with both lit the decision has to fall back to a
  // wander target. The keys are left to the fallback generator, so the result does not hang on one
  // particular order.
  for (int i = 0; i < 20; ++i) {
    rig.draws.ints = {0};
    rig.ai->MakeNewDecision();
    EXPECT_EQ(rig.ai->currentTargetCandle, nullptr);
  }
}

// The king straight ahead of every target: ten attempts, and the tenth stands.
TEST(SimpleFireCharAI, KingAheadOnEveryAttemptLetsTheTenthChoiceStand) {
  AiRig rig;
  SimpleFireCharAI& ai = rig.AddFireAI({0, 0, 0.5f});
  IceChar& king = rig.AddKing({0, 0, 3});
  rig.Frame();
  rig.Configure(ai, GameMode::FIRE);
  ai.iceChar = &king;
  for (int i = 0; i < 12; ++i) {
    rig.draws.ints.push_back(50);                                             // never a candle
    rig.draws.floats.insert(rig.draws.floats.end(), {0.1f * i, 8.0f, 2.0f});  // x, z, time
  }
  ai.MakeNewDecision();
  EXPECT_EQ(rig.draws.intDraws, 10);
  EXPECT_NEAR(ai.targetPosition.x, 0.9f, 1e-5f);
  EXPECT_TRUE(ai.IsTheKingOnMyWay());
}

TEST(SimpleFireCharAI, KingStrictlyInsideThirtyDegreesRePlansWhateverItsDistance) {
  struct Case {
    float degrees;
    float kingDistance;
    bool replans;
  };
  for (const Case c : {Case{0, 4, true}, Case{29, 4, true}, Case{-29, 4, true}, Case{30, 4, false}, Case{-30, 4, false},
                       Case{29, 60, true}, Case{31, 1, false}, Case{180, 4, false}}) {
    SCOPED_TRACE(std::to_string(c.degrees) + " deg at " + std::to_string(c.kingDistance));
    AiRig rig;
    SimpleFireCharAI& ai = rig.AddFireAI({1, 0, 1});
    const float r = c.degrees * kPi / 180.0f;
    // The first target lies straight along +z from the AI; the king is turned by the angle from it.
    IceChar& king = rig.AddKing(glm::vec3(1, 0, 1) + c.kingDistance * glm::vec3(std::sin(r), 0, std::cos(r)));
    rig.Frame();
    rig.Configure(ai, GameMode::FIRE);
    ai.iceChar = &king;
    rig.draws.ints = {50, 50};
    rig.draws.floats = {1.0f, 6.0f, 2.0f, -9.0f, -9.0f, 2.0f};  // (1, 6) ahead; then (-9, -9) elsewhere
    ai.MakeNewDecision();
    EXPECT_EQ(rig.draws.intDraws, c.replans ? 2 : 1);
    EXPECT_EQ(ai.targetPosition, c.replans ? glm::vec3(-9, 0, -9) : glm::vec3(1, 0, 6));
  }
}

TEST(SimpleFireCharAI, WithoutAKingNothingIsOnTheWay) {
  DecisionRig rig(GameMode::FIRE);
  rig.ai->MakeNewDecision();
  EXPECT_EQ(rig.draws.intDraws, 1);
  EXPECT_FALSE(rig.ai->IsTheKingOnMyWay());
}

// At level 3 the AI wanders only: its speed is halved, and a decision takes just x, z and time
// from the floats. No int draw happens, so there is neither a candle chance nor a retry, even with
// the king on the straight line from (0, -5) to (0, 9).
TEST(SimpleFireCharAI, ZombieBotWandersAtHalfSpeedWithoutCandlesOrKing) {
  DecisionRig rig(GameMode::FIRE, 3);
  EXPECT_TRUE(rig.ai->isZombieBot);
  EXPECT_FLOAT_EQ(rig.ai->initialSpeed, rig.data.fireAISpeed * 0.5f);
  EXPECT_FLOAT_EQ(rig.ai->dynamicSpeed, rig.data.fireAISpeed * 0.5f);
  IceChar& king = rig.AddKing({0, 0, 5});
  rig.ai->iceChar = &king;
  // Set by hand to show that this kind of decision does not touch the flag.
  rig.ai->isLightingCandle = true;
  rig.draws.floats = {0.0f, 9.0f, 1.75f};  // straight at the king: not checked
  rig.ai->MakeNewDecision();
  EXPECT_EQ(rig.draws.intDraws, 0);
  EXPECT_EQ(rig.ai->targetPosition, glm::vec3(0, 0, 9));
  EXPECT_FLOAT_EQ(rig.ai->decisionTimer, 1.75f);
  EXPECT_EQ(rig.ai->currentTargetCandle, nullptr);
  EXPECT_TRUE(rig.ai->isLightingCandle) << "left as it was";
}

// --- The frame rules -------------------------------------------------------------------------------

TEST(SimpleFireCharAI, DecidesWhenTheTimerRunsOutAndOnArrival) {
  DecisionRig rig(GameMode::FIRE);
  // A frame lasts 0.02 s, which is how the frame counts in these tests turn into seconds.
  rig.Frames(5);
  EXPECT_EQ(rig.draws.intDraws, 0) << "idle before Run";
  rig.ai->Run();
  rig.draws.ints = {50};
  rig.draws.floats = {3.0f, 3.0f, 0.5f};  // a 0.5 s decision
  rig.Frame();                            // the timer starts at 0: the first frame decides
  EXPECT_EQ(rig.draws.intDraws, 1);
  rig.Frames(20);  // 0.4 s: still heading there
  EXPECT_EQ(rig.draws.intDraws, 1);
  EXPECT_TRUE(rig.ai->fireChar->IsRunning());
  rig.draws.ints = {50};
  rig.draws.floats = {-4.0f, 2.0f, 2.5f};
  // 20 + 6 frames make 0.52 s since the first decision, just over its 0.5 s. The next values are
  // queued beforehand because the decision falls somewhere inside these frames.
  rig.Frames(6);  // past 0.5 s
  EXPECT_EQ(rig.draws.intDraws, 2);
  EXPECT_EQ(rig.ai->targetPosition, glm::vec3(-4, 0, 2));
  // Arrival: within 0.1 late in the frame.
  rig.ai->GetTransform().SetPosition({-4.05f, 0, 2.05f});
  rig.draws.ints = {50};
  rig.draws.floats = {6.0f, 6.0f, 2.5f};
  // The AI stands 0.05 off on both axes, about 0.07 from its target and so within 0.1. The 2.5 s
  // timer has hardly started, which leaves arrival as the cause of this decision.
  rig.Frame();
  EXPECT_EQ(rig.draws.intDraws, 3);
  EXPECT_EQ(rig.ai->targetPosition, glm::vec3(6, 0, 6));
  rig.ai->Stop();
  // 4 s, longer than the 2.5 s timer, so a running AI would have decided again.
  rig.Frames(200);
  EXPECT_EQ(rig.draws.intDraws, 3) << "idle after Stop";
}

TEST(SimpleFireCharAI, LevelOneStandsStillAndAFrozenAiDoesNotDecide) {
  {
    DecisionRig rig(GameMode::FIRE, 1);
    EXPECT_TRUE(rig.ai->standStill);
    rig.ai->Run();
    rig.Frames(300);
    EXPECT_EQ(rig.draws.intDraws, 0);
    EXPECT_FALSE(rig.ai->fireChar->IsRunning());
  }
  {
    DecisionRig rig(GameMode::FIRE);
    rig.ai->Run();
    // The timer starts at 0, so without the freeze the very first frame after Run would decide.
    rig.ai->fireChar->Freeze();
    rig.Frames(300);
    EXPECT_EQ(rig.draws.intDraws, 0);
  }
}

// --- Helping the frozen player ---------------------------------------------------------------------

TEST(SimpleFireCharAI, PlayerFreezingSendsItThereOnADrawBelowThirtyFiveAfterTheDelay) {
  struct Case {
    float draw;
    bool helps;
  };
  for (const Case c : {Case{0.0f, true}, Case{34.9f, true}, Case{35.0f, false}, Case{99.0f, false}}) {
    SCOPED_TRACE(c.draw);
    AiRig rig;
    FireChar& player = rig.AddPlayerFireChar({6, 0, 6});
    SimpleFireCharAI& ai = rig.AddFireAI({-6, 0, -6});
    rig.Frame();
    rig.Configure(ai, GameMode::FIRE);
    ai.SetPlayer(&player);
    ai.targetPosition = {-3, 0, -3};
    // A value far from any scripted time, so a timer of 4.5 later can only come from the help. Run
    // is not called: the AI makes no decisions of its own that could change the target meanwhile,
    // yet the delayed help still has to work.
    ai.decisionTimer = 100.0f;
    rig.draws.floats = {c.draw, 0.5f, 4.5f};  // chance, delay, time there
    player.Freeze();
    // The chance and, if it succeeds, the delay are drawn as soon as the player freezes. The third
    // value, the time to spend there, is drawn only when the delay ends.
    EXPECT_EQ(rig.draws.floatDraws, c.helps ? 2 : 1);
    player.GetTransform().SetPosition({5, 0, 4});  // where it is when the delay ends counts
    rig.Frames(20);                                // 0.4 s
    EXPECT_EQ(ai.targetPosition, glm::vec3(-3, 0, -3));
    rig.Frames(10);  // 0.6 s
    if (c.helps) {
      EXPECT_EQ(ai.targetPosition, glm::vec3(5, 0, 4));
      // Still exactly 4.5 although some frames have passed since it was set, because an idle AI
      // does not count its timer down.
      EXPECT_FLOAT_EQ(ai.decisionTimer, 4.5f);
      EXPECT_EQ(ai.currentTargetCandle, nullptr);
    } else {
      EXPECT_EQ(ai.targetPosition, glm::vec3(-3, 0, -3));
    }
  }
}

TEST(SimpleFireCharAI, HelpIsNotReCheckedWhenTheDelayEndsAndAFrozenAiDoesNotTry) {
  AiRig rig;
  FireChar& player = rig.AddPlayerFireChar({6, 0, 6});
  SimpleFireCharAI& ai = rig.AddFireAI({-6, 0, -6});
  SimpleFireCharAI& frozen = rig.AddFireAI({-6, 0, 6}, "Frozen");
  rig.Frame();
  for (SimpleFireCharAI* a : {&ai, &frozen}) {
    rig.Configure(*a, GameMode::FIRE);
    a->SetPlayer(&player);
  }
  frozen.fireChar->Freeze();
  rig.draws.floats = {10.0f, 1.0f, 5.0f};
  player.Freeze();
  EXPECT_EQ(rig.draws.floatDraws, 2) << "only the unfrozen AI draws";
  ai.fireChar->Freeze();  // frozen in the meantime, and the player thawed
  player.UnFreeze();
  rig.draws.ints = {50};
  // 1.1 s, past the 1 s delay. By now the helper is frozen and the player is free, but the trip
  // was settled when the draw succeeded and goes ahead regardless.
  rig.Frames(55);
  EXPECT_EQ(ai.targetPosition, player.GetPosition());
  EXPECT_FLOAT_EQ(ai.decisionTimer, 5.0f);
}

// --- Freeze, thaw and the off-screen marker --------------------------------------------------------

TEST(SimpleFireCharAI, MarkerShowsUnfrozenPreyOnTheIceSideAndFrozenFriendsOnTheFireSide) {
  // The ice side marks characters that can still be caught, the fire side those that need help. At
  // level 2 the fire side shows no marker at all, while the ice side behaves as at level 5.
  struct Case {
    GameMode mode;
    int level;
    bool afterSetData, afterFreeze, afterThaw;
  };
  for (const Case c : {Case{GameMode::ICE, 5, true, false, true}, Case{GameMode::FIRE, 5, false, true, false},
                       Case{GameMode::FIRE, 2, false, false, false}, Case{GameMode::ICE, 2, true, false, true}}) {
    SCOPED_TRACE(std::string(GameModeName(c.mode)) + " level " + std::to_string(c.level));
    AiRig rig(c.level);
    SimpleFireCharAI& ai = rig.AddFireAI({2, 0, 2});
    rig.Frame();
    rig.Configure(ai, c.mode, c.level);
    Target& marker = *ai.Object().GetComponent<Target>();
    EXPECT_EQ(marker.gameMode, c.mode);
    EXPECT_EQ(marker.IsEnabled(), c.afterSetData);
    // No frame runs between the freeze, the thaw and their checks: the marker has to change within
    // the event itself.
    ai.fireChar->Freeze();
    EXPECT_EQ(marker.IsEnabled(), c.afterFreeze);
    ai.fireChar->UnFreeze();
    EXPECT_EQ(marker.IsEnabled(), c.afterThaw);
  }
}

TEST(SimpleFireCharAI, ThawMakesANewDecision) {
  DecisionRig rig(GameMode::ICE);
  rig.ai->fireChar->Freeze();
  rig.draws.ints = {50};
  rig.draws.floats = {7.0f, -2.0f, 2.0f};
  rig.ai->fireChar->UnFreeze();
  // The single draw belongs to the thaw, so freezing took none. The AI was never started, hence no
  // timer was involved.
  EXPECT_EQ(rig.draws.intDraws, 1);
  EXPECT_EQ(rig.ai->targetPosition, glm::vec3(7, 0, -2));
}

// --- Contacts --------------------------------------------------------------------------------------

TEST(SimpleFireCharAI, AtItsTargetCandleItTakesThePoseUntilTheCandleLightsThenDecidesAndIsBoosted) {
  AiRig rig;
  SimpleFireCharAI& ai = rig.AddFireAI({6, 0, 6});
  Candle& candle = rig.AddCandle({0, 0, 0});
  rig.Frame();
  rig.Configure(ai, GameMode::FIRE);
  ai.Run();
  rig.draws.ints = {0};
  rig.draws.floats = {4.0f};
  ai.MakeNewDecision();
  ASSERT_EQ(ai.currentTargetCandle, &candle);
  ai.GetTransform().SetPosition({0.5f, 0, 0});
  // Queued for the decision that follows the lighting. These values must stay unused during the
  // pose, even though the timer is already at 0.
  rig.draws.ints = {50};
  rig.draws.floats = {8.0f, 8.0f, 2.0f};
  rig.Frames(3);
  EXPECT_TRUE(ai.isLightingCandle);
  EXPECT_TRUE(ai.fireChar->IsLighting());
  EXPECT_EQ(ai.decisionTimer, 0.0f);
  EXPECT_EQ(rig.draws.intDraws, 1) << "no decisions while lighting";
  // Waits at most 200 frames, 4 s, so a candle that never lights fails the assertion instead of
  // hanging the test.
  for (int i = 0; i < 200 && !candle.IsLit(); ++i) rig.Frame();
  ASSERT_TRUE(candle.IsLit());
  EXPECT_FALSE(ai.isLightingCandle);
  EXPECT_FALSE(ai.fireChar->IsLighting());
  EXPECT_EQ(ai.targetPosition, glm::vec3(8, 0, 8)) << "a new decision when it lit";
  EXPECT_TRUE(ai.fireChar->IsBoosted());
}

TEST(SimpleFireCharAI, ALitCandleBoostsAndAnUnlitCandleThatIsNotTheTargetIsPassedThrough) {
  AiRig rig;
  SimpleFireCharAI& ai = rig.AddFireAI({6, 0, 6});
  rig.AddCandle({0, 0, 0});
  rig.AddCandle({-6, 0, 0}, true);
  rig.Frame();
  rig.Configure(ai, GameMode::FIRE);
  ai.Run();
  // The target is set by hand and no decision runs, so neither candle is the AI's target candle.
  // The long timer and the distant target keep it that way.
  ai.targetPosition = {9, 0, 9};
  ai.decisionTimer = 100.0f;
  ai.GetTransform().SetPosition({0.5f, 0, 0});
  rig.Frames(3);
  EXPECT_FALSE(ai.isLightingCandle);
  EXPECT_FALSE(ai.fireChar->IsLighting());
  EXPECT_FALSE(ai.fireChar->IsBoosted());
  ai.GetTransform().SetPosition({-6.5f, 0, 0});
  rig.Frame();
  EXPECT_TRUE(ai.fireChar->IsBoosted());
  EXPECT_FALSE(ai.isLightingCandle);
}

TEST(SimpleFireCharAI, BoostDecaysOverTheBoostDurationAndReachesTheAgent) {
  AiRig rig;
  // AddFireAI builds a character without a navigation agent. This one is assembled by hand because
  // the test follows the speed all the way to agent.speed.
  platform::GameObject& o = rig.engine.CreateObject("FireAI");
  o.SetTag("FireChar");
  o.GetTransform().SetPosition({5, 0, 5});
  auto& agent = o.AddComponent<platform::NavMeshAgent>();
  o.AddComponent<platform::Rigidbody>(true);
  o.AddComponent<platform::CapsuleCollider>(0.4f, 1.4f, true).SetCenter({0, 0.7f, 0});
  o.AddComponent<FireChar>();
  auto& ai = o.AddComponent<SimpleFireCharAI>();
  ai.SetDraws(&rig.draws);
  rig.Frame();
  rig.Configure(ai, GameMode::FIRE);
  EXPECT_FLOAT_EQ(agent.speed, rig.data.fireAISpeed);
  ai.GiveBoost();
  EXPECT_TRUE(ai.fireChar->IsBoosted());
  const float peak = rig.data.fireAISpeed * rig.data.fireBoostSpeedMultiplier;
  EXPECT_NEAR(ai.dynamicSpeed, peak, peak * 0.05f) << "the first step is taken at once";
  EXPECT_FLOAT_EQ(agent.speed, ai.dynamicSpeed);
  const int steps = static_cast<int>(std::lround(rig.data.fireBoostDuration / 0.02f));
  rig.Frames(steps / 2);
  // The decay is linear, so halfway through the speed is the mean of the peak and the normal
  // speed.
  EXPECT_NEAR(ai.dynamicSpeed, (peak + ai.initialSpeed) * 0.5f, 0.2f);
  EXPECT_FLOAT_EQ(agent.speed, ai.dynamicSpeed);
  // The three extra frames cover rounding. With 75 steps, for example, the two halves give only 37
  // + 37 = 74, and the boost has to be completely over for the exact comparisons below.
  rig.Frames(steps / 2 + 3);
  EXPECT_FLOAT_EQ(ai.dynamicSpeed, ai.initialSpeed);
  EXPECT_FLOAT_EQ(agent.speed, ai.initialSpeed);
  EXPECT_FALSE(ai.fireChar->IsBoosted());
}

TEST(SimpleFireCharAI, IceFieldSlowsItToThreeQuartersWhileInside) {
  AiRig rig;
  SimpleFireCharAI& ai = rig.AddFireAI({6, 0, 6});
  rig.AddZone({0, 0, 0}, "IceField", 1.5f);
  rig.Frame();
  rig.Configure(ai, GameMode::ICE);
  // Contacts count only after Run. The long timer and the far target then prevent a decision from
  // interfering.
  ai.Run();
  ai.decisionTimer = 100.0f;
  ai.targetPosition = {9, 0, 9};
  ai.GetTransform().SetPosition({0.5f, 0, 0});
  rig.Frames(3);
  EXPECT_TRUE(ai.fireChar->IsInIceField());
  EXPECT_FLOAT_EQ(ai.dynamicSpeed, ai.initialSpeed * 0.75f);
  ai.GetTransform().SetPosition({6, 0, -6});
  rig.Frames(2);
  EXPECT_FALSE(ai.fireChar->IsInIceField());
  EXPECT_FLOAT_EQ(ai.dynamicSpeed, ai.initialSpeed);
}

TEST(SimpleFireCharAI, TouchingAFrozenFriendThawsItUnlessItIsFrozenItself) {
  for (bool selfFrozen : {false, true}) {
    SCOPED_TRACE(selfFrozen);
    AiRig rig;
    SimpleFireCharAI& ai = rig.AddFireAI({6, 0, 6});
    FireChar& friendChar = rig.AddFireChar({0, 0, 0}, "Friend");
    rig.Frame();
    rig.Configure(ai, GameMode::FIRE);
    ai.Run();
    ai.decisionTimer = 100.0f;
    friendChar.Freeze();
    if (selfFrozen) ai.fireChar->Freeze();
    ai.GetTransform().SetPosition({0.3f, 0, 0});
    rig.Frames(2);
    // One expectation serves both cases: a free AI thaws its friend, so false is expected, while a
    // frozen AI leaves it frozen, so true is.
    EXPECT_EQ(friendChar.IsFrozen(), selfFrozen);
  }
}

// Repeats the contacts with a frozen friend and a lit candle that thaw and boost in the tests
// above, but without calling Run, so neither may have an effect.
TEST(SimpleFireCharAI, ContactsAreIgnoredWhileIdle) {
  AiRig rig;
  SimpleFireCharAI& ai = rig.AddFireAI({6, 0, 6});
  FireChar& friendChar = rig.AddFireChar({0, 0, 0}, "Friend");
  rig.AddCandle({-6, 0, 0}, true);
  rig.Frame();
  rig.Configure(ai, GameMode::FIRE);
  friendChar.Freeze();
  ai.GetTransform().SetPosition({0.3f, 0, 0});
  rig.Frames(2);
  EXPECT_TRUE(friendChar.IsFrozen());
  ai.GetTransform().SetPosition({-6, 0, 0});
  rig.Frames(2);
  EXPECT_FALSE(ai.fireChar->IsBoosted());
}

}  // namespace
}  // namespace emberfrost::testing
