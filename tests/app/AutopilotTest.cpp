#include "app/Autopilot.h"
#include "app/AutoplayReport.h"
#include "app/EngineSetup.h"

#include "AppTestSupport.h"

#include "ai/AIHelper.h"
#include "characters/FireChar.h"
#include "characters/Frostgaze.h"
#include "match/GameController.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/runtime/Engine.h"
#include "world/Candle.h"
#include "world/MapController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace emberfrost::app::testing {
namespace {

using Role = Autopilot::ButtonRole;

TEST(Autopilot, KnowsOffersFromButtonsThatGoOnAndLeavesTheRestAlone) {
  const std::pair<const char*, Role> cases[] = {
      {"StartWithBoostButton", Role::Offer},
      {"RewardedButton", Role::Offer},
      {"SkipButton", Role::Offer},
      {"UnlockButton", Role::Offer},
      {"ClaimButton", Role::Offer},
      {"NoThanksButton", Role::GoOn},
      {"NextButton", Role::GoOn},
      {"ContinueButton", Role::GoOn},
      {"CloseButton", Role::GoOn},
      {"RestartButton", Role::GoOn},
      {"ShopButton", Role::Ignore},
      {"AdminButton", Role::Ignore},
      {"FireButton", Role::Ignore},
      {"IceButton", Role::Ignore},
      {"BonusButton", Role::Ignore},
      {"ShopSkinUnlockButton", Role::Ignore},
      {"Panel", Role::Ignore},
  };
  for (const auto& [name, role] : cases) EXPECT_EQ(Autopilot::RoleOf(name), role) << name;
}

// The game as the headless host builds it, played by the autopilot frame by frame.
struct AutoplayedGame {
  // Members are destroyed in reverse order: the report and the pilot go before the engine and the
  // stream they work with, and the scratch directory is removed last.
  TempDir dir;
  Options options;
  std::unique_ptr<platform::Engine> engine;
  std::unique_ptr<Autopilot> pilot;
  std::ostringstream lines;
  std::unique_ptr<AutoplayReport> report;
  bool onlyPointers = true;  // every input the autopilot gave was a pointer event
  bool boostedWhileRunning = false;

  // Like boostedWhileRunning, this latches: one frame is enough to set it and nothing clears it.
  bool everSteered = false;

