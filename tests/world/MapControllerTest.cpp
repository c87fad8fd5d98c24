#include "support/TempDir.h"
#include "WorldFixture.h"

#include "characters/PlayerControllers.h"
#include "world/Candle.h"
#include "world/MapController.h"
#include "world/Pickups.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace emberfrost::testing {
namespace {

// Layout templates that only name their root, to see which one was chosen.
platform::ObjectTemplate Named(std::string name) {
  // The name is captured by copy, because the template is run long after this function's parameter
  // is gone.
  return [name](platform::GameObject& root) { root.SetName(name); };
}

// The catalogue a later engine loads is the content as it is then: an edited layout is read and checked
// anew, a broken one is reported, and the same files again give the same catalogue.
TEST(LevelCatalogue, ALaterLoadSeesEveryEditOfItsFiles) {
  // The edits below go to a copy, so the real content stays as it is for the other tests.
  TempDir copy("emberfrost-catalogue");
  std::filesystem::copy(ContentRoot(), copy.Path(), std::filesystem::copy_options::recursive);
  const std::filesystem::path meadow = copy.Path() / "levels" / "level_01_meadow.json";
  std::string text;
  {
    // The inner block closes the reading stream before the same file is rewritten.
    std::ifstream in(meadow);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next load reads it.
  auto write = [&](const std::string& t) { std::ofstream(meadow, std::ios::trunc) << t; };
  // Each call makes a new Content over the same directory, as a later engine would. Whatever
  // survives between calls is held by the loader itself.
  auto load = [&] {
    platform::Content content(copy.Path());
    return LoadLevelCatalogue(content);
  };
  EXPECT_EQ(load().regular.at(0).name, "Meadow");
  EXPECT_EQ(load().regular.at(0).name, "Meadow");
  std::string renamed = text;
  // 8 is the length of the word with its two quotes. Searching with the quotes matches the whole
  // JSON string, and a missing match would throw from replace instead of passing unnoticed.
  renamed.replace(renamed.find("\"Meadow\""), 8, "\"Marsh\"");
  write(renamed);
  EXPECT_EQ(load().regular.at(0).name, "Marsh");
  // An unfinished object, so reading must fail even though an earlier load of this path succeeded.
  write("{");
  try {
    load();
    ADD_FAILURE() << "a broken layout was not reported";
  } catch (const platform::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("level_01_meadow.json"), std::string::npos) << e.what();
  }
  std::filesystem::remove(meadow);
  // A layout file that has gone is an error as well, not a shorter catalogue.
  EXPECT_THROW(load(), platform::ContentError);
  // Restoring the text must also restore the result, so neither failed load may leave anything
  // behind.
  write(text);
  EXPECT_EQ(load().regular.at(0).name, "Meadow");
}

// The difficulty table: one row per loop, every field checked; a layout's candle focus is a share.
TEST(LevelCatalogue, TheLoopsTableAndTheCandleFocusAreReadAndChecked) {
  {
    platform::Content shipped(ContentRoot());
    const LevelCatalogue& c = LoadLevelCatalogue(shipped);
    EXPECT_GE(c.difficulty.loops.size(), 3u);
    ASSERT_EQ(c.difficulty.candleFocus.size(), c.regular.size());
    for (size_t i = 0; i < c.regular.size(); ++i) EXPECT_EQ(c.difficulty.candleFocus[i], c.regular[i].candleFocus);
  }
  TempDir copy("emberfrost-catalogue");
  std::filesystem::copy(ContentRoot(), copy.Path(), std::filesystem::copy_options::recursive);
  const std::filesystem::path levels = copy.Path() / "levels" / "levels.json";
  nlohmann::json original;
  std::ifstream(levels) >> original;
  struct Case {
    nlohmann::json loops;  // null: no "loops"
    std::string expected;  // part of the message; "" when it loads
  };
  const std::vector<Case> cases = {
      {nullptr, ""},
      {nlohmann::json::parse(R"([{"kingSpeed": 1.1}, {"playerChase": 20, "candleFocus": 0}])"), ""},
      {nlohmann::json::array(), "/loops: expected at least one loop"},
      {nlohmann::json::parse(R"([{}, {"kingSpeed": 0}])"), "/loops/1/kingSpeed"},
      {nlohmann::json::parse(R"([{"playerChase": 101}])"), "/loops/0/playerChase"},
      {nlohmann::json::parse(R"([{"iceCandleTime": "fast"}])"), "/loops/0/iceCandleTime"},
      {nlohmann::json::parse(R"([{"fireCandleTime": 9}])"), "/loops/0/fireCandleTime"},
      {nlohmann::json::parse(R"([{"kingSpeeed": 1}])"), "kingSpeeed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loops.dump());
    nlohmann::json edited = original;
    edited.erase("loops");
    if (!c.loops.is_null()) edited["loops"] = c.loops;
    std::ofstream(levels, std::ios::trunc) << edited.dump(1);
    platform::Content content(copy.Path());
    try {
      const LevelCatalogue catalogue = LoadLevelCatalogue(content);
      EXPECT_EQ(c.expected, "") << "loaded";
      EXPECT_EQ(catalogue.difficulty.loops.size(), c.loops.is_null() ? 0u : c.loops.size());
    } catch (const platform::ContentError& e) {
      ASSERT_NE(c.expected, "") << e.what();
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("levels.json"), std::string::npos) << e.what();
    }
  }
}

struct ChoiceRig : WorldFixture {
  ChoiceRig(int tutorials, int regular) {
    map = &engine.CreateObject("Map").AddComponent<MapController>();
    for (int i = 0; i < tutorials; ++i) map->tutorialPrefabs.push_back(Named("T" + std::to_string(i)));
    for (int i = 0; i < regular; ++i) map->levelPrefabs.push_back(Named("R" + std::to_string(i)));
  }
  // The rules with this rig's number of regular layouts.
  LevelRules RulesOf(int level) { return LevelRules::Make(level, data, static_cast<int>(map->levelPrefabs.size())); }
  std::string Chosen(int level) { return engine.Instantiate(map->GetLevelPrefab(RulesOf(level))).Name(); }
  MapController* map = nullptr;
};

TEST(MapController, LayoutChoiceTutorialsThenRegularRepeating) {
  ChoiceRig rig(3, 10);
  const std::vector<std::pair<int, std::string>> cases = {{1, "T0"}, {2, "T1"},  {3, "T2"},  {4, "R0"},
                                                          {5, "R1"}, {13, "R9"}, {14, "R0"}, {25, "R1"}};
  for (const auto& [level, expected] : cases) EXPECT_EQ(rig.Chosen(level), expected) << "level " << level;
  EXPECT_EQ(rig.map->GetLevelCount(), 11);
}

TEST(MapController, PositionOutsideTheListIsAContentError) {
  ChoiceRig rig(2, 0);
  EXPECT_THROW(rig.map->GetLevelPrefab(rig.RulesOf(3)), platform::ContentError);
  EXPECT_THROW(rig.map->GetLevelPrefab(rig.RulesOf(4)), platform::ContentError);
  EXPECT_NO_THROW(rig.map->GetLevelPrefab(rig.RulesOf(2)));
}

// The real content: the level built for `level`, before any side is chosen.
struct LevelRig : WorldFixture {
  explicit LevelRig(int level) : WorldFixture(level) {
    platform::GameObject& o = engine.CreateObject("GameController");
    map = &o.AddComponent<MapController>();
    map->SetCatalogue(SharedLevelCatalogue(engine));
    map->Initialize(data);
    map->onCandleLit.Subscribe([this](int lit, int total) { litReports.push_back({lit, total}); });
    map->CreateLevel(Rules(level));
    Frame();
  }
  MapController* map = nullptr;
  std::vector<std::pair<int, int>> litReports;
};

TEST(MapController, EveryLayoutLoadsAndEveryCandleIsReachableOnTheNavMesh) {
  WorldFixture f;
  const LevelCatalogue& catalogue = SharedLevelCatalogue(f.engine);
  EXPECT_EQ(catalogue.tutorials.size(), 3u);
  EXPECT_GE(catalogue.regular.size(), 10u);
  int bonus = 0;
  for (const LevelLayout& l : catalogue.regular) bonus += l.bonus ? 1 : 0;
  EXPECT_GE(bonus, 2);
  // Three tutorials plus the regular layouts: counting levels up to this number visits each layout
  // once, before the choice starts to repeat.
  const int levels = 3 + static_cast<int>(catalogue.regular.size());
  for (int level = 1; level <= levels; ++level) {
    LevelRig rig(level);
    ASSERT_TRUE(rig.nav->HasMesh()) << level;
    const glm::vec3 start = rig.map->possibleFirePlayer->GetPosition();
    for (Candle* c : rig.map->candles) {
      const auto path = rig.nav->FindPath(start, c->GetPosition());
      ASSERT_FALSE(path.empty()) << "level " << level;
      // A path that is not empty may still stop short of its goal, so its last point must also lie
      // within 1 m of the candle.
      EXPECT_LT(glm::length(path.back() - c->GetPosition()), 1.0f) << "level " << level;
    }
  }
}

TEST(MapController, CandleTimeIsSevenSecondsOnLevelThreeOnly) {
  for (const auto& [level, expected] : std::vector<std::pair<int, float>>{{3, 7.0f}, {2, 2.0f}, {4, 2.0f}}) {
    LevelRig rig(level);
    // A loop over an empty list would pass without checking anything, so the list is tested first.
    ASSERT_FALSE(rig.map->candles.empty());
    for (Candle* c : rig.map->candles) EXPECT_FLOAT_EQ(c->RequiredTimeToLit(), expected) << level;
  }
}

// The candles take the fire side's time of the level's loop when the level is built, and the ice side's
// when the player takes the king.
TEST(MapController, TheIceSideTakesItsLoopsCandleTimeWhenChosen) {
  LevelRig rig(24);
  const LevelRules rules = rig.Rules(24);
  ASSERT_NE(rules.candleLitTime, rules.iceCandleLitTime) << "the shipped third loop has a time for each side";
  ASSERT_FALSE(rig.map->candles.empty());
  for (Candle* c : rig.map->candles) EXPECT_FLOAT_EQ(c->RequiredTimeToLit(), rules.candleLitTime);
  rig.map->CreatePlayer(GameMode::ICE, static_cast<PlayerStick*>(nullptr), false);
  for (Candle* c : rig.map->candles) EXPECT_FLOAT_EQ(c->RequiredTimeToLit(), rules.iceCandleLitTime);
}

TEST(MapController, BonusLevelCandlesAreLitAndNeverCounted) {
  LevelRig rig(6);  // regular layout 2, a bonus level
  ASSERT_TRUE(rig.map->IsBonusLevel());
  EXPECT_GT(rig.map->GetTotalCandleCount(), 0);
  for (Candle* c : rig.map->candles) EXPECT_TRUE(c->IsLit());
  EXPECT_EQ(rig.map->lightedCandleCount, 0);
  EXPECT_TRUE(rig.litReports.empty());
}

TEST(MapController, CountHandlerIsTheCandlesFirstSubscriberAndReportsInOrder) {
  LevelRig rig(4);
  ASSERT_EQ(rig.map->GetTotalCandleCount(), 4);
  std::vector<std::string> order;
  Candle* first = rig.map->candles[0];
  // Records how many reports exist at the moment this subscriber runs. "character:1" therefore
  // means the map's own handler had already counted the candle; "character:0" would mean it ran
  // later.
  first->onLit.Subscribe([&] { order.push_back("character:" + std::to_string(rig.litReports.size())); });
  first->LightManually();
  rig.map->candles[1]->LightManually();
  // One entry only, because the subscription was made on the first candle and not on the second.
  EXPECT_EQ(order, (std::vector<std::string>{"character:1"}));  // the count came first
  EXPECT_EQ(rig.litReports, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}}));
}

