/*
 * Checks how LoadGameData turns a content folder's game_data.json into a GameData. Small records
 * written to a scratch folder show which values stand in for absent fields and which inputs raise
 * a ContentError, and one test loads the content folder of the source tree. In the written cases a
 * JSON string goes through ContentDir into a file and is read back by a platform::Content on that
 * folder, so the file has to exist before the load.
 */
#include "support/TempDir.h"
#include "core/GameData.h"
#include "platform/content/Content.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace emberfrost;

namespace {

// A content folder with one game_data.json.
struct ContentDir {
  // Must stay above root, whose initialiser calls scratch.Path(): members are initialised in the
  // order they are declared.
  emberfrost::testing::TempDir scratch{"emberfrost-gamedata"};
  std::filesystem::path root = scratch.Path();
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a Content reads it.
  explicit ContentDir(const std::string& json) { std::ofstream(root / "game_data.json") << json; }
};

}  // namespace

TEST(GameData, AbsentFieldsTakeTheDefaults) {
  ContentDir dir("{}");
  platform::Content content(dir.root);
  const GameData d = LoadGameData(content);
  EXPECT_EQ(d.firePlayerSpeed, 7.0f);
  EXPECT_EQ(d.icePlayerSpeed, 5.0f);
  EXPECT_EQ(d.fireAISpeed, 5.0f);
  EXPECT_EQ(d.iceKingSpeed, 5.0f);
  EXPECT_EQ(d.iceKingAngularSpeed, 400.0f);
  EXPECT_EQ(d.rewardedBoostMultiplier, 1.4f);
  EXPECT_EQ(d.rewardedBoostDuration, 10.0f);
  EXPECT_EQ(d.playerSpeedUpperLimit, 16.0f);
  EXPECT_EQ(d.gameTime, 30);
  EXPECT_EQ(d.bonusTime, 20);
  EXPECT_EQ(d.alertTime, 10);
  EXPECT_EQ(d.candleLitTime, 2.0f);
  EXPECT_EQ(d.helpBonusTime, 2);
  EXPECT_EQ(d.fireBoostSpeedMultiplier, 2.0f);
  EXPECT_EQ(d.fireBoostDuration, 1.5f);
}

TEST(GameData, PresentFieldsOverrideOnlyThemselves) {
  ContentDir dir(R"({"gameTime": 45, "candleLitTime": 3.5})");
  platform::Content content(dir.root);
  const GameData d = LoadGameData(content);
  EXPECT_EQ(d.gameTime, 45);
  EXPECT_EQ(d.candleLitTime, 3.5f);
  // bonusTime is not in the record, so it keeps its default of 20 although two other fields were
  // given.
  EXPECT_EQ(d.bonusTime, 20);
}

TEST(GameData, ShippedRecordIsValid) {
  platform::Content content(std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content");
  // A ContentError thrown here fails the test by itself, so the load is a check too.
  const GameData d = LoadGameData(content);
  EXPECT_GT(d.candleLitTime, 0.0f);
  EXPECT_GT(d.fireBoostDuration, 0.0f);
}

TEST(GameData, BadValuesAreContentErrorsAtTheirField) {
  struct Case {
    const char* json;
    const char* path;
    const char* reason;  // part of the reason
  };
  // 1e-50 is above zero as a double but too small for a float, where it becomes 0, so it is
  // expected to fail the same rule as a plain 0. A gameTime of 2.5 is refused, not rounded.
  const Case cases[] = {
      {R"({"candleLitTime": 0})", "/candleLitTime", "> 0"},
      {R"({"fireBoostDuration": -1.5})", "/fireBoostDuration", "> 0"},
      {R"({"firePlayerSpeed": 0})", "/firePlayerSpeed", "> 0"},
      {R"({"icePlayerSpeed": -5})", "/icePlayerSpeed", "> 0"},
      {R"({"fireAISpeed": 0})", "/fireAISpeed", "> 0"},
      {R"({"iceKingSpeed": 0})", "/iceKingSpeed", "> 0"},
      {R"({"iceKingAngularSpeed": 0})", "/iceKingAngularSpeed", "> 0"},
      {R"({"rewardedBoostMultiplier": 0})", "/rewardedBoostMultiplier", "> 0"},
      {R"({"rewardedBoostDuration": 0})", "/rewardedBoostDuration", "> 0"},
      {R"({"playerSpeedUpperLimit": -1})", "/playerSpeedUpperLimit", "> 0"},
      {R"({"fireBoostSpeedMultiplier": 0})", "/fireBoostSpeedMultiplier", "> 0"},
      {R"({"gameTime": 0})", "/gameTime", "[1, 86400]"},
      {R"({"bonusTime": -20})", "/bonusTime", "[1, 86400]"},
      {R"({"alertTime": 0})", "/alertTime", "[1, 86400]"},
      {R"({"helpBonusTime": 0})", "/helpBonusTime", "[1, 86400]"},
      {R"({"gameTime": 100000})", "/gameTime", "[1, 86400]"},
      {R"({"gameTime": 2.5})", "/gameTime", "integer"},
      {R"({"candleLitTime": "2"})", "/candleLitTime", "number"},
      {R"({"candleLitTime": 1e-50})", "/candleLitTime", "> 0"},
      {R"({"candelLitTime": 2})", "/candelLitTime", "unknown field"},
      {R"([1, 2])", "/", "object"},
  };
  for (const Case& c : cases) {
    ContentDir dir(c.json);
    platform::Content content(dir.root);
    try {
      LoadGameData(content);
      // Reached only when nothing was thrown; without it an accepted bad value would pass
      // unnoticed.
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const platform::ContentError& e) {
      EXPECT_NE(e.File().find("game_data.json"), std::string::npos) << c.json;
      EXPECT_EQ(e.Path(), c.path) << c.json;
      EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << c.json << ": " << e.what();
    }
  }
}
