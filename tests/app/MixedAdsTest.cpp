// --ads mixed: every ad shown is answered at random (watched, closed early, failed show), the same way
// for the same seed, without moving the game's own random numbers.
#include "app/App.h"
#include "app/SdkSetup.h"
#include "services/AdsManager.h"
#include "services/ServicesFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace emberfrost;

namespace {

app::Options AdsOptions(std::optional<std::string> ads, uint64_t seed) {
  app::Options options;
  options.ads = std::move(ads);
  options.seed = seed;
  return options;
}

// Each call builds its own engine, so two calls with one seed share no state and can be compared.
// The first second passes before any request, and 12 s follow each one so that its answer is in
// before the next is made.
std::vector<AdResults> RewardedResults(uint64_t seed, int requests, uint32_t* gameDraw = nullptr) {
  emberfrost::testing::SdkEngine run(app::AdNetworkSettingsFor(AdsOptions("mixed", seed), app::HostKind::Headless));
  auto& manager = run.engine.CreateObject("Services").AddComponent<AdsManager>();
  run.RealSeconds(1.0);
  std::vector<AdResults> results;
  for (int i = 0; i < requests; ++i) {
    manager.ShowRewarded("BonusGold", [&results](AdResults r) { results.push_back(r); });
    run.RealSeconds(12.0);
  }
  // Drawn after the last ad: had an answer used up one of the engine's random numbers, this value
  // would come from a later place in the sequence.
  if (gameDraw) *gameDraw = static_cast<uint32_t>(run.engine.GetRandom().Range(0, 1 << 30));
  return results;
}

TEST(MixedAds, EachAdIsAnsweredAtRandomTheSameWayForTheSameSeed) {
  const std::vector<AdResults> first = RewardedResults(5, 12);
  // Twelve results for twelve requests: a lost or repeated answer would change the size. The
  // strict bounds below then fail if all ads were answered alike.
  ASSERT_EQ(first.size(), 12u);
  int successes = 0;
  for (AdResults r : first) successes += r == AdResults::Success ? 1 : 0;
  EXPECT_GT(successes, 0);
  EXPECT_LT(successes, 12);
  EXPECT_EQ(RewardedResults(5, 12), first);
}

TEST(MixedAds, TheGamesRandomNumbersAreThoseOfAnyOtherSetting) {
  uint32_t mixed = 0;
  RewardedResults(9, 3, &mixed);
  // The same seed, requests and waiting times as in the mixed run, so the ads setting is the one
  // difference and the two draws can be compared.
  emberfrost::testing::SdkEngine run(app::AdNetworkSettingsFor(AdsOptions("watch", 9), app::HostKind::Headless));
  auto& manager = run.engine.CreateObject("Services").AddComponent<AdsManager>();
  run.RealSeconds(1.0);
  for (int i = 0; i < 3; ++i) {
    manager.ShowRewarded("BonusGold", [](AdResults) {});
    run.RealSeconds(12.0);
  }
  EXPECT_EQ(static_cast<uint32_t>(run.engine.GetRandom().Range(0, 1 << 30)), mixed);
}

}  // namespace