TEST(MapController, TrailPickupsOnlyWhereLevelPlusTwoIsAMultipleOfFour) {
  // Regular layouts 0 and 2 hold pickups (levels 4, 14 and 6); tutorials hold none.
  for (const auto& [level, active] :
       std::vector<std::pair<int, bool>>{{4, false}, {6, true}, {14, true}, {16, false}}) {
    LevelRig rig(level);
    ASSERT_FALSE(rig.map->pickableTrails.empty()) << level;
    for (PickableTrailObject* p : rig.map->pickableTrails)
      EXPECT_EQ(p->Object().ActiveSelf(), active) << "level " << level;
  }
  // The rule itself, for every level, is LevelRules' (tests/core/LevelRulesTest.cpp).
}

TEST(MapController, FirstTrailCollectedMarksEveryPickup) {
  LevelRig rig(6);
  ASSERT_GE(rig.map->pickableTrails.size(), 2u);
  int collects = 0;
  // One counter is shared by all pickups, so it shows how many collect events the level sent in
  // total.
  for (PickableTrailObject* p : rig.map->pickableTrails) p->onCollect.Subscribe([&] { ++collects; });
  rig.map->pickableTrails[0]->AnimateCollect();
  // The first collect has already marked this pickup, so a second call must not raise another
  // event.
  rig.map->pickableTrails[1]->AnimateCollect();
  EXPECT_EQ(collects, 1);
  EXPECT_TRUE(rig.map->pickableTrails[1]->IsCollected());
}

