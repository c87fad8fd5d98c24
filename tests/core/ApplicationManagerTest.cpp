#include "ProfileFixture.h"

#include "core/GameData.h"
#include "core/LevelRules.h"
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

#include <limits>

using namespace emberfrost;
using namespace emberfrost::testing;
using platform::testing::TempDir;

namespace {
// The same path for each run in a directory, which is what lets a later run find the values of an
// earlier one.
std::filesystem::path ProfileFile(const TempDir& dir) { return dir / "profile.sqlite"; }
}  // namespace

TEST(ApplicationManager, StartUpKeepsItsObjectPublishesItselfCapsTheFrameRateAndLoadsGame) {
  TempDir dir;
  ProfileRun run(ProfileFile(dir));
  EXPECT_EQ(run.engine.GetService<ApplicationManager>(), run.profile);
  EXPECT_TRUE(run.profile->Object().IsKept());
  EXPECT_EQ(run.engine.GetTime().targetFrameRate, 60);
  EXPECT_EQ(run.gameLoads, 0) << "the load happens at the end of the first frame";
  run.Frame();
  EXPECT_EQ(run.engine.ActiveScene(), "Game");
  EXPECT_EQ(run.gameLoads, 1);
  EXPECT_FALSE(run.profile->IsDestroyed()) << "the profile survives the load";
  EXPECT_EQ(run.engine.GetService<ApplicationManager>(), run.profile);
}

// Each engine finds its own profile and settings (the sim and the tests run many engines in one process),
// and a destroyed profile is no longer found.
TEST(ApplicationManager, EachEngineFindsItsOwnProfileUntilItIsDestroyed) {
  TempDir a, b;
  ProfileRun first(ProfileFile(a), [](platform::PrefsStore& s) { s.SetInt("Level", 4); });
  ProfileRun second(ProfileFile(b), [](platform::PrefsStore& s) { s.SetInt("Level", 9); });
  EXPECT_EQ(first.engine.GetService<ApplicationManager>()->level(), 4);
  EXPECT_EQ(second.engine.GetService<ApplicationManager>()->level(), 9);
  EXPECT_EQ(second.engine.GetService<GameSettings>(), second.settings);
  first.engine.Destroy(first.profile->Object());
  first.Frame();
  EXPECT_EQ(first.engine.GetService<ApplicationManager>(), nullptr);
  EXPECT_EQ(first.engine.GetService<GameSettings>(), nullptr);
  EXPECT_EQ(second.engine.GetService<ApplicationManager>(), second.profile);
}

TEST(ApplicationManager, FirstRunStartsAtTutorialLevel1WithNoGold) {
  TempDir dir;
  ProfileRun run(ProfileFile(dir));
  EXPECT_EQ(run.profile->level(), 1);
  EXPECT_EQ(run.profile->gold(), 0);
  EXPECT_TRUE(LevelRules::Make(run.profile->level(), GameData{}, 10).isTutorial);
  EXPECT_FALSE(run.store->HasKey("Level")) << "reading writes nothing";
  EXPECT_FALSE(run.store->HasKey("Coin"));
}

TEST(ApplicationManager, PurchaseGoldAtTheBalanceAndOneAbove) {
  struct Case {
    int price;
    bool bought;
    int stored;  // "Coin" afterwards
  };
  // With 25 gold a price of 25 leaves 0, 26 is refused and leaves 25, and 10 leaves 15.
  for (const Case c : {Case{25, true, 0}, Case{26, false, 25}, Case{10, true, 15}}) {
    TempDir dir;
    {
      // The inner scope ends this run before the next one opens the file.
      ProfileRun run(ProfileFile(dir));
      run.profile->SetGold(25);
      EXPECT_EQ(run.profile->PurchaseGold(c.price), c.bought) << c.price;
      EXPECT_EQ(run.profile->gold(), c.stored) << c.price;
    }
    ProfileRun restart(ProfileFile(dir));
    // The default -1 tells a missing key from a stored 0.
    EXPECT_EQ(restart.store->GetInt("Coin", -1), c.stored) << c.price;
    EXPECT_EQ(restart.profile->gold(), c.stored) << c.price;
  }
}

