#include "AiFixture.h"

#include "characters/NameText.h"

#include <gtest/gtest.h>

namespace emberfrost::testing {
namespace {

// The AI rig plus a roster under test. The subscription captures this, so a copied rig would still
// count into the original.
struct RosterRig : AiRig {
  explicit RosterRig(int level = 5) : AiRig(level) {
    roster = &engine.CreateObject("GameController").AddComponent<AIHelper>();
    roster->onAllFrozen.Subscribe([this] { ++allFrozen; });
  }
  AIHelper* roster = nullptr;
  int allFrozen = 0;
};

TEST(AIHelper, FireSideAllFrozenNeedsThePlayerFrozenToo) {
  RosterRig rig;
  FireChar& player = rig.AddPlayerFireChar({6, 0, 6});
  SimpleFireCharAI& a = rig.AddFireAI({-6, 0, 6}, "A");
  SimpleFireCharAI& b = rig.AddFireAI({-6, 0, -6}, "B");
  rig.AddKingAI<SimpleKingAI>({0, 0, 0});
  rig.Frame();
  FakePlayerControl pc(player.GetTransform());
  rig.roster->SetPlayer(pc, GameMode::FIRE);
  rig.roster->InitializeAgents(rig.Rules(5));
  EXPECT_EQ(rig.roster->fireChars, (std::vector<FireChar*>{&player, a.fireChar, b.fireChar}));
  a.fireChar->Freeze();
  b.fireChar->Freeze();
  EXPECT_EQ(rig.allFrozen, 0);
  player.Freeze();
  EXPECT_EQ(rig.allFrozen, 1);
  // A thaw and a new freeze test the rule again.
  a.fireChar->UnFreeze();
  a.fireChar->Freeze();
  EXPECT_EQ(rig.allFrozen, 2);
}

TEST(AIHelper, IceSideAllFrozenAtTheLastAiFreezeIncludingThePlaceholdersCharacter) {
  RosterRig rig;
  SimpleFireCharAI& a = rig.AddFireAI({-6, 0, 6}, "A");
  SimpleFireCharAI& placeholder = rig.AddFireAI({0, 0, -6}, "Placeholder");
  IceChar& playerKing = rig.AddKing({0, 0, 0});
  playerKing.SetAsPlayer();
  rig.Frame();
  FakePlayerControl pc(playerKing.GetTransform());
  rig.roster->SetPlayer(pc, GameMode::ICE);
  EXPECT_EQ(rig.roster->playerFireChar, nullptr);
  rig.roster->InitializeAgents(rig.Rules(5));
  EXPECT_EQ(rig.roster->fireChars, (std::vector<FireChar*>{a.fireChar, placeholder.fireChar}));
  a.fireChar->Freeze();
  EXPECT_EQ(rig.allFrozen, 0);
  placeholder.fireChar->Freeze();
  EXPECT_EQ(rig.allFrozen, 1);
}

TEST(AIHelper, ALevelWithoutAiFireCharactersNeverRaisesIt) {
  RosterRig rig;
  FireChar& plain = rig.AddFireChar({3, 0, 3}, "NoAi");  // a fire character the roster does not watch
  IceChar& playerKing = rig.AddKing({0, 0, 0});
  rig.Frame();
  FakePlayerControl pc(playerKing.GetTransform());
  rig.roster->SetPlayer(pc, GameMode::ICE);
  rig.roster->InitializeAgents(rig.Rules(5));
  EXPECT_TRUE(rig.roster->fireChars.empty());
  plain.Freeze();
  rig.roster->FireAgent_OnFreeze();
  EXPECT_EQ(rig.allFrozen, 0);
}

TEST(AIHelper, ConfiguresFireAisThenKingsThenTutorialKingsAndRunsAndStopsThemTogether) {
  RosterRig rig;
  FireChar& player = rig.AddPlayerFireChar({6, 0, 6});
  TutorialKingAI& tutorial = rig.AddKingAI<TutorialKingAI>({4, 0, -4});
  SimpleKingAI& king = rig.AddKingAI<SimpleKingAI>({0, 0, 0});
  SimpleFireCharAI& a = rig.AddFireAI({-6, 0, 6}, "A");
  SimpleFireCharAI& b = rig.AddFireAI({-6, 0, -6}, "B");
  rig.Frame();
  FakePlayerControl pc(player.GetTransform());
  rig.roster->SetPlayer(pc, GameMode::FIRE);
  rig.roster->InitializeAgents(rig.Rules(5));
  EXPECT_EQ(rig.roster->aiAgents, (std::vector<SimpleAI*>{&a, &b, &king, &tutorial}));
  for (SimpleFireCharAI* ai : {&a, &b}) {
    EXPECT_EQ(ai->iceChar, tutorial.iceChar) << "the first king of the scene";
    EXPECT_EQ(ai->actualPlayer, &player);
    EXPECT_EQ(ai->gameMode, GameMode::FIRE);
    EXPECT_EQ(ai->gameData, &rig.data);
  }
  EXPECT_EQ(king.playerFireChar, &player);
  for (SimpleAI* ai : rig.roster->aiAgents) EXPECT_FALSE(ai->isInitialized);
  rig.roster->RunAll();
  for (SimpleAI* ai : rig.roster->aiAgents) EXPECT_TRUE(ai->isInitialized);
  rig.roster->StopAll();
  for (SimpleAI* ai : rig.roster->aiAgents) EXPECT_FALSE(ai->isInitialized);
}

TEST(AIHelper, TutorialRulesFollowTheLevel) {
  struct Case {
    int level;
    bool tutorial, standStill, zombie;
  };
  for (const Case c : {Case{1, true, true, false}, Case{2, true, false, false}, Case{3, true, false, true},
                       Case{4, false, false, false}}) {
    SCOPED_TRACE(c.level);
    RosterRig rig(c.level);
    FireChar& player = rig.AddPlayerFireChar({6, 0, 6});
    rig.AddFireAI({-6, 0, 6});
    rig.AddKingAI<SimpleKingAI>({0, 0, 0});
    rig.Frame();
    FakePlayerControl pc(player.GetTransform());
    rig.roster->SetPlayer(pc, GameMode::FIRE);
    rig.roster->InitializeAgents(rig.Rules(c.level));
    ASSERT_EQ(rig.roster->aiAgents.size(), 2u);
    for (SimpleAI* ai : rig.roster->aiAgents) {
      EXPECT_EQ(ai->isForTutorial, c.tutorial);
      EXPECT_EQ(ai->standStill, c.standStill);
      EXPECT_EQ(ai->isZombieBot, c.zombie);
    }
  }
}

TEST(AIHelper, ComputerCharactersGetBotNamesFromLevelFourOn) {
  for (int level : {3, 4}) {
    SCOPED_TRACE(level);
    RosterRig rig(level);
    SimpleFireCharAI& ai = rig.AddFireAI({-6, 0, 6});
    platform::GameObject& label = rig.engine.CreateObject("NameLabel", &ai.GetTransform());
    auto& name = label.AddComponent<NameText>();
    name.SetText("content text");
    ai.Object().GetComponent<FireChar>()->nameText = &name;
    IceChar& playerKing = rig.AddKing({0, 0, 0});
    rig.Frame();
    FakePlayerControl pc(playerKing.GetTransform());
    rig.roster->SetPlayer(pc, GameMode::ICE);
    rig.roster->InitializeAgents(rig.Rules(level));
    if (level == 3) {
      EXPECT_EQ(name.Text(), "content text");
    } else {
      const auto& names = NameSource::Names();
      EXPECT_NE(std::find(names.begin(), names.end(), name.Text()), names.end()) << name.Text();
    }
  }
}

}  // namespace
}  // namespace emberfrost::testing