TEST(MapController, CharactersStandOnTheirHiddenMarkers) {
  LevelRig rig(4);
  for (const char* tag : {"FireCharSpawner", "IceCharSpawner", "PlayerPlaceholder"})
    EXPECT_TRUE(rig.engine.FindObjectsWithTag(tag).empty()) << tag;  // inactive markers are not found
  // The checks below depend on the order of this list: the characters of the fire spawners in
  // layout order, then the player's possible character at the end.
  const auto fires = rig.engine.FindObjectsOfType<FireChar>();
  const LevelLayout& layout = SharedLevelCatalogue(rig.engine).regular[0];
  // The extra one is the character standing on the player marker.
  ASSERT_EQ(fires.size(), layout.fireSpawners.size() + 1);
  for (size_t i = 0; i < layout.fireSpawners.size(); ++i)
    EXPECT_LT(glm::length(fires[i]->GetPosition() - LevelLayout::World(layout.fireSpawners[i].position)), 0.3f);
  EXPECT_EQ(fires.back(), rig.map->possibleFirePlayer);
  ASSERT_NE(rig.map->possibleIcePlayer, nullptr);
  EXPECT_TRUE(rig.map->possibleIcePlayer->CompareTag("IceChar"));
}

// An AI that does nothing; its presence on an object is all the tests look at.
struct FakeAi : platform::Component {};

