// The window's "playing without saving" line: shown while the store cannot save, above every canvas,
// and kept across scene loads.
#include "app/SavingNotice.h"

#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(notice->line->GetText(), SavingNotice::kText);
  const platform::Canvas* canvas = notice->Object().GetComponent<platform::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_GT(canvas->sortingOrder, 100);
}

TEST(SavingNotice, NothingWithoutAStore) {
  platform::Engine engine;
  EXPECT_EQ(InstallSavingNotice(engine), nullptr);
}

}  // namespace
