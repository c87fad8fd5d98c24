#include "MatchFixture.h"

#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

using namespace emberfrost;
using namespace emberfrost::testing;
using State = GameController::MatchState;

namespace {

// Cuts the journal's tail to count lines, so that a test can compare the first steps and leave out
// what later frames add. A shorter tail is returned as it is and then fails the comparison.
std::vector<std::string> Slice(const Journal& j, const std::string& from, size_t count) {
  std::vector<std::string> all = j.From(from);
  if (all.size() > count) all.resize(count);
  return all;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start sequence and side selection

TEST(GameController, StartSequenceBuildsTheLevelAndWaitsInTheMenu) {
  struct Case {
    const char* name;
    int level;
    bool bonus;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"regular level",
       5,
       false,
       {"map.Initialize", "map.CreateLevel 5", "ui.Initialize", "ui.SetLevel 5", "ui.SetTimer", "ui.SetGold 12",
        "ads.SetUIController"}},
      {"tutorial level",
       2,
       false,
       {"map.Initialize", "map.CreateLevel 2", "ui.Initialize tutorial", "ui.SetForTutorial 2", "ui.SetLevel 2",
        "ui.SetTimer", "ui.SetGold 12", "ads.SetUIController"}},
      {"bonus level",
       7,
       true,
       {"map.Initialize", "map.CreateLevel 7", "ui.Initialize bonus", "ui.SetForBonusLevel", "ui.SetLevel 7",
        "ui.SetTimer", "ui.SetGold 12", "ads.SetUIController"}},
  };
  for (const Case& c : cases) {
    MatchFixture f({.level = c.level, .gold = 12, .candles = 4, .bonus = c.bonus});
    EXPECT_EQ(f.journal.lines, c.expected) << c.name;
    EXPECT_EQ(f.gc->State(), State::Menu) << c.name;
    EXPECT_EQ(f.gc->level(), c.level) << c.name;
    EXPECT_EQ(f.gc->gold(), 12) << c.name;
    EXPECT_EQ(f.gc->targetCandleCount(), 4) << c.name;
    EXPECT_EQ(f.gc->isBonusLevel(), c.bonus) << c.name;
    EXPECT_EQ(f.timer->time(), c.bonus ? f.data.bonusTime : f.data.gameTime) << c.name;
    EXPECT_FALSE(f.timer->isRunning()) << c.name;
    EXPECT_FALSE(f.gc->isGameRunning()) << c.name;
  }
}

TEST(GameController, SideSelectionCreatesThePlayerAndStartsPlayHalfASecondAfterTheGamePanel) {
  struct Case {
    GameMode mode;
    const char* name;
  };
  for (const Case c : {Case{GameMode::FIRE, "FIRE"}, Case{GameMode::ICE, "ICE"}}) {
    MatchFixture f;
    EXPECT_EQ(f.cameras->LiveCamera(), f.upperCam) << "the overview camera over the menu";
    f.journal.lines.clear();
    f.ChooseSide(c.mode);
    const std::string mode = c.name;
    EXPECT_EQ(f.journal.lines, (std::vector<std::string>{"map.CreatePlayer " + mode + " noboost",
                                                         "ai.SetPlayer " + mode, "ai.InitializeAgents 5",
                                                         "ui.ShowGamePanel", "analytics.Start 5 " + mode + " "}))
        << c.name;
    EXPECT_EQ(f.gc->gameMode(), c.mode);
    EXPECT_EQ(f.gc->State(), State::Starting);
    EXPECT_EQ(f.upperCam->priority, 0) << "the overview camera gives way at once";
    ASSERT_NE(f.map->player, nullptr);
    EXPECT_EQ(f.followCam->Follow(), &f.map->player->PlayerTransform());
    EXPECT_EQ(f.followCam->LookAt(), &f.map->player->PlayerTransform());

    f.RunSeconds(0.48);
    EXPECT_EQ(f.cameras->LiveCamera(), f.followCam) << "the camera system moved to the follow camera";
    EXPECT_FALSE(f.gc->isGameRunning()) << c.name;
    EXPECT_FALSE(f.journal.Has("player.EnableJoystick"));
    f.RunSeconds(0.03);
    EXPECT_TRUE(f.gc->isGameRunning()) << c.name;
    EXPECT_EQ(f.gc->State(), State::Running);
    EXPECT_EQ(Slice(f.journal, "player.EnableJoystick", 2),
              (std::vector<std::string>{"player.EnableJoystick", "ai.RunAll"}));
    EXPECT_TRUE(f.timer->isRunning());
  }
}

TEST(GameController, OutcomeEventsBeforeTheStartDelayEndsAreIgnored) {
  MatchFixture f;
  f.ChooseSide(GameMode::FIRE);
  // 0.25 s and the later 0.2 s make 0.45 s, so the checks in between still see the start delay;
  // the next 0.1 s passes its end.
  f.RunSeconds(0.25);
  f.LightAllCandles();
  f.ai->onAllFrozen.Raise();
  f.map->player->onFreeze.Raise();
  f.RunSeconds(0.2);
  EXPECT_EQ(f.Outcomes(), 0);
  EXPECT_FALSE(f.gc->isWaitingForHelp()) << "a freeze before play does not start the wait for help";
  EXPECT_FALSE(f.journal.Has("ui.SetCandleText 3/3")) << "the candle counter ignores them too";
  f.RunSeconds(0.1);
  ASSERT_TRUE(f.gc->isGameRunning());
  // Longer than the 5 s wait for help, so a wait started by the early freeze would end the level
  // here.
  f.RunSeconds(6.0);
  EXPECT_EQ(f.Outcomes(), 0) << "the early freeze never ends the level later";
  // The same candles count now, which shows that the early events were dropped and did not use up
  // the outcome.
  f.LightAllCandles();
  EXPECT_TRUE(f.journal.Has("analytics.Complete 5 FIRE "));
}

TEST(GameController, SecondSideChoiceIsIgnored) {
  MatchFixture f;
  f.ChooseSide(GameMode::FIRE);
  f.ChooseSide(GameMode::ICE);
  // The second choice must neither build another player nor change the side.
  EXPECT_EQ(f.journal.CountPrefix("map.CreatePlayer"), 1);
  EXPECT_EQ(f.gc->gameMode(), GameMode::FIRE);
}

// ---------------------------------------------------------------------------------------------
// Outcomes

namespace {
// The ways a match can be brought to an end, used by the outcome table.
enum class Trigger { AllCandlesLit, TimerRunsOut, AllFrozen, FrozenFiveSeconds };

// Expects a match in play. The candles and the frozen agents decide at once, while the other two
// triggers let time pass.
void Fire(MatchFixture& f, Trigger t) {
  switch (t) {
    case Trigger::AllCandlesLit: f.LightAllCandles(); break;
    // Uses the remaining time, so it works for levels with the normal and with the bonus time; the
    // 0.1 s carries it past the end.
    case Trigger::TimerRunsOut: f.RunSeconds(f.timer->time() + 0.1); break;
    case Trigger::AllFrozen: f.ai->onAllFrozen.Raise(); break;
    case Trigger::FrozenFiveSeconds:
      f.map->player->onFreeze.Raise();
      // Just over the 5 s a frozen player waits for help.
      f.RunSeconds(5.1);
      break;
  }
}
}  // namespace

// Each row is played in a match of its own, so an outcome cannot carry over to the next.
TEST(GameController, OutcomeTable) {
  struct Case {
    const char* name;
    GameMode mode;
    int level;
    bool bonus;
    Trigger trigger;
    const char* outcome;  // analytics line, or "" when the trigger changes nothing
  };
  // Fire wins by lighting the candles and loses when time runs out; for ice it is the reverse. In
  // a bonus level the end of time wins for both sides and candles decide nothing. The tutorial
  // rows, levels 1 to 3, ignore the timer but can still be decided by candles or freezing.
  const Case cases[] = {
      {"fire: all candles lit", GameMode::FIRE, 5, false, Trigger::AllCandlesLit, "analytics.Complete 5 FIRE "},
      {"ice: all candles lit", GameMode::ICE, 5, false, Trigger::AllCandlesLit, "analytics.Fail 5 ICE AllLit"},
      {"fire: timer", GameMode::FIRE, 5, false, Trigger::TimerRunsOut, "analytics.Fail 5 FIRE Timeout"},
      {"ice: timer", GameMode::ICE, 5, false, Trigger::TimerRunsOut, "analytics.Complete 5 ICE "},
      {"fire bonus: timer", GameMode::FIRE, 6, true, Trigger::TimerRunsOut, "analytics.Complete 6 FIRE "},
      {"ice bonus: timer", GameMode::ICE, 6, true, Trigger::TimerRunsOut, "analytics.Complete 6 ICE "},
      {"fire bonus: candles never end it", GameMode::FIRE, 6, true, Trigger::AllCandlesLit, ""},
      {"ice bonus: candles never end it", GameMode::ICE, 6, true, Trigger::AllCandlesLit, ""},
      {"fire: all frozen", GameMode::FIRE, 5, false, Trigger::AllFrozen, "analytics.Fail 5 FIRE Frozen"},
      {"ice: all frozen", GameMode::ICE, 5, false, Trigger::AllFrozen, "analytics.Complete 5 ICE "},
      {"fire: frozen 5 s", GameMode::FIRE, 5, false, Trigger::FrozenFiveSeconds, "analytics.Fail 5 FIRE Frozen"},
      {"fire tutorial: timer ignored", GameMode::FIRE, 2, false, Trigger::TimerRunsOut, ""},
      {"ice tutorial: timer ignored", GameMode::ICE, 3, false, Trigger::TimerRunsOut, ""},
      {"fire tutorial: candles", GameMode::FIRE, 1, false, Trigger::AllCandlesLit, "analytics.Complete 1 FIRE "},
      {"ice tutorial: all frozen", GameMode::ICE, 3, false, Trigger::AllFrozen, "analytics.Complete 3 ICE "},
  };
  for (const Case& c : cases) {
    MatchFixture f({.level = c.level, .bonus = c.bonus});
    f.StartPlaying(c.mode);
    ASSERT_TRUE(f.gc->isGameRunning()) << c.name;
    Fire(f, c.trigger);
    const std::string outcome = c.outcome;
    // No outcome also means that play goes on and no advertisement is asked for.
    if (outcome.empty()) {
      EXPECT_EQ(f.Outcomes(), 0) << c.name;
      EXPECT_TRUE(f.gc->isGameRunning()) << c.name;
      EXPECT_EQ(f.journal.Count("ads.ShowInterstitial"), 0) << c.name;
      continue;
    }
    // A prefix test: rfind with position 0 can match at the start alone. The result picks the
    // expected state and flow for the checks below.
    const bool won = outcome.rfind("analytics.Complete", 0) == 0;
    EXPECT_EQ(f.Outcomes(), 1) << c.name;
    EXPECT_TRUE(f.journal.Has(outcome)) << c.name;
    EXPECT_FALSE(f.gc->isGameRunning()) << c.name;
    EXPECT_EQ(f.gc->State(), won ? State::Won : State::Lost) << c.name;
    EXPECT_EQ(f.journal.Count("ads.ShowInterstitial"), 1) << c.name;
    EXPECT_EQ(f.journal.Count(won ? "flows.Success" : "flows.Fail"), 1) << c.name;
    // The opposite flow is checked as well, since a match that ran both would pass the line above.
    EXPECT_EQ(f.journal.Count(won ? "flows.Fail" : "flows.Success"), 0) << c.name;
  }
}

TEST(GameController, TutorialTimerExpiryLeavesTheLevelToCandlesAndFreezing) {
  MatchFixture f({.level = 2});
  f.StartPlaying(GameMode::FIRE);
  // Five seconds past the end of the countdown, so its finish has surely been handled.
  f.RunSeconds(f.data.gameTime + 5.0);
  EXPECT_EQ(f.timer->time(), 0) << "the countdown runs and finishes as everywhere";
  EXPECT_EQ(f.Outcomes(), 0);
  // The level is still undecided and can be lost in the usual way.
  f.ai->onAllFrozen.Raise();
  EXPECT_TRUE(f.journal.Has("analytics.Fail 2 FIRE Frozen"));
}

// The shown total comes from the level's target of 3, not from the event's 99, and so does the
// win: the third candle ends the level although 3 is far from 99.
TEST(GameController, CandleCounterFollowsEveryLitCandleWhileRunning) {
  MatchFixture f({.candles = 3});
  f.StartPlaying(GameMode::FIRE);
  f.map->onCandleLit.Raise(1, 99);  // the total argument is not used
  f.map->onCandleLit.Raise(2, 99);
  EXPECT_EQ(f.journal.CountPrefix("ui.SetCandleText"), 2);
  EXPECT_TRUE(f.journal.Has("ui.SetCandleText 2/3"));
  EXPECT_EQ(f.Outcomes(), 0);
  f.map->onCandleLit.Raise(3, 99);
  EXPECT_TRUE(f.journal.Has("ui.SetCandleText 3/3"));
  EXPECT_EQ(f.Outcomes(), 1);
  // A fourth candle arrives in the Won state and must not reach the counter.
  f.map->onCandleLit.Raise(4, 99);
  EXPECT_FALSE(f.journal.Has("ui.SetCandleText 4/3")) << "ignored once the level is over";
}

TEST(GameController, WinGameStepsInOrder) {
  MatchFixture f({.gold = 4});
  f.StartPlaying(GameMode::FIRE);
  // Raises the gold from 4 to 5, which the check of the stored balance relies on.
  f.map->player->onCollectCoin.Raise();
  f.journal.lines.clear();
  f.LightAllCandles();
  // Steering stops first, and the flow comes last because it waits for the answer of the
  // interstitial.
  EXPECT_EQ(f.journal.From("player.DisableJoystick"),
            (std::vector<std::string>{"player.DisableJoystick", "analytics.Complete 5 FIRE ", "ai.StopAll",
                                      "fx.Haptic Success", "ads.ShowInterstitial", "flows.Success"}));
  EXPECT_FALSE(f.timer->isRunning()) << "the timer is stopped on a win";
  EXPECT_EQ(f.store->GetInt("Coin", -1), 5);
  // Three more seconds must leave the time unchanged; isRunning alone would not show that.
  const int time = f.timer->time();
  f.RunSeconds(3.0);
  EXPECT_EQ(f.timer->time(), time);
}

TEST(GameController, LoseGameStepsInOrderAndTheTimerKeepsCounting) {
  MatchFixture f({.gold = 4});
  f.StartPlaying(GameMode::FIRE);
  f.journal.lines.clear();
  f.ai->onAllFrozen.Raise();
  // The order differs from a win: the haptic comes before the agents stop, and the report after
  // that.
  EXPECT_EQ(f.journal.From("player.DisableJoystick"),
            (std::vector<std::string>{"player.DisableJoystick", "fx.Haptic Fail", "ai.StopAll",
                                      "analytics.Fail 5 FIRE Frozen", "ads.ShowInterstitial", "flows.Fail"}));
  EXPECT_EQ(f.gc->loseGameReason(), GameController::LoseGameReason::Frozen);
  EXPECT_TRUE(f.timer->isRunning());
  const int time = f.timer->time();
  // Runs the countdown out in the Lost state. Its finish would be a second loss by timeout if the
  // state were not checked.
  f.RunSeconds(time + 1.0);
  EXPECT_EQ(f.timer->time(), 0) << "the countdown ran to its end after the loss";
  EXPECT_EQ(f.Outcomes(), 1) << "and its finish decided nothing";
}

// Four answers for a win and for a loss make eight matches; even a failed advertisement must not
// leave the player stuck after the level.
TEST(GameController, FlowContinuesWhateverTheInterstitialAnswers) {
  for (AdResults answer : {AdResults::Success, AdResults::Timeout, AdResults::Aborted, AdResults::Fail}) {
    for (bool win : {true, false}) {
      MatchFixture f;
      f.StartPlaying(GameMode::FIRE);
      // Makes the fake keep requests in pending until AnswerNext, so the time before the answer
      // can be looked at.
      f.ads->hold = true;
      if (win) {
        f.LightAllCandles();
      } else {
        f.ai->onAllFrozen.Raise();
      }
      EXPECT_FALSE(f.journal.Has("flows.Success") || f.journal.Has("flows.Fail")) << "the flow waits for the answer";
      ASSERT_EQ(f.ads->pending.size(), 1u);
      f.ads->AnswerNext(answer);
      EXPECT_EQ(f.journal.Count(win ? "flows.Success" : "flows.Fail"), 1) << static_cast<int>(answer);
    }
  }
}

TEST(GameController, LateInterstitialAnswerAfterTheSceneWentIsDropped) {
  MatchFixture f;
  f.StartPlaying(GameMode::FIRE);
  f.ads->hold = true;
  f.LightAllCandles();
  // Asks for the level to be played again, which loads the scene on the next frame while the
  // interstitial is still open.
  f.profile->LevelFailed();
  f.Frame();  // "Game" is loaded again: the old match controller is gone
  // The fixture's own load was the first.
  ASSERT_EQ(f.gameLoads, 2);
  // The answer reaches a callback whose controller no longer exists. It must be dropped there, and
  // the new match must not take it as its own.
  f.ads->AnswerNext(AdResults::Success);
  EXPECT_EQ(f.journal.Count("flows.Success"), 0);
}

// ---------------------------------------------------------------------------------------------
// Wait for help

TEST(GameController, FrozenFor4_9SecondsThenThawedDoesNotLoseAndASecondFreezeWaitsAFresh5Seconds) {
  MatchFixture f;
  f.StartPlaying(GameMode::FIRE);
  FakePlayer& p = *f.map->player;
  p.onFreeze.Raise();
  EXPECT_TRUE(f.gc->isWaitingForHelp());
  EXPECT_TRUE(f.journal.Has("ui.ShowCountdownPanel"));
  // Just under the 5 s limit, so the thaw comes at nearly the last moment.
  f.RunSeconds(4.9);
  p.onUnFreeze.Raise();
  EXPECT_FALSE(f.gc->isWaitingForHelp());
  EXPECT_TRUE(f.journal.Has("ui.HideCountdownPanel"));
  // By now 6.9 s have passed since the first freeze; a wait that was merely hidden would have lost
  // the level at 5 s.
  f.RunSeconds(2.0);
  EXPECT_EQ(f.Outcomes(), 0);

  p.onFreeze.Raise();
  // The time of the second freeze, from which the loop below measures and which also stops it
  // after 6 s if no loss comes.
  const double frozenAt = f.Now();
  f.RunSeconds(4.9);
  EXPECT_EQ(f.Outcomes(), 0) << "the second freeze waits 5 s of its own";
  while (f.Outcomes() == 0 && f.Now() < frozenAt + 6.0) f.Frame();
  // The tolerance is one and a half frames, 0.025 s, because the loss can be seen at frame ends
  // only.
  EXPECT_NEAR(f.Now() - frozenAt, 5.0, 1.5 / 60.0);
  EXPECT_TRUE(f.journal.Has("analytics.Fail 5 FIRE Frozen"));
}

// Two ways to lose overlap: the agents decide after 1 s, and the player's wait would end 4 s
// later.
TEST(GameController, AllFrozenWhileTheWaitRunsLosesOnceAndTheWaitsEndDoesNothing) {
  MatchFixture f;
  f.StartPlaying(GameMode::FIRE);
  f.map->player->onFreeze.Raise();
  f.RunSeconds(1.0);
  f.ai->onAllFrozen.Raise();
  EXPECT_TRUE(f.journal.Has("analytics.Fail 5 FIRE Frozen"));
  // Goes to 6 s after the freeze, past the end of the wait.
  f.RunSeconds(5.0);
  EXPECT_EQ(f.Outcomes(), 1);
  EXPECT_EQ(f.journal.Count("ads.ShowInterstitial"), 1);
  EXPECT_EQ(f.journal.Count("flows.Fail"), 1);
}

// The freeze starts a wait, the candles win, and the later events would each decide the level
// again. The first decision must hold.
TEST(GameController, ExactlyOneOutcomePerLevelWhateverFollows) {
  MatchFixture f;
  f.StartPlaying(GameMode::FIRE);
  f.map->player->onFreeze.Raise();
  f.LightAllCandles();
  f.ai->onAllFrozen.Raise();
  f.LightAllCandles();
  f.RunSeconds(f.data.gameTime + 6.0);  // the freeze wait ends, the timer would have finished
  EXPECT_EQ(f.Outcomes(), 1);
  EXPECT_EQ(f.journal.Count("ads.ShowInterstitial"), 1);
  EXPECT_EQ(f.journal.CountPrefix("flows."), 1);
  // The closing steps run once, not once per event.
  EXPECT_EQ(f.journal.Count("player.DisableJoystick"), 1);
}

// ---------------------------------------------------------------------------------------------
// Developer panel

TEST(GameController, NoOutcomeAfterTheDeveloperPanelOpens) {
  // The order matters here: opened in the menu, the panel must keep the later start from putting
  // the match into play; opened in play, it must take the match out of it.
  for (bool openInMenu : {true, false}) {
    MatchFixture f;
    if (openInMenu) f.ui->onAdminAccess.Raise();
    f.StartPlaying(GameMode::FIRE);
    if (!openInMenu) f.ui->onAdminAccess.Raise();
    EXPECT_FALSE(f.gc->isGameRunning());
    f.map->player->onFreeze.Raise();
    f.LightAllCandles();
    f.ai->onAllFrozen.Raise();
    // Long enough for both the wait for help and the countdown to end.
    f.RunSeconds(f.data.gameTime + 6.0);
    EXPECT_EQ(f.Outcomes(), 0) << (openInMenu ? "opened in the menu" : "opened in play");
    EXPECT_EQ(f.journal.Count("ads.ShowInterstitial"), 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Player events

TEST(GameController, PlayerEventTable) {
  struct Case {
    const char* name;
    platform::Event<> PlayerEvents::*event;
    GameMode mode;
    std::vector<std::string> journal;
    std::vector<std::string> sounds;
  };
  const Case cases[] = {
      {"help others", &PlayerEvents::onHelpOthers, GameMode::FIRE, {"fx.ShowBonusTime 2"}, {"help", "help2"}},
      {"freeze", &PlayerEvents::onFreeze, GameMode::FIRE, {"ui.ShowCountdownPanel", "fx.Haptic Hard"}, {"freeze"}},
      {"unfreeze",
       &PlayerEvents::onUnFreeze,
       GameMode::FIRE,
       {"ui.HideCountdownPanel", "fx.Haptic Light"},
       {"unfreeze"}},
      {"lit candle, fire", &PlayerEvents::onLitCandle, GameMode::FIRE, {"fx.Haptic Light"}, {"lit"}},
      {"lit candle, ice", &PlayerEvents::onLitCandle, GameMode::ICE, {}, {}},
      {"coin", &PlayerEvents::onCollectCoin, GameMode::ICE, {"fx.Haptic Light", "ui.SetGold 1"}, {"coin"}},
      {"boost", &PlayerEvents::onGetBoost, GameMode::FIRE, {"fx.Haptic Light"}, {"boost"}},
      {"attack", &PlayerEvents::onAttack, GameMode::ICE, {"fx.Haptic Light"}, {"attack"}},
      {"first tap", &PlayerEvents::onFirstTap, GameMode::FIRE, {"ui.HideTutorial"}, {}},
      {"trail", &PlayerEvents::onCollectTrail, GameMode::FIRE, {"fx.Haptic Medium"}, {}},
  };
  for (const Case& c : cases) {
    MatchFixture f;
    f.StartPlaying(c.mode);
    f.journal.lines.clear();
    f.audioBackend->ClearRecords();
    (f.map->player->*c.event).Raise();
    EXPECT_EQ(f.journal.lines, c.journal) << c.name;
    EXPECT_EQ(f.Sounds(), c.sounds) << c.name;
  }
}

TEST(GameController, HelpingAFriendAddsBonusTimeShownAtThePlayer) {
  MatchFixture f;
  f.StartPlaying(GameMode::FIRE);
  // Lets the countdown leave its first value, so that adding to the remaining time differs from
  // setting it anew.
  f.RunSeconds(3.0);
  const int before = f.timer->time();
  f.map->player->onHelpOthers.Raise();
  // The bonus is added within the event; no frame passes between the two readings.
  EXPECT_EQ(f.timer->time(), before + f.data.helpBonusTime);
  EXPECT_EQ(f.fx.lastBonusPosition, glm::vec3(4.0f, 0.0f, -2.0f));
}

TEST(GameController, TrailPickupIsRememberedForTheFlows) {
  MatchFixture f;
  f.StartPlaying(GameMode::FIRE);
  // Checked before the pickup as well, since the flag must start out false in a new match.
  EXPECT_FALSE(f.gc->collectedTrailInLevel());
  f.map->player->onCollectTrail.Raise();
  EXPECT_TRUE(f.gc->collectedTrailInLevel());
}

// ---------------------------------------------------------------------------------------------
// Gold

TEST(GameController, CoinsPickedUpInALostLevelStayInTheStoredBalance) {
  // 10 stored and 3 picked up give 13. During play the sum lives in the controller, and the loss
  // writes it just as a win does.
  MatchFixture f({.gold = 10});
  f.StartPlaying(GameMode::FIRE);
  for (int i = 0; i < 3; ++i) f.map->player->onCollectCoin.Raise();
  EXPECT_EQ(f.gc->gold(), 13);
  EXPECT_EQ(f.gc->collectedGold(), 3);
  EXPECT_EQ(f.store->GetInt("Coin", -1), 10) << "stored when the level ends";
  // Ends the level by timeout, which for fire in a normal level is a loss.
  f.RunSeconds(f.data.gameTime + 0.1);  // time runs out: a loss
  ASSERT_TRUE(f.journal.Has("analytics.Fail 5 FIRE Timeout"));
  EXPECT_EQ(f.store->GetInt("Coin", -1), 13);
  EXPECT_EQ(f.profile->gold(), 13);
}

TEST(GameController, PurchaseReplacesTheLevelsGoldWithTheProfileBalance) {
  MatchFixture f({.gold = 50});
  f.StartPlaying(GameMode::FIRE);
  f.map->player->onCollectCoin.Raise();
  // The picked-up coin is not in the profile yet: it pays 30 from 50 and keeps 20, while the
  // controller shows 51 up to here.
  ASSERT_TRUE(f.profile->PurchaseGold(30));
  // Raised after the payment, because the controller takes over the balance the profile has at
  // this moment. The result is 20 and not 21: the coin is gone.
  f.catalogue->onMakePurchase.Raise();
  EXPECT_EQ(f.gc->gold(), 20);
  EXPECT_EQ(f.journal.lines.back(), "ui.SetGold 20");
}

TEST(GameController, BonusGoldIsAddedAndStoredAtOnce) {
  MatchFixture f({.gold = 5, .bonus = true});
  f.StartPlaying(GameMode::FIRE);
  // 5 and 7 coins make 12, which the end of the bonus level stores.
  for (int i = 0; i < 7; ++i) f.map->player->onCollectCoin.Raise();
  f.RunSeconds(f.timer->time() + 0.1);
  ASSERT_EQ(f.store->GetInt("Coin", -1), 12);
  // 7 collected coins times 3 add 21 to the stored 12. The level is already over, so the sum must
  // be written by this call.
  f.gc->AddBonusGold(f.gc->collectedGold() * 3);
  EXPECT_EQ(f.store->GetInt("Coin", -1), 33);
}

// ---------------------------------------------------------------------------------------------
// Boosted start

TEST(GameController, BoostedStartCountsOnlyOnSuccess) {
  for (AdResults answer : {AdResults::Success, AdResults::Timeout, AdResults::Aborted, AdResults::Fail}) {
    MatchFixture f;
    // The fake answers at once, so the result is known before the side is chosen and the boost can
    // be part of creating the player.
    f.ads->answer = answer;
    f.ui->onClickStartWithBoost.Raise();
    EXPECT_TRUE(f.journal.Has("ads.ShowRewarded StartWithBoost"));
    // Timeout, abort and failure are treated alike: no boost and no notice on the screen.
    const bool success = answer == AdResults::Success;
    EXPECT_EQ(f.gc->isInitialBoostEnabled(), success);
    EXPECT_EQ(f.journal.Has("ui.ShowBoostEnabled"), success);
    f.ChooseSide(GameMode::FIRE);
    EXPECT_TRUE(f.journal.Has(success ? "map.CreatePlayer FIRE boost" : "map.CreatePlayer FIRE noboost"));
    EXPECT_FALSE(f.journal.Has("player.GrantStartBoost")) << "asked for at creation, nothing granted later";
  }
}

TEST(GameController, BoostPaidAfterTheSideWasChosenStillReachesThePlayer) {
  struct Case {
    const char* name;
    double answerAfter;  // seconds after the side was chosen
    bool granted;
  };
  // 0.2 s lies inside the half-second start delay, 3 s well after it.
  const Case cases[] = {{"during the start delay", 0.2, true}, {"in play", 3.0, true}};
  for (const Case& c : cases) {
    MatchFixture f;
    f.ads->hold = true;
    f.ui->onClickStartWithBoost.Raise();
    f.ChooseSide(GameMode::FIRE);
    // The answer is still open, so the player is created without the boost and has to get it later
    // by a separate call.
    EXPECT_TRUE(f.journal.Has("map.CreatePlayer FIRE noboost"));
    f.RunSeconds(c.answerAfter);
    f.ads->AnswerNext(AdResults::Success);
    EXPECT_EQ(f.journal.Has("player.GrantStartBoost"), c.granted) << c.name;
    EXPECT_TRUE(f.journal.Has("ui.ShowBoostEnabled")) << c.name;
  }
  // After the outcome there is no play left to boost.
  MatchFixture f;
  f.ads->hold = true;
  f.ui->onClickStartWithBoost.Raise();
  f.StartPlaying(GameMode::FIRE);
  // The rewarded request stays open, but the interstitial of the loss is to be answered at once.
  // That leaves the late answer below for the boost.
  f.ads->hold = false;
  f.ai->onAllFrozen.Raise();
  f.ads->AnswerNext(AdResults::Success);
  // The advertisement was watched, but the match is in the Lost state and the player gets nothing.
  EXPECT_FALSE(f.journal.Has("player.GrantStartBoost"));
}

// ---------------------------------------------------------------------------------------------
// Level sequence through fresh loads of "Game"

TEST(GameController, WithoutPostMatchScreensTheSequenceStillGoesOn) {
  // With no flows to move on after the advertisement, the controller itself has to advance or
  // repeat the level.
  MatchFixture f({.level = 5, .withFlows = false});
  f.StartPlaying(GameMode::FIRE);
  f.LightAllCandles();
  // The load asked for by the win is carried out in this frame.
  f.Frame();
  EXPECT_EQ(f.gameLoads, 2) << "the next level is a fresh load of Game";
  EXPECT_EQ(f.store->GetInt("Level", -1), 6);
  // The new controller needs a frame of its own to start before its level and state can be read.
  f.Frame();
  EXPECT_EQ(f.gc->level(), 6);
  EXPECT_EQ(f.gc->State(), State::Menu);

  f.StartPlaying(GameMode::FIRE);
  f.ai->onAllFrozen.Raise();
  // One frame for the load and one for the start of the new controller.
  f.Frames(2);
  EXPECT_EQ(f.gameLoads, 3) << "a loss replays the level";
  EXPECT_EQ(f.gc->level(), 6);
  // A loss must not move the stored level.
  EXPECT_EQ(f.store->GetInt("Level", -1), 6);
}

// The controller stands alone in an engine, and none of its collaborators is set.
TEST(GameController, RunsItsFlowWithNoCollaboratorsAtAll) {
  platform::Engine engine;
  // Has to exist before the frame, since the message is written while the controller starts.
  platform::LogCapture log;
  platform::GameObject& o = engine.CreateObject("GameController");
  auto& gc = o.AddComponent<GameController>();
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(gc.State(), State::Menu);
  // Without a profile the level falls back to 1.
  EXPECT_EQ(gc.level(), 1);
  EXPECT_TRUE(log.Contains("there is no profile"));
}

// Nothing is assigned to the controller. The map and the timer sit on its own object, the screens
// and the analytics on others, so both ways of searching are used.
TEST(GameController, FindsCollaboratorsLeftEmptyBesideItAndInTheScene) {
  platform::Engine engine;
  Journal journal;
  FakeScreens& ui = engine.CreateObject("UI").AddComponent<FakeScreens>();
  ui.journal = &journal;
  // A search limited to active objects would miss the screens, and the start would run without
  // them.
  ui.Object().SetActive(false);  // an inactive panel object is found too
  FakeAnalytics& analytics = engine.CreateObject("Services").AddComponent<FakeAnalytics>();
  analytics.journal = &journal;
  platform::GameObject& match = engine.CreateObject("GameController");
  FakeLevelBuilder& map = match.AddComponent<FakeLevelBuilder>();
  map.journal = &journal;
  // Needed once a side is chosen below, when the level is asked for a player.
  map.playerObject = &engine.CreateObject("Player");
  TimerHelper& timer = match.AddComponent<TimerHelper>();
  GameController& gc = match.AddComponent<GameController>();
  // The first frame starts the controller, which looks for its collaborators and then builds the
  // level.
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(gc.GetCollaborators().uiController, &ui);
  EXPECT_EQ(gc.GetCollaborators().mapController, &map);
  EXPECT_EQ(gc.GetCollaborators().timerHelper, &timer);
  EXPECT_TRUE(journal.Has("map.CreateLevel 1"));
  EXPECT_TRUE(journal.Has("ui.SetTimer"));
  // Goes from the screens through the controller to the analytics, which shows that the controller
  // listens to the screens it found and that the analytics were found too.
  ui.onSelectGameMode.Raise(GameMode::FIRE);
  EXPECT_TRUE(journal.Has("analytics.Start 1 FIRE "));
}