TEST(MapController, CreatePlayerRemovesTheAiAtOnceAndInstallsTheSidesController) {
  for (GameMode mode : {GameMode::FIRE, GameMode::ICE}) {
    WorldFixture f(4);
    auto& registry = CharacterAiRegistry::Of(f.engine);
    for (const char* name : CharacterAiRegistry::kKnownNames)
      registry.Register(name, [](platform::GameObject& o, const AiConfig&) -> platform::Component& {
        return o.AddComponent<FakeAi>();
      });
    auto& map = f.engine.CreateObject("GameController").AddComponent<MapController>();
    map.SetCatalogue(SharedLevelCatalogue(f.engine));
    map.Initialize(f.data);
    map.CreateLevel(f.Rules(4));
    f.Frame();
    ManualStick stick;
    IPlayerController* pc = map.CreatePlayer(mode, &stick, false);
    ASSERT_NE(pc, nullptr);
    platform::GameObject& player = pc->Object();
    EXPECT_EQ(player.GetComponent<FakeAi>(), nullptr);
    EXPECT_FALSE(stick.IsStickEnabled());
    EXPECT_TRUE(pc->isInitialized);
    if (mode == GameMode::FIRE) {
      EXPECT_EQ(&player, &map.possibleFirePlayer->Object());
      EXPECT_NE(player.GetComponent<FirePlayerController>(), nullptr);
      EXPECT_TRUE(map.possibleFirePlayer->IsOutlineEnabled());
      EXPECT_FLOAT_EQ(pc->dynamicSpeed, f.data.firePlayerSpeed);
    } else {
      EXPECT_EQ(&player, map.possibleIcePlayer);
      EXPECT_NE(player.GetComponent<IcePlayerController>(), nullptr);
      EXPECT_FALSE(player.GetComponent<Actor>()->IsOutlineEnabled());
      EXPECT_FLOAT_EQ(pc->dynamicSpeed, f.data.icePlayerSpeed);
    }
    EXPECT_TRUE(player.GetComponent<Actor>()->IsPlayer());
    // Every other character keeps its AI.
    size_t withAi = 0;
    for (Actor* a : f.engine.FindObjectsOfType<Actor>()) withAi += a->Object().GetComponent<FakeAi>() ? 1 : 0;
    EXPECT_EQ(withAi, f.engine.FindObjectsOfType<Actor>().size() - 1);
  }
}

