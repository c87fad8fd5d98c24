// Cosmetics costs: loading and checking the catalogue with the skin and trail looks (start-up), dressing a
// character model in every skin (each level builds up to a dozen characters), and the per-frame cost of
// the player's trail with the most ribbons.

#include <benchmark/benchmark.h>

#include <cmath>

#include "characters/ActorSkinHelper.h"
#include "cosmetics/CosmeticContent.h"
#include "characters/TrailEffect.h"
#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"

namespace {

const std::string kContent = std::string(EMBERFROST_SOURCE_DIR) + "/content";

void BM_CosmeticContentLoad(benchmark::State& state) {
  for (auto _ : state) {
    platform::Content content(kContent);  // fresh, so that reading and parsing is measured too
    const emberfrost::CosmeticContent cosmetics = emberfrost::LoadCosmeticContent(content);
    benchmark::DoNotOptimize(cosmetics.shop.skinItems.data());
  }
}
BENCHMARK(BM_CosmeticContentLoad)->Unit(benchmark::kMicrosecond);

// Builds every skin's parts on a king model (the one with the crown), then destroys it.
void BM_DressKingModel(benchmark::State& state) {
  platform::Content content(kContent);
  const emberfrost::CosmeticContent cosmetics = emberfrost::LoadCosmeticContent(content);
  platform::Engine engine;
  for (auto _ : state) {
    platform::GameObject& model = engine.CreateObject("King");
    emberfrost::ActorSkinHelper& skins = emberfrost::DressModel(model, cosmetics.wardrobe, cosmetics.wardrobe.king);
    skins.GiveRandomSkin();
    engine.Destroy(model);
    engine.Frame(1.0 / 60.0);
  }
}
BENCHMARK(BM_DressKingModel)->Unit(benchmark::kMicrosecond);

// One frame of the four-ribbon trail on a character running in circles, its samples at steady state.
void BM_TrailFrame(benchmark::State& state) {
  platform::Content content(kContent);
  const emberfrost::CosmeticContent cosmetics = emberfrost::LoadCosmeticContent(content);
  const emberfrost::TrailLook* widest = &cosmetics.trails.front();
  for (const emberfrost::TrailLook& look : cosmetics.trails)
    if (look.ribbons.size() > widest->ribbons.size()) widest = &look;
  platform::Engine engine;
  platform::GameObject& trail = engine.Instantiate(emberfrost::MakeTrailTemplate(*widest));
  float angle = 0.0f;
  auto step = [&] {
    angle += 0.05f;
    trail.GetTransform().SetPosition({6.0f * std::cos(angle), 0.5f, 6.0f * std::sin(angle)});
    engine.Frame(1.0 / 60.0);
  };
  for (int i = 0; i < 120; ++i) step();
  for (auto _ : state) step();
  state.counters["samples"] = static_cast<double>(trail.GetComponent<emberfrost::TrailEffect>()->SampleCount());
  state.counters["ribbons"] = static_cast<double>(widest->ribbons.size());
}
BENCHMARK(BM_TrailFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
