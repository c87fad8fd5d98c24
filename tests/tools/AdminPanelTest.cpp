// The developer panel: its level list and fields, the write-back and level start on save, and the refused
// saves; with the number formatting of the device's culture.
#include "core/ApplicationManager.h"
#include "core/GameData.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "tools/AdminPanel.h"
#include "core/NumberFormat.h"
#include "tools/ToolScreens.h"
#include "world/MapController.h"

#include <gtest/gtest.h>

#include <limits>

namespace emberfrost::testing {
namespace {

// A fresh engine, store, profile, map and panel for each test. The panel works directly on `data`:
// a test sets values there before Open() and reads them back after OnClickSave(). The profile and
// `gameLoads` show what a save did beyond the fields.
class AdminPanelTest : public ::testing::Test {
 protected:
  platform::Engine engine;
  platform::PrefsStore* store = nullptr;
  ApplicationManager* profile = nullptr;
  MapController* map = nullptr;
  GameData data;
  AdminPanel* panel = nullptr;
  int gameLoads = 0;

  void SetUp() override {
    store = &engine.AddService(platform::PrefsStore::InMemory());
    // Stored before the profile exists, so the profile comes up on level 6. Tests choose other
    // levels, which keeps a changed level apart from an untouched one.
    store->SetInt("Level", 6);
    // Registered before the first Frame(), because the profile already loads "Game" there.
    engine.RegisterScene("Game", [this](platform::Engine&) { ++gameLoads; });
    profile = &engine.CreateObject("Application").AddComponent<ApplicationManager>();
    Frame();  // the profile's first load of "Game"
    // Drops the profile's own load from the count; what remains comes from saving.
    gameLoads = 0;
    map = &engine.CreateObject("Map").AddComponent<MapController>();
    map->levelPrefabs.assign(10, [](platform::GameObject&) {});  // 10 regular layouts: 11 levels
    platform::GameObject& canvas = engine.CreateObject("Screens");
    canvas.AddComponent<platform::Canvas>();
    panel = &BuildAdminPanel(engine, canvas.GetTransform(), data, map);
  }
  // Set `data` and the culture before calling this: the fields get their texts during the frame it
  // runs, not when the panel is built.
  void Open() {
    panel->Object().SetActive(true);
    Frame();  // its first frame fills it
  }
  void Frame() { engine.Frame(1.0 / 60.0); }
  // Takes a pointer to member so that a table of cases can name a field without having a panel at
  // hand. It dereferences the panel, so it works after SetUp().
  platform::InputField& Field(platform::InputField* AdminPanel::*field) { return *(panel->*field); }
};

// Float fields show one decimal and whole-number fields none: 1.46 appears as "1.5" and 45 as
// "45".
TEST_F(AdminPanelTest, ListsEveryLevelAndShowsTheTuningValues) {
  data.firePlayerSpeed = 7.0f;
  data.iceKingSpeed = 1.46f;
  data.iceKingAngularSpeed = 400.0f;
  data.gameTime = 45;
  data.helpBonusTime = 3;
  Open();
  const std::vector<std::string>& options = panel->levelDropdown->Options();
  ASSERT_EQ(options.size(), 11u);
  EXPECT_EQ(options.front(), "level 1");
  // An option's index is its level minus one, so index 6 is level 7.
  EXPECT_EQ(options[6], "level 7");
  EXPECT_EQ(options.back(), "level 11");
  EXPECT_EQ(panel->levelDropdown->Value(), 0);  // as content left it, not the current level (6)

  panel->culture = NumberCulture::Invariant();
  EXPECT_EQ(Field(&AdminPanel::firePlayerSpeed).GetText(), "7.0");
  EXPECT_EQ(Field(&AdminPanel::iceAISpeed).GetText(), "1.5");
  EXPECT_EQ(Field(&AdminPanel::iceAIAngularSpeed).GetText(), "400.0");
  // The test leaves this value and the next two alone, so their texts come from what a fresh
  // GameData holds.
  EXPECT_EQ(Field(&AdminPanel::fireBoostMultiplier).GetText(), "2.0");
  EXPECT_EQ(Field(&AdminPanel::fireBoostDuration).GetText(), "1.5");
  EXPECT_EQ(Field(&AdminPanel::candleLitTime).GetText(), "2.0");
  EXPECT_EQ(Field(&AdminPanel::gameDuration).GetText(), "45");
  EXPECT_EQ(Field(&AdminPanel::helpOthersBonus).GetText(), "3");
}

// A save reads the texts back rather than keeping the old floats: 1.46 is shown as "1.5" and comes
// back as 1.5, and 4.04 comes back as 4.0. Opening and saving without an edit can therefore change
// the data.
TEST_F(AdminPanelTest, SavingUnchangedWritesTheShownRoundingBackAndStartsTheChosenLevel) {
  data.iceKingSpeed = 1.46f;
  data.fireAISpeed = 4.04f;
  Open();
  panel->levelDropdown->SetValue(0);
  panel->OnClickSave();
  EXPECT_TRUE(panel->SaveProblem().empty());
  EXPECT_EQ(data.iceKingSpeed, 1.5f);
  EXPECT_EQ(data.fireAISpeed, 4.0f);
  EXPECT_EQ(data.firePlayerSpeed, 7.0f);
  EXPECT_EQ(profile->level(), 1);
  // The load requested by the save takes place in the next frame, so the count is read after it.
  Frame();
  EXPECT_EQ(gameLoads, 1);
  EXPECT_EQ(store->GetInt("Level", 0), 6);  // not stored
}

// Covers the looser spellings a field accepts: blanks around a number and a leading plus sign.
TEST_F(AdminPanelTest, EditedValuesAreWrittenAndTheLastLevelCanBeChosen) {
  Open();
  Field(&AdminPanel::firePlayerSpeed).SetText("9.5");
  Field(&AdminPanel::candleLitTime).SetText(" 3.25 ");
  Field(&AdminPanel::gameDuration).SetText("60");
  Field(&AdminPanel::helpOthersBonus).SetText("+4");
  // Index 10 is the last of the 11 options and gives level 11.
  panel->levelDropdown->SetValue(10);
  panel->OnClickSave();
  EXPECT_EQ(data.firePlayerSpeed, 9.5f);
  EXPECT_EQ(data.candleLitTime, 3.25f);
  EXPECT_EQ(data.gameTime, 60);
  EXPECT_EQ(data.helpBonusTime, 4);
  EXPECT_EQ(profile->level(), 11);
}

TEST_F(AdminPanelTest, ABadFieldRefusesTheWholeSaveAndSaysWhichOne) {
  const struct {
    platform::InputField* AdminPanel::*field;
    const char* text;
    const char* label;
  } cases[] = {
      {&AdminPanel::fireAISpeed, "fast", "Fire AI speed"},
      {&AdminPanel::icePlayerSpeed, "", "Ice player speed"},
      {&AdminPanel::candleLitTime, "0", "Candle lit time"},
      {&AdminPanel::fireBoostDuration, "-1.5", "Fire boost duration"},
      {&AdminPanel::fireBoostMultiplier, "0.0", "Fire boost multiplier"},
      {&AdminPanel::iceAIAngularSpeed, "1e60", "Ice AI angular speed"},
      {&AdminPanel::firePlayerSpeed, "7.0.1", "Fire player speed"},
      {&AdminPanel::gameDuration, "30.5", "Game duration"},
      {&AdminPanel::gameDuration, "0", "Game duration"},
      {&AdminPanel::helpOthersBonus, "99999999999", "Help others bonus"},
      {&AdminPanel::helpOthersBonus, "-2", "Help others bonus"},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Open();
    const GameData before = data;
    // An edit before the bad one must not be written either.
    Field(&AdminPanel::firePlayerSpeed).SetText("12.0");
    Field(c.field).SetText(c.text);
    platform::LogCapture log;
    panel->OnClickSave();
    EXPECT_NE(panel->SaveProblem().find(c.label), std::string::npos) << panel->SaveProblem();
    EXPECT_NE(panel->messageText->GetText().find(c.label), std::string::npos);
    EXPECT_TRUE(log.Contains(c.label));
    EXPECT_EQ(data.firePlayerSpeed, before.firePlayerSpeed);
    EXPECT_EQ(data.fireAISpeed, before.fireAISpeed);
    EXPECT_EQ(data.candleLitTime, before.candleLitTime);
    EXPECT_EQ(data.gameTime, before.gameTime);
    EXPECT_EQ(data.helpBonusTime, before.helpBonusTime);
    EXPECT_EQ(profile->level(), 6);
    Frame();
    EXPECT_EQ(gameLoads, 0);
    EXPECT_TRUE(panel->Object().ActiveSelf());
    Field(&AdminPanel::firePlayerSpeed).SetText("7.0");
    Field(c.field).SetText(c.field == &AdminPanel::gameDuration      ? "30"
                           : c.field == &AdminPanel::helpOthersBonus ? "2"
                                                                     : "5.0");
  }
  panel->OnClickSave();  // put right: it goes through and clears the message
  EXPECT_TRUE(panel->SaveProblem().empty());
  EXPECT_EQ(panel->messageText->GetText(), "");
}

// The separator works both ways: 1.46 is shown as "1,5", and that text is read back as 1.5 on
// save.
TEST_F(AdminPanelTest, ACultureWithADecimalCommaShowsAndReadsCommas) {
  panel->culture.decimalSeparator = ',';
  data.fireBoostDuration = 1.46f;
  Open();
  EXPECT_EQ(Field(&AdminPanel::firePlayerSpeed).GetText(), "7,0");
  EXPECT_EQ(Field(&AdminPanel::fireBoostDuration).GetText(), "1,5");
  Field(&AdminPanel::fireAISpeed).SetText("3,75");
  panel->OnClickSave();
  EXPECT_EQ(data.fireAISpeed, 3.75f);
  EXPECT_EQ(data.fireBoostDuration, 1.5f);
  Field(&AdminPanel::fireAISpeed).SetText("3.75");  // the other culture's separator is not a number here
  panel->OnClickSave();
  EXPECT_NE(panel->SaveProblem().find("Fire AI speed"), std::string::npos);
}

TEST(NumberFormat, FixedPatternsRoundHalfAwayFromZeroAsTheFloatWasWritten) {
  const NumberCulture invariant;
  const struct {
    float value;
    int decimals;
    const char* text;
  } cases[] = {{7.0f, 1, "7.0"},  {1.46f, 1, "1.5"},    {1.44f, 1, "1.4"},  {0.15f, 1, "0.2"},
               {0.25f, 1, "0.3"}, {400.0f, 1, "400.0"}, {-0.04f, 1, "0.0"}, {-1.25f, 1, "-1.3"},
               {2.5f, 0, "3"},    {29.4f, 0, "29"},     {0.0f, 1, "0.0"}};
  for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals, invariant), c.text) << c.value;
}