// Two separate types, so the test can tell which of the king's AIs was taken away.
struct FakeKingAi : platform::Component {};
struct FakeTutorialKingAi : platform::Component {};

// A layout whose only king is a patrolling tutorial king: taking it over on the ice side removes the
// chasing king's AI only, so the tutorial one stays; a template king loses its chasing AI.
TEST(MapController, IceSideRemovesOnlyTheChasingKingsAi) {
  for (bool tutorialKing : {true, false}) {
    WorldFixture f(4);
    auto& registry = CharacterAiRegistry::Of(f.engine);
    registry.Register("SimpleFireCharAI", [](platform::GameObject& o, const AiConfig&) -> platform::Component& {
      return o.AddComponent<FakeAi>();
    });
    registry.Register("SimpleKingAI", [](platform::GameObject& o, const AiConfig&) -> platform::Component& {
      return o.AddComponent<FakeKingAi>();
    });
    registry.Register("TutorialKingAI", [](platform::GameObject& o, const AiConfig&) -> platform::Component& {
      return o.AddComponent<FakeTutorialKingAi>();
    });
    LevelCatalogue catalogue = SharedLevelCatalogue(f.engine);
    LevelLayout& layout = catalogue.regular.front();
    if (tutorialKing) {
      layout.iceSpawners.clear();
      layout.tutorialKing = LevelLayout::TutorialKing{{{0.0f, 6.0f}, ""}, {{0, 0, 6}, {4, 0, 6}}, 3.0f};
    }
    auto& map = f.engine.CreateObject("GameController").AddComponent<MapController>();
    map.SetCatalogue(catalogue);
    map.Initialize(f.data);
    map.CreateLevel(f.Rules(4));
    f.Frame();
    ASSERT_NE(map.possibleIcePlayer, nullptr);
    platform::GameObject& king = *map.possibleIcePlayer;
    ManualStick stick;
    ASSERT_NE(map.CreatePlayer(GameMode::ICE, &stick, false), nullptr);
    EXPECT_NE(king.GetComponent<IcePlayerController>(), nullptr);
    EXPECT_EQ(king.GetComponent<FakeKingAi>(), nullptr) << tutorialKing;
    EXPECT_EQ(king.GetComponent<FakeTutorialKingAi>() != nullptr, tutorialKing);
  }
}

// --- Layout checks ---------------------------------------------------------------------------------

std::string CheckError(const std::string& json, bool iceSide = true) {
  WorldFixture f;
  const emberfrost::testing::TempDir dir{"emberfrost-layout-check"};
  std::ofstream(dir / "layout.json") << json;
  platform::Content content(dir.Path());
  const platform::JsonCursor cursor = content.Load("layout.json");
  LayoutCheckRules rules;
  rules.iceSideChoosable = iceSide;
  // Sensor and eye height come from the king's template, so the sight checks use the values of the
  // king built in the game and follow any change to them.
  const CharacterTemplate king = f.KingTemplate();
  rules.sensor = king.sensor;
  rules.eyeHeight = king.eyeHeight;
  try {
    CheckLayout(cursor, ReadLevelLayout(cursor), rules);
  } catch (const platform::ContentError& e) {
    return e.what();
  }
  return "";
}

