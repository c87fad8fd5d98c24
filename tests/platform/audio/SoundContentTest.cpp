#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/audio/SoundBank.h"
#include "platform/content/Content.h"

namespace platform {
namespace {

// Loads and renders the bank on the first call and returns the same one afterwards, so the work is
// done once per process. Callers share it and get it as const.
const SoundBank& GameSounds() {
  static const SoundBank bank = [] {
    Content content(std::string(EMBERFROST_SOURCE_DIR) + "/content");
    return SoundBank::Load(content);
  }();
  return bank;
}

TEST(SoundContent, NamesEveryGroupTheGamePlays) {
  // Played by name in code (gold income, flying coins), named by the match controller's Sfx fields,
  // and used by feedback sets and content hooks.
  for (const char* name :
       {"trailunlock", "coin",    "helpothers", "bonustime",   "freeze",   "unfreeze", "candlelit",
        "collectcoin", "boost",   "attack",     "trailpickup", "icefield", "footstep", "candlecrackle",
        "grass",       "uiclick", "purchase",   "win",         "lose",     "tick"}) {
    EXPECT_TRUE(GameSounds().Has(name)) << name;
  }
}

// The silent recorder's bank is only measured: the same groups, volumes and durations, no samples.
TEST(SoundContent, AMeasuredBankMatchesTheRenderedOne) {
  Content content(std::string(EMBERFROST_SOURCE_DIR) + "/content");
  // LengthsOnly leaves the sample lists empty, but each buffer must still know how long the
  // rendered sound would be.
  const SoundBank measured = SoundBank::Load(content, "sounds.json", SoundBank::Samples::LengthsOnly);
  const SoundBank& rendered = GameSounds();
  // These size checks stop the test on failure, because the loops index the measured bank by the
  // rendered bank's counts.
  ASSERT_EQ(measured.Groups().size(), rendered.Groups().size());
  EXPECT_EQ(measured.SampleRate(), rendered.SampleRate());
  for (size_t g = 0; g < rendered.Groups().size(); ++g) {
    const SoundGroup& a = measured.Groups()[g];
    const SoundGroup& b = rendered.Groups()[g];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.volume, b.volume) << b.name;
    ASSERT_EQ(a.variants.size(), b.variants.size()) << b.name;
    for (size_t v = 0; v < b.variants.size(); ++v) {
      EXPECT_TRUE(a.variants[v].samples.empty()) << b.name;
      ASSERT_FALSE(b.variants[v].samples.empty()) << b.name;
      // The measured length must equal the real sample count exactly. A voice's end is worked out
      // from it, so a difference would make sounds end at other times in silent runs.
      EXPECT_EQ(a.variants[v].Length(), b.variants[v].samples.size()) << b.name << " variant " << v;
      EXPECT_EQ(a.variants[v].Duration(), b.variants[v].Duration()) << b.name << " variant " << v;
    }
  }
}

TEST(SoundContent, EverySoundIsShortAudibleAndUnclipped) {
  for (const SoundGroup& group : GameSounds().Groups()) {
    for (const SoundBuffer& buffer : group.variants) {
      EXPECT_GT(buffer.Duration(), 0.02) << group.name;
      EXPECT_LE(buffer.Duration(), 1.5) << group.name;
      int peak = 0;
      std::size_t clipped = 0;
      for (std::int16_t s : buffer.samples) {
        // Samples are widened to int first because the magnitude of -32768 does not fit in 16
        // bits.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        // A sample counts as clipped at full scale in either direction: 32767, -32767 or -32768.
        clipped += std::abs(static_cast<int>(s)) >= 32767 ? 1 : 0;
      }
      EXPECT_GT(peak, 3000) << group.name;
      EXPECT_EQ(clipped, 0u) << group.name;
      // No click at either end.
      EXPECT_LT(std::abs(static_cast<int>(buffer.samples.front())), 2000) << group.name;
      // The end has a tighter limit than the start, 500 against 2000, so a sound must have nearly
      // faded out by its last sample.
      EXPECT_LT(std::abs(static_cast<int>(buffer.samples.back())), 500) << group.name;
    }
  }
}

}  // namespace
}  // namespace platform
