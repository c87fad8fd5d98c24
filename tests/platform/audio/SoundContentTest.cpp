#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/audio/SoundBank.h"
#include "platform/content/Content.h"

namespace platform {
namespace {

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
  for (const char* name : {"trailunlock", "coin", "helpothers", "bonustime", "freeze", "unfreeze", "candlelit",
                           "collectcoin", "boost", "attack", "trailpickup", "icefield", "footstep", "candlecrackle",
                           "grass", "uiclick", "purchase", "win", "lose", "tick"}) {
    EXPECT_TRUE(GameSounds().Has(name)) << name;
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
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        clipped += std::abs(static_cast<int>(s)) >= 32767 ? 1 : 0;
      }
      EXPECT_GT(peak, 3000) << group.name;
      EXPECT_EQ(clipped, 0u) << group.name;
      // No click at either end.
      EXPECT_LT(std::abs(static_cast<int>(buffer.samples.front())), 2000) << group.name;
      EXPECT_LT(std::abs(static_cast<int>(buffer.samples.back())), 500) << group.name;
    }
  }
}

}  // namespace
}  // namespace platform