TEST(LevelLayoutCheck, RefusesBrokenLayoutsNamingTheFileAndEntry) {
  const std::string base = R"({"name": "T", "arena": {"width": 22, "depth": 22}, "player": [0, -8], )";
  struct Case {
    std::string body;
    std::string expected;  // part of the message; "" for a good layout
  };
  const std::vector<Case> cases = {
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4]]})", ""},
      {R"("iceSpawners": [[0, 5]], "candles": [[-6, -4]], "fireSpawners": [[0, 8]]})",
       "/fireSpawners/0: the fire spawner at [0, 8] starts in sight"},
      {R"("iceSpawners": [[0, 5]], "candles": [[-6, -4]], "fireSpawners": [[1, 5.5]]})", "starts in sight or touch"},
      {R"("iceSpawners": [[0, 5]], "candles": [[-6, -4]], "fireSpawners": [[0, 8]], "obstacles": [{"position": [0, 6.5], "size": [3, 2, 1]}]})",
       ""},
      {R"("iceSpawners": [[0, 5]], "candles": [[-6, -4]], "fireSpawners": [[0, 2]]})", ""},
      {R"("candles": [[4, 4]]})", "/iceSpawners: the ice side can be chosen"},
      {R"("iceSpawners": [[0, 5]], "candles": [[12, 0]]})", "/candles/0: the marker [12, 0] lies outside the arena"},
      {R"("iceSpawners": [[0, 5]], "candles": [[8, 8]], "obstacles": [{"position": [8, 5], "size": [6, 2, 1]}, {"position": [5, 8], "size": [1, 2, 6]}, {"position": [8.5, 10.5], "size": [6, 2, 1]}, {"position": [10.5, 8], "size": [1, 2, 6]}]})",
       "cannot be reached"},
      // A pen of four walls turned by 30 degrees around the candle; with one wall gone it is open.
      {R"("iceSpawners": [[0, 5]], "candles": [[5, 5]], "obstacles": [{"position": [7.165, 3.75], "size": [1, 2, 6], "rotation": 30}, {"position": [2.835, 6.25], "size": [1, 2, 6], "rotation": 30}, {"position": [6.25, 7.165], "size": [6, 2, 1], "rotation": 30}, {"position": [3.75, 2.835], "size": [6, 2, 1], "rotation": 30}]})",
       "/candles/0: the candle at [5, 5] cannot be reached"},
      {R"("iceSpawners": [[0, 5]], "candles": [[5, 5]], "obstacles": [{"position": [7.165, 3.75], "size": [1, 2, 6], "rotation": 30}, {"position": [2.835, 6.25], "size": [1, 2, 6], "rotation": 30}, {"position": [6.25, 7.165], "size": [6, 2, 1], "rotation": 30}]})",
       ""},
      // Candles: at least one, no more than the counter's steps, apart from each other and the player.
      {R"("iceSpawners": [[0, 5]]})", "/candles: a level needs at least one candle"},
      {R"("iceSpawners": [[0, 5]], "candles": []})", "/candles: a level needs at least one candle"},
      {R"("iceSpawners": [[0, 5]], "candles": [[-9,9],[-6,9],[-3,9],[0,9],[3,9],[6,9],[9,9],[-9,6],[-6,6],[-3,6],[3,6],[6,6]]})",
       ""},
      {R"("iceSpawners": [[0, 5]], "candles": [[-9,9],[-6,9],[-3,9],[0,9],[3,9],[6,9],[9,9],[-9,6],[-6,6],[-3,6],[3,6],[6,6],[9,6]]})",
       "/candles: a level may have at most 12 candles (the candle counter's steps), found 13"},
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4], [-4, 4], [4, 4]]})",
       "/candles/2: the candle at [4, 4] overlaps the candle at [4, 4] (/candles/0)"},
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4], [5.5, 5.5]]})", "/candles/1: the candle at [5.5, 5.5] overlaps"},
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4], [6.3, 4]]})", ""},
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4], [0, -7]]})",
       "/candles/1: the candle at [0, -7] stands on the player marker at [0, -8]"},
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4], [0, -6.4]]})",
       "/candles/1: the candle at [0, -6.4] stands on the player marker"},
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4], [0, -6.3]]})", ""},
      // A fire spawner within a candle's reach (1.1 m volume + 0.55 m character) would light it from the start.
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4], [-6, -4]], "fireSpawners": [[-8, -8], [-6, -5.4]]})",
       "/fireSpawners/1: layout \"T\": the fire spawner at [-6, -5.4] stands within reach of the candle at [-6, -4] "
       "(/candles/1)"},
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4]], "fireSpawners": [[5.2, 4]]})",
       "within reach of the candle at [4, 4]"},
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4]], "fireSpawners": [[5.7, 4]]})", ""},
      // The candle focus is a share of the decisions.
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4]], "candleFocus": 65})", ""},
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4]], "candleFocus": 120})", "/candleFocus"},
      {R"("iceSpawners": [[0, 5]], "candles": [[4, 4]], "candleFocus": -1})", "/candleFocus"},
  };
  for (const Case& c : cases) {
    const std::string error = CheckError(base + c.body);
    if (c.expected.empty()) {
      EXPECT_EQ(error, "") << c.body;
    } else {
      EXPECT_NE(error.find("layout.json"), std::string::npos) << error;
      EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
  }
  EXPECT_EQ(CheckError(base + R"("candles": [[4, 4]]})", false), "");  // fire-only tutorials need no king
}

