// The window's "playing without saving" line: shown while the store cannot save, above every canvas,
// and kept across scene loads.
#include "app/EngineSetup.h"
#include "app/SavingNotice.h"

#include "platform/prefs/PrefsStore.h"
#include "platform/text/StringTable.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "ui/ScreensFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using emberfrost::app::InstallSavingNotice;
using emberfrost::app::SavingNotice;

TEST(SavingNotice, IsShownOnlyWhileTheProfileIsNotSaved) {
  platform::testing::TempDir dir;
  platform::Engine saved;
  platform::PrefsStore::OpenReport report;
  saved.AddService(platform::PrefsStore::Open(dir / platform::PrefsStore::kFileName, report));
  SavingNotice* quiet = InstallSavingNotice(saved);
  ASSERT_NE(quiet, nullptr);
  saved.Frame(1.0 / 60.0);
  EXPECT_FALSE(quiet->line->Object().ActiveInHierarchy());

  platform::Engine unsaved;
  unsaved.AddService(platform::PrefsStore::InMemory());
  SavingNotice* notice = InstallSavingNotice(unsaved);
  ASSERT_NE(notice, nullptr);
  unsaved.RegisterScene("Game", [](platform::Engine& e) { e.CreateObject("Level"); });
  unsaved.LoadSceneNow("Game");
  unsaved.Frame(1.0 / 60.0);
  EXPECT_TRUE(notice->line->Object().ActiveInHierarchy());
  EXPECT_EQ(notice->line->GetText(), "Playing without saving: progress is lost when the game closes");
  const platform::Canvas* canvas = notice->Object().GetComponent<platform::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_GT(canvas->sortingOrder, 100);
}

// Another program holds the profile's lock: the player is told while changes wait, the engine tries
// them again about once a second, and the line goes once they are written.
TEST(SavingNotice, IsShownWhileChangesWaitForALockedProfileUntilTheRetryWritesThem) {
  platform::testing::TempDir dir;
  platform::Engine engine;
  emberfrost::app::Options options;
  options.dataDir = dir.Path().string();
  emberfrost::app::OpenProfileStore(engine, options);
  auto* store = engine.GetService<platform::PrefsStore>();
  ASSERT_NE(store, nullptr);
  SavingNotice* notice = InstallSavingNotice(engine);
  ASSERT_NE(notice, nullptr);
  const std::filesystem::path file = dir / platform::PrefsStore::kFileName;

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetInt("Coin", 30);
  engine.Frame(1.0 / 60.0);
  EXPECT_TRUE(notice->line->Object().ActiveInHierarchy());
  EXPECT_EQ(notice->line->GetText(), platform::Tr(engine, SavingNotice::kPendingText));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  for (int i = 0; i < 90 && store->HasPendingWrites(); ++i) engine.Frame(1.0 / 60.0);
  EXPECT_FALSE(store->HasPendingWrites()) << "no write came, the engine retried on its own";
  engine.Frame(1.0 / 60.0);
  EXPECT_FALSE(notice->line->Object().ActiveInHierarchy());
  platform::PrefsStore::OpenReport report;
  EXPECT_EQ(platform::PrefsStore::Open(file, report)->GetInt("Coin", 0), 30);
}

// Callers must be ready for a null result when the engine has no PrefsStore.
TEST(SavingNotice, NothingWithoutAStore) {
  platform::Engine engine;
  EXPECT_EQ(InstallSavingNotice(engine), nullptr);
}

}  // namespace

namespace {

using emberfrost::testing::ScreensTest;

// Rectangles overlap when their ranges cross on both axes. The comparisons are strict, so touching
// edges do not count: with one ending at x = 10 and the other starting there, 10 < 10 is false.
bool Overlap(const platform::UiRect& a, const platform::UiRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The game's screens and the notice in one window (the screens' store is in memory: not saved).
class SavingNoticeOverScreensTest : public ScreensTest {};

TEST_F(SavingNoticeOverScreensTest, TheLineCoversNeitherTheHudNorTheMenusButtons) {
  SavingNotice* notice = InstallSavingNotice(engine);
  ASSERT_NE(notice, nullptr);
  SetUpLevel(5);
  Frames(2);
  ASSERT_TRUE(notice->line->Object().ActiveInHierarchy());
  const platform::UiRect line = notice->band->GetComponent<platform::RectTransform>()->CanvasRect();
  EXPECT_GE(line.min.x, 0.0f);
  EXPECT_LE(line.max.x, 1080.0f);
  for (const char* name : {"LevelPlate", "GoldPlate", "UITimer", "CandleCounter", "CandleCounterTutorial", "ShopButton",
                           "StartWithBoostButton", "SoundToggleGroup", "HapticToggleGroup"}) {
    platform::GameObject* widget = engine.FindByName(name);
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_FALSE(Overlap(line, widget->GetComponent<platform::RectTransform>()->CanvasRect())) << name;
  }
  // The menu's title: the line stays above the top of its letters' line.
  platform::GameObject* title = engine.FindByName("Title");
  ASSERT_NE(title, nullptr);
  const auto* titleText = title->GetComponent<platform::Text>();
  const float titleLineTop =
      title->GetComponent<platform::RectTransform>()->CanvasRect().Centre().y + titleText->fontSize * 0.5f;
  EXPECT_GE(line.min.y, titleLineTop);
}

}  // namespace
