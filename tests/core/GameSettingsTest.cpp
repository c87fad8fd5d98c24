#include "ProfileFixture.h"

#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

using namespace emberfrost;
using namespace emberfrost::testing;
using platform::testing::TempDir;

TEST(GameSettings, FirstRunHasBothSwitchesOnAndFullVolume) {
  TempDir dir;
  ProfileRun run(dir / "profile.sqlite");
  EXPECT_EQ(run.engine.GetService<GameSettings>(), run.settings);
  EXPECT_TRUE(run.settings->isSoundOn());
  EXPECT_TRUE(run.settings->isHapticOn());
  run.Frame();
  EXPECT_EQ(run.MasterVolume(), 0.0f);
}

TEST(GameSettings, SoundOffIsStoredSilencesAtOnceAndSurvivesARestart) {
  TempDir dir;
  {
    ProfileRun run(dir / "profile.sqlite");
    run.Frame();
    platform::LogCapture log;
    run.settings->EnableSound(false);
    EXPECT_TRUE(log.Contains("soundd False"));
    EXPECT_FALSE(run.settings->isSoundOn());
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(run.store->GetInt("Sound", -1), 0);
    EXPECT_EQ(run.MasterVolume(), -80.0f);
  }
  // The first run ended with the block above, so its engine and store are gone before the same
  // file is opened again.
  ProfileRun restart(dir / "profile.sqlite");
  EXPECT_FALSE(restart.settings->isSoundOn());
  EXPECT_EQ(restart.MasterVolume(), 0.0f) << "the mixer is set on the first frame";
  restart.Frame();
  EXPECT_EQ(restart.MasterVolume(), -80.0f);
  platform::LogCapture log;
  restart.settings->EnableSound(true);
  EXPECT_TRUE(log.Contains("soundd True"));
  EXPECT_EQ(restart.store->GetInt("Sound", -1), 1);
  EXPECT_EQ(restart.MasterVolume(), 0.0f);
}

TEST(GameSettings, StoredSwitchesOtherThan1ReadAsOff) {
  struct Case {
    std::optional<int> stored;
    bool on;
  };
  // Only an absent key or exactly 1 reads as on, so a stored 2 gives both switches off and a
  // volume of -80.
  const Case cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {2, false}, {-1, false}};
  for (const Case& c : cases) {
    TempDir dir;
    // Runs before the start-up scene is built, so GameSettings finds these values when it is
    // created.
    ProfileRun run(dir / "profile.sqlite", [&](platform::PrefsStore& s) {
      if (c.stored) {
        s.SetInt("Haptic", *c.stored);
        s.SetInt("Sound", *c.stored);
      }
    });
    const std::string name = c.stored ? std::to_string(*c.stored) : "absent";
    EXPECT_EQ(run.settings->isHapticOn(), c.on) << name;
    EXPECT_EQ(run.settings->isSoundOn(), c.on) << name;
    run.Frame();
    EXPECT_EQ(run.MasterVolume(), c.on ? 0.0f : -80.0f) << name;
  }
}

TEST(GameSettings, HapticSwitchOnlyStores) {
  TempDir dir;
  ProfileRun run(dir / "profile.sqlite");
  run.Frame();
  run.settings->EnableHaptic(false);
  EXPECT_FALSE(run.settings->isHapticOn());
  EXPECT_EQ(run.store->GetInt("Haptic", -1), 0);
  EXPECT_EQ(run.MasterVolume(), 0.0f);
  run.settings->EnableHaptic(true);
  EXPECT_EQ(run.store->GetInt("Haptic", -1), 1);
}