TEST(LevelLayoutCheck, RefusesMoreEntriesOfAKindThanItsLimitBeforeReadingThem) {
  const std::string base = R"({"name": "T", "arena": {"width": 22, "depth": 22}, "player": [0, -8], )"
                           R"("iceSpawners": [[0, 5]], "candles": [[4, 4]], )";
  auto list = [](size_t n, const std::string& entry) {
    std::string out = "[";
    for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + entry;
    return out + "]";
  };
  for (const LayoutLimit& limit : kLayoutLimits) {
    SCOPED_TRACE(limit.key);
    // One past the limit: refused by the count alone (the entries are not even read).
    std::string body =
        std::string(limit.key) == "iceSpawners"
            ? R"({"name": "T", "arena": {"width": 22, "depth": 22}, "player": [0, -8], "candles": [[4, 4]], )"
            : base;
    const std::string error = CheckError(body + "\"" + limit.key + "\": " + list(limit.most + 1, "0") + "}");
    EXPECT_NE(error.find(std::string("/") + limit.key + ": a level may have at most " + std::to_string(limit.most) +
                         " " + limit.what + ", found " + std::to_string(limit.most + 1)),
              std::string::npos)
        << error;
  }
  // At the limit, on one spot: the coins and decorations of a level (before the fix 10,000 coins loaded).
  EXPECT_EQ(CheckError(base + R"("coins": )" + list(200, "[3, 3]") + R"(, "decoration": )" +
                       list(500, R"({"kind": "grass", "position": [1, 1]})") + "}"),
            "");
}