TEST(ApplicationManager, PlayLevelIsNotStoredButCompletingItIs) {
  TempDir dir;
  {
    ProfileRun run(ProfileFile(dir), [](platform::PrefsStore& s) { s.SetInt("Level", 4); });
    run.Frame();
    run.profile->PlayLevel(9);
    run.Frame();
    EXPECT_EQ(run.profile->level(), 9);
    // One load from start-up and one from PlayLevel.
    EXPECT_EQ(run.gameLoads, 2) << "PlayLevel loads Game";
  }
  {
    ProfileRun restart(ProfileFile(dir));
    EXPECT_EQ(restart.profile->level(), 4) << "back at the stored level";
    restart.profile->PlayLevel(9);
    // Completion counts from the level being played, not the stored one: 9 becomes 10, where the
    // stored 4 would have given 5.
    restart.profile->LevelCompleted();
  }
  ProfileRun again(ProfileFile(dir));
  EXPECT_EQ(again.profile->level(), 10);
}

TEST(ApplicationManager, LevelCompletedTwiceStoresPlusTwoAndLoadsNothing) {
  TempDir dir;
  ProfileRun run(ProfileFile(dir), [](platform::PrefsStore& s) { s.SetInt("Level", 6); });
  run.Frame();
  // Counts loads of any scene, so a load of something other than Game would be noticed too.
  const uint64_t loads = run.engine.SceneLoadCount();
  run.profile->LevelCompleted();
  run.profile->LevelCompleted();
  EXPECT_EQ(run.store->GetInt("Level", -1), 8);
  run.Frame();
  EXPECT_EQ(run.engine.SceneLoadCount(), loads);
}

TEST(ApplicationManager, RetryAndNextLevelAreFreshLoadsOfGame) {
  TempDir dir;
  ProfileRun run(ProfileFile(dir), [](platform::PrefsStore& s) { s.SetInt("Level", 6); });
  run.Frame();
  run.profile->LevelFailed();
  run.Frame();
  EXPECT_EQ(run.gameLoads, 2);
  EXPECT_EQ(run.profile->level(), 6);
  run.profile->LevelCompleted();
  run.profile->PlayNextLevel();
  run.Frame();
  EXPECT_EQ(run.gameLoads, 3);
  // LevelCompleted has already raised 6 to 7; PlayNextLevel only loads, or the level would be 8.
  EXPECT_EQ(run.profile->level(), 7);
}

TEST(ApplicationManager, StoredLevelBelowOneIsPlayedAsLevel1AndOtherValuesAreKept) {
  // The first value below 1, an ordinary negative one and the smallest an int32 can hold.
  for (int stored : {0, -7, std::numeric_limits<int32_t>::min()}) {
    TempDir dir;
    // Opened before the run, because the warnings come while the profile starts.
    platform::LogCapture log;
    ProfileRun run(ProfileFile(dir), [&](platform::PrefsStore& s) {
      s.SetInt("Level", stored);
      s.SetInt("Coin", -40);
    });
    EXPECT_EQ(run.profile->level(), 1) << stored;
    // One warning for the level and one for the gold.
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Warn), 2) << stored;
    EXPECT_TRUE(log.Contains("\"Level\" is " + std::to_string(stored))) << stored;
    EXPECT_EQ(run.store->GetInt("Level", 99), stored) << "the store is left as it was";
    EXPECT_EQ(run.profile->gold(), -40) << "gold is kept as stored";
    EXPECT_TRUE(log.Contains("\"Coin\" is -40, below 0")) << "and said, as a level below 1 is";
  }
}

TEST(ApplicationManager, LevelCompletedAtTheLargestLevelStaysThere) {
  TempDir dir;
  const int32_t top = std::numeric_limits<int32_t>::max();
  // One below the largest value: the first completion reaches it, and adding 1 again would
  // overflow, so the second must leave it unchanged.
  ProfileRun run(ProfileFile(dir), [&](platform::PrefsStore& s) { s.SetInt("Level", top - 1); });
  run.profile->LevelCompleted();
  EXPECT_EQ(run.profile->level(), top);
  run.profile->LevelCompleted();
  EXPECT_EQ(run.profile->level(), top);
  EXPECT_EQ(run.store->GetInt("Level", -1), top);
}