// A text is taken whole or not at all: blanks around the number are fine, but anything left over
// after it makes the result empty instead of a partial number.
TEST(NumberFormat, ParsingTakesNumbersOfTheCultureAndNothingElse) {
  NumberCulture comma;
  comma.decimalSeparator = ',';
  EXPECT_EQ(ParseFloat("1.5", NumberCulture::Invariant()), 1.5f);
  EXPECT_EQ(ParseFloat("1,5", comma), 1.5f);
  EXPECT_EQ(ParseFloat("  -2.25\t", NumberCulture::Invariant()), -2.25f);
  EXPECT_EQ(ParseFloat(".5", NumberCulture::Invariant()), 0.5f);
  EXPECT_EQ(ParseFloat("5.", NumberCulture::Invariant()), 5.0f);
  EXPECT_EQ(ParseFloat("1e2", NumberCulture::Invariant()), 100.0f);
  // "1e39" is well formed but beyond the largest float, about 3.4e38. "nan" and "inf" are refused
  // although the C library's own parsers take them.
  for (const char* bad : {"", " ", "abc", "1.5x", "1..5", "--1", "1e", "nan", "inf", "1e39", "1,5", "."})
    EXPECT_FALSE(ParseFloat(bad, NumberCulture::Invariant()).has_value()) << bad;
  EXPECT_EQ(ParseInt(" 42 "), 42);
  EXPECT_EQ(ParseInt("-7"), -7);
  // The largest int still parses; 2147483648, one more, is refused below rather than wrapped or
  // clamped.
  EXPECT_EQ(ParseInt("2147483647"), std::numeric_limits<int>::max());
  for (const char* bad : {"", "+", "4.0", "2147483648", "12a", "1 2"}) EXPECT_FALSE(ParseInt(bad).has_value()) << bad;
}

}  // namespace
}  // namespace emberfrost::testing