// The player's character, held towards the arena's centre, gets out on open ground within 2 s: on the
// fire side from the player marker, on the ice side (not on bonus levels) from the first ice spawner.
TEST(LevelLayoutCheck, RefusesAStartInsideAPen) {
  const std::string base = R"({"name": "T", "arena": {"width": 22, "depth": 22}, "candles": [[-8, -2]], )";
  // A keep round the king at [0, 7], open at the back, and the same keep with a gap in front.
  const std::string keep =
      R"({"position": [0, 5.5], "size": [12.6, 2, 0.6]}, {"position": [-6, 6.6], "size": [0.6, 2, 2.8]}, )"
      R"({"position": [6, 6.6], "size": [0.6, 2, 2.8]})";
  const std::string gate =
      R"({"position": [-4.4, 5.5], "size": [3.8, 2, 0.6]}, {"position": [4.4, 5.5], "size": [3.8, 2, 0.6]}, )"
      R"({"position": [-6, 6.6], "size": [0.6, 2, 2.8]}, {"position": [6, 6.6], "size": [0.6, 2, 2.8]})";
  struct Case {
    std::string body;
    std::string expected;  // part of the message; "" for a good layout
  };
  const std::vector<Case> cases = {
      {R"("player": [0, -8], "iceSpawners": [[0, 7]], "obstacles": [)" + keep + "]}",
       "/iceSpawners/0: the ice spawner of the player's king at [0, 7] starts penned in: walking towards the arena's "
       "centre it meets an obstacle"},
      {R"("player": [0, -8], "iceSpawners": [[0, 7]], "obstacles": [)" + gate + "]}", ""},
      {R"("bonus": true, "player": [0, -8], "iceSpawners": [[0, 7]], "obstacles": [)" + keep + "]}", ""},
      {R"("player": [0, -8], "iceSpawners": [[0, 8]], "obstacles": [{"position": [0, -6.5], "size": [6, 2, 0.6]}]})",
       "/player: the player marker at [0, -8] starts penned in"},
      // A long corridor towards the centre: never 1.5 m clear all round.
      {R"("player": [0, -8], "iceSpawners": [[0, 7]], "obstacles": [{"position": [-1.3, 3], "size": [0.6, 2, 14]}, )"
       R"({"position": [1.3, 3], "size": [0.6, 2, 14]}]})",
       "finds no open ground (1.5 m clear all round) within 2 s"},
  };
  for (const Case& c : cases) {
    const std::string error = CheckError(base + c.body);
    if (c.expected.empty()) {
      EXPECT_EQ(error, "") << c.body;
    } else {
      EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
  }
}

TEST(LevelLayoutCheck, RefusesAnObstacleWhoseTopIsLevelWithTheKingsEye) {
  // Taken from the template, so the heights tried below move along with the king's eye.
  const float eye = WorldFixture().KingTemplate().eyeHeight;
  // The obstacle stands at [6, 0], away from the king, the candle and the player marker, so its
  // height is the only thing that can be refused.
  auto layoutWith = [](float height) {
    return R"({"name": "T", "arena": {"width": 22, "depth": 22}, "player": [0, -8], "iceSpawners": [[0, 5]], )"
           R"("candles": [[-6, -4]], )"
           R"("obstacles": [{"position": [6, 0], "size": [1, )" +
           std::to_string(height) + R"(, 1]}]})";
  };
  // Level means within a margin: 5 cm above or below the eye is still refused, while 15 cm either
  // way is accepted below. A clearly lower or clearly higher obstacle is fine.
  for (float height : {eye, eye + 0.05f, eye - 0.05f}) {
    const std::string error = CheckError(layoutWith(height));
    EXPECT_NE(error.find("/obstacles/0/size: the obstacle's top at"), std::string::npos) << height << ": " << error;
    EXPECT_NE(error.find("is level with the king's eye"), std::string::npos) << error;
  }
  for (float height : {eye + 0.15f, eye - 0.15f}) EXPECT_EQ(CheckError(layoutWith(height)), "") << height;
}

TEST(MapController, APickedUpCoinTakesItsShadowWithIt) {
  LevelRig rig(8);  // a bonus level: coins about the arena
  const std::vector<Coin*> coins = rig.engine.FindObjectsOfType<Coin>();
  ASSERT_FALSE(coins.empty());
  Coin& coin = *coins.front();
  // The shadow must exist and be visible first, or its absence after the pickup would say nothing.
  ASSERT_NE(coin.shadow, nullptr);
  ASSERT_TRUE(coin.shadow->ActiveInHierarchy());
  // The character is placed right on the coin. The frames that follow give the physics time to
  // report the contact that collects it.
  rig.AddFireChar(coin.GetTransform().Position());
  rig.Frames(3);
  ASSERT_TRUE(coin.IsCollected());
  // The coin's child and its shadow are checked separately, because hiding one does not prove that
  // the other is hidden.
  EXPECT_FALSE(coin.child->ActiveInHierarchy());
  EXPECT_FALSE(coin.shadow->ActiveInHierarchy()) << "no blob left on the floor where the coin was";
}

}  // namespace
}  // namespace emberfrost::testing
