/*
 * Plays the game headlessly under the autopilot and checks which buttons it taps, whether it
 * steers and what the level report says. AutoplayedGame holds one engine, pilot and report over a
 * scratch data directory. A test builds it for a level, side and skill, advances it frame by frame
 * or until a level is reported, then reads the flags gathered on the way. Button roles and skill
 * names are checked directly on Autopilot's static functions, with no engine.
 */
#include "app/Autopilot.h"
#include "app/AutoplayReport.h"
#include "app/EngineSetup.h"

#include "AppTestSupport.h"

#include "match/GameController.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace emberfrost::app::testing {
namespace {

using Role = Autopilot::ButtonRole;

TEST(Autopilot, KnowsOffersFromButtonsThatGoOnAndLeavesTheRestAlone) {
  // ShopSkinUnlockButton is ignored although UnlockButton is an offer, so matching on the end of a
  // name would not pass.
  const std::pair<const char*, Role> cases[] = {
      {"StartWithBoostButton", Role::Offer}, {"RewardedButton", Role::Offer}, {"SkipButton", Role::Offer},
      {"UnlockButton", Role::Offer},         {"ClaimButton", Role::Offer},    {"NoThanksButton", Role::GoOn},
      {"NextButton", Role::GoOn},            {"ContinueButton", Role::GoOn},  {"CloseButton", Role::GoOn},
      {"RestartButton", Role::GoOn},         {"ShopButton", Role::Ignore},    {"AdminButton", Role::Ignore},
      {"FireButton", Role::Ignore},          {"IceButton", Role::Ignore},     {"BonusButton", Role::Ignore},
      {"ShopSkinUnlockButton", Role::Ignore}, {"Panel", Role::Ignore},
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
  for (Autopilot::Skill s : {Autopilot::Skill::Expert, Autopilot::Skill::Casual, Autopilot::Skill::Novice,
                             Autopilot::Skill::Idle})
    EXPECT_EQ(Autopilot::ParseSkill(Autopilot::SkillName(s)), s) << Autopilot::SkillName(s);
  // An unknown name falls back to Expert.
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
  // On levels 3 and 1 the expected button is the opposite of the requested side, and on level 8
  // BonusButton takes the place of both.
  for (const Case& c : {Case{3, "fire", "IceButton", false}, Case{1, "ice", "FireButton", false},
                        Case{8, "ice", "BonusButton", true}}) {
    SCOPED_TRACE(c.level);
    AutoplayedGame game(c.level, c.side);
    // Stops once the expected taps are made, two with the boost and one without, or after 720
    // frames, which is 12 seconds of game time.
    for (int i = 0; i < 60 * 12 && game.pilot->Taps() < (c.boost ? 2 : 1); ++i) game.Frame();
    EXPECT_TRUE(game.Tapped(c.button));
    EXPECT_EQ(game.Tapped("StartWithBoostButton"), c.boost);
    // Two more frames let the last tap take effect before the state is read.
    game.Frame();
    game.Frame();
    ASSERT_NE(game.Match(), nullptr);
    EXPECT_NE(game.Match()->State(), GameController::MatchState::Menu);
  }
}

}  // namespace
}  // namespace emberfrost::app::testing
