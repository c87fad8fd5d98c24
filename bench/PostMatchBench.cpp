// The shop's costs with a catalogue the size of the shipped one (9 skins, 4 trails): the first show, which
// builds every tile on the panel's first frame, and a later show, which refreshes the skin tiles from the
// profile store.
#include <benchmark/benchmark.h>

#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticScreens.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "cosmetics/CosmeticShopPanel.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"

#include <memory>
#include <string>

namespace {

// Answers every call with a fixed value, so the shop sees the same player on each show. Refusing
// every purchase keeps a timed show from changing the profile.
class BenchProfile : public emberfrost::ICosmeticProfile {
 public:
  int CurrentLevel() const override { return 12; }
  bool PurchaseGold(int) override { return false; }
};

struct ShopScene {
  platform::Engine engine;
  // The helper keeps plain pointers to shop and profile, so both must stay at one address for as
  // long as the panel is in use.
  emberfrost::ShopData shop;
  BenchProfile profile;
  emberfrost::CosmeticShopPanel* panel = nullptr;

  ShopScene() {
    engine.AddService(platform::PrefsStore::InMemory());
    // Skin 0 gets 0, -1, 0 and false; skin 5 gets 200, 4, 20 and true. The last field is true for
    // skins 2, 5 and 8.
    for (int i = 0; i < 9; ++i)
      shop.skinItems.push_back({"skin_" + std::to_string(i), 40 * i, i - 1, 4 * i, i % 3 == 2});
    for (int i = 0; i < 4; ++i) shop.trailItems.push_back({"trail_" + std::to_string(i), i});
    auto& helper = engine.CreateObject("Catalogue").AddComponent<emberfrost::CosmeticShopHelper>();
    helper.shopData = &shop;
    helper.profile = &profile;
    platform::GameObject& root = engine.CreateObject("Screens");
    root.AddComponent<platform::Canvas>();
    panel = emberfrost::BuildCosmeticScreens(engine, root.GetTransform(), helper).shop;
  }
};

void BM_ShopFirstShowBuildsTheTiles(benchmark::State& state) {
  for (auto _ : state) {
    // A panel can have only one first show, so each iteration needs a new scene, built and torn
    // down with the clock stopped.
    state.PauseTiming();
    auto scene = std::make_unique<ShopScene>();
    state.ResumeTiming();
    scene->panel->Show({});
    scene->engine.Frame(1.0 / 60.0);
    benchmark::DoNotOptimize(scene->panel->skinItems.size());
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShopFirstShowBuildsTheTiles)->Unit(benchmark::kMicrosecond);

void BM_ShopLaterShowRefreshesTheSkinTiles(benchmark::State& state) {
  ShopScene scene;
  // Builds the tiles before timing starts; front() in the loop needs a filled list.
  scene.panel->Show({});
  scene.engine.Frame(1.0 / 60.0);
  for (auto _ : state) {
    // The close is timed together with the show, and no engine frame runs between them.
    scene.panel->OnClickClose();
    scene.panel->Show({});
    benchmark::DoNotOptimize(scene.panel->skinItems.front()->isUnlocked);
  }
}
BENCHMARK(BM_ShopLaterShowRefreshesTheSkinTiles)->Unit(benchmark::kMicrosecond);

}  // namespace