  AutoplayedGame(int level, const char* side, Autopilot::Skill skill = Autopilot::Skill::Expert) {
    options.headless = true;
    options.autoplay = true;
    options.level = level;
    options.side = side;
    options.dataDir = dir.Path().string();
    options.contentDir = kContentDir.string();
    engine = std::make_unique<platform::Engine>(options.seed);
    InstallEngineServices(*engine, options, HostKind::Headless);
    RegisterScenes(*engine, options);
    pilot = std::make_unique<Autopilot>(Autopilot::ParseSide(side), skill, options.seed);
    report = std::make_unique<AutoplayReport>(*engine, lines, /*json=*/false, Autopilot::SkillName(skill));
    // The scene is loaded last because its services and its registration must be in place by then,
    // and the report has to exist before the first frame.
    engine->LoadSceneNow(StartupSceneName(options));
  }
  void Frame() {
    platform::Input& input = engine->GetInput();
    input.BeginFrame();
    // The pilot acts between BeginFrame and the engine's frame, so its input belongs to the frame
    // about to run. The changes are checked before the engine advances.
    pilot->BeforeFrame(*engine);
    for (const platform::InputChange& c : input.FrameChanges())
      if (c.kind != platform::InputChange::Kind::Pointer) onlyPointers = false;
    engine->Frame(1.0 / 60.0);
    if (pilot->IsSteering()) everSteered = true;
    // The controller is looked up anew on each frame, and a scene without one gives null and is
    // skipped.
    if (GameController* m = Match())
      if (m->State() == GameController::MatchState::Running && m->isInitialBoostEnabled()) boostedWhileRunning = true;
  }
  GameController* Match() const { return engine->FindObjectOfType<GameController>(); }
  // Plays until the first level's chain has ended (or the frame budget runs out).
  std::optional<LevelReport> PlayLevel(int maxFrames = 60 * 120) {
    // The default budget of 7200 frames at 1/60 s is 120 seconds of game time. Callers assert that
    // a report came back, so a level that never ends fails there instead of hanging.
    for (int i = 0; i < maxFrames && report->LevelsReported() == 0; ++i) Frame();
    return report->Last();
  }
  bool Tapped(const std::string& name) const {
    const auto& t = pilot->TappedButtons();
    return std::find(t.begin(), t.end(), name) != t.end();
  }
};

TEST(Autopilot, PlaysARegularLevelOnEachSideThroughTapsAndTheJoystickOnly) {
  for (const char* side : {"fire", "ice"}) {
    SCOPED_TRACE(side);
    AutoplayedGame game(4, side);
    const std::optional<LevelReport> played = game.PlayLevel();
    ASSERT_TRUE(played.has_value());
    // Either outcome passes: this test is about how the level is played, not how well.
    EXPECT_TRUE(played->outcome == "win" || played->outcome == "lose");
    EXPECT_EQ(played->side, std::string(side) == "fire" ? "FIRE" : "ICE");
    EXPECT_EQ(played->level, 4);
    // The boosted start was offered, taken and paid (the stand-in's ads are watched to the end).
    EXPECT_TRUE(game.Tapped("StartWithBoostButton"));
    EXPECT_TRUE(game.boostedWhileRunning);
    EXPECT_TRUE(game.Tapped(std::string(side) == "fire" ? "FireButton" : "IceButton"));
    EXPECT_TRUE(game.onlyPointers);
  }
}

TEST(Autopilot, SkillsAreKnownByTheirNames) {
  for (Autopilot::Skill s :
       {Autopilot::Skill::Expert, Autopilot::Skill::Casual, Autopilot::Skill::Novice, Autopilot::Skill::Idle})
    EXPECT_EQ(Autopilot::ParseSkill(Autopilot::SkillName(s)), s) << Autopilot::SkillName(s);
  EXPECT_EQ(Autopilot::ParseSkill("godlike"), Autopilot::Skill::Expert);
}

// The skills that stand for people play without the boosted start; the idle one picks the side and
// never puts a finger on the stick, the others steer.
TEST(Autopilot, SkillsForPeopleSkipTheBoostAndTheIdleOneNeverSteers) {
  struct Case {
    Autopilot::Skill skill;
    bool steers;
  };
  for (const Case& c : {Case{Autopilot::Skill::Casual, true}, Case{Autopilot::Skill::Novice, true},
                        Case{Autopilot::Skill::Idle, false}}) {
    SCOPED_TRACE(Autopilot::SkillName(c.skill));
    // This is the level and side on which the expert takes the boost in the test above, so a
    // missing tap here comes from the skill.
    AutoplayedGame game(4, "fire", c.skill);
    const std::optional<LevelReport> played = game.PlayLevel();
    ASSERT_TRUE(played.has_value());
    EXPECT_EQ(played->skill, Autopilot::SkillName(c.skill));
    EXPECT_TRUE(game.Tapped("FireButton"));
    EXPECT_FALSE(game.Tapped("StartWithBoostButton"));
    EXPECT_FALSE(game.boostedWhileRunning);
    EXPECT_EQ(game.everSteered, c.steers);
  }
}

TEST(Autopilot, TakesTheSideTheMenuAllowsAndTheBonusButtonOnBonusLevels) {
  struct Case {
    int level;
    const char* side;
    const char* button;
    bool boost;  // the boosted start is offered (not on tutorials)
  };
  for (const Case& c : {Case{3, "fire", "IceButton", false}, Case{1, "ice", "FireButton", false},
                        Case{6, "ice", "BonusButton", true}}) {
    SCOPED_TRACE(c.level);
    AutoplayedGame game(c.level, c.side);
    for (int i = 0; i < 60 * 12 && game.pilot->Taps() < (c.boost ? 2 : 1); ++i) game.Frame();
    EXPECT_TRUE(game.Tapped(c.button));
    EXPECT_EQ(game.Tapped("StartWithBoostButton"), c.boost);
    game.Frame();
    game.Frame();
    ASSERT_NE(game.Match(), nullptr);
    EXPECT_NE(game.Match()->State(), GameController::MatchState::Menu);
  }
}

// A king that stands on one spot beside the last candle (a tutorial king held up on his round) is not
// waited out for ever: a player walks round his back to the candle. Level 2, the team-mates and the king
// stopped, two candles lit; the king stands 2.6 m in front of the last one, looking away from it, towards
// where the player comes from.
TEST(Autopilot, WalksRoundAKingStandingStillBesideTheLastCandle) {
  for (Autopilot::Skill skill : {Autopilot::Skill::Casual, Autopilot::Skill::Expert}) {
    SCOPED_TRACE(Autopilot::SkillName(skill));
    AutoplayedGame game(2, "fire", skill);
    for (int i = 0; i < 60 * 12 && !(game.Match() && game.Match()->State() == GameController::MatchState::Running); ++i)
      game.Frame();
    GameController* match = game.Match();
    ASSERT_TRUE(match && match->State() == GameController::MatchState::Running);
    match->Object().GetComponent<AIHelper>()->StopAll();
    MapController& map = *match->Object().GetComponent<MapController>();
    Actor* player = map.PlayerCharacter();
    ASSERT_NE(player, nullptr);
    const auto park = [](Actor& a, glm::vec3 at) {
      a.Agent()->Warp(at);
      a.SetDestination(at);
    };
    const glm::vec3 corners[] = {{-9.0f, 0.0f, -9.0f}, {9.0f, 0.0f, -9.0f}, {-9.0f, 0.0f, 9.0f}};
    size_t corner = 0;
    for (FireChar* f : game.engine->FindObjectsOfType<FireChar>())
      if (f != player) park(*f, corners[corner++ % 3]);
    Candle* last = nullptr;
    for (Candle* c : map.candles) {
      if (!last && c->GetPosition().z > 5.0f)
        last = c;  // the far candle, (0, 7)
      else
        c->LightManually();
    }
    ASSERT_NE(last, nullptr);
    Frostgaze* king = game.engine->FindObjectOfType<Frostgaze>();
    ASSERT_NE(king, nullptr);
    auto* kingActor = king->Object().GetComponent<Actor>();
    ASSERT_NE(kingActor, nullptr);
    const glm::vec3 kingAt = last->GetPosition() + glm::vec3(0.0f, 0.0f, -2.6f);
    park(*kingActor, kingAt);
    game.Frame();
    king->GetTransform().LookAt(kingAt + glm::vec3(0.0f, 0.0f, -1.0f));
    const std::optional<LevelReport> played = game.PlayLevel(60 * 60);
    ASSERT_TRUE(played.has_value()) << "the candle was not lit within a minute";
    EXPECT_EQ(played->outcome, "win");
  }
}

}  // namespace
}  // namespace emberfrost::app::testing
