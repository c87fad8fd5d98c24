// The feedback controller's cost: starting a gold-income animation (fifty coins instantiated, fifty
// seven-step sequences built), one frame while all fifty fly (tweens and the interface layout), and
// dressing a level's objects with their content hook sets (a candle with its state machine and two
// particle systems, as the level builder does for every candle).
#include <benchmark/benchmark.h>

#include "feedback/FxController.h"
#include "feedback/HookSets.h"
#include "platform/content/Content.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

#include <filesystem>
#include <memory>

namespace {

struct GoldScene {
  platform::Engine engine;
  emberfrost::FxController* fx = nullptr;

  GoldScene() {
    engine.GetInput().SetScreenSize({540.0f, 960.0f});
    platform::GameObject& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    auto& layer = engine.CreateObject("Coins", &canvas.GetTransform()).AddComponent<platform::RectTransform>();
    layer.Stretch();
    auto& target = engine.CreateObject("Gold", &canvas.GetTransform()).AddComponent<platform::RectTransform>();
    target.SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    target.SetAnchoredPosition({-185.0f, -92.0f});
    fx = &engine.CreateObject("FxController").AddComponent<emberfrost::FxController>();
    fx->canvasTransform = &layer;
    fx->goldTarget = &target;
    // A pulse with nothing to play: the bench measures the coins, not the haptics facility.
    fx->hapticSuccess = &engine.CreateObject("HapticSuccess").AddComponent<platform::FeedbackPlayer>();
    fx->goldPrefab = [](platform::GameObject& root) {
      root.AddComponent<platform::RectTransform>().sizeDelta = glm::vec2(84.0f);
      auto& image = root.AddComponent<platform::UiImage>();
      image.sprite.icon = 0;
      image.raycastTarget = false;
      root.AddComponent<emberfrost::FlyingGoldCoin>();
    };
    engine.Frame(1.0 / 60.0);
  }
};

void BM_GoldIncomeStart(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<GoldScene>();
    state.ResumeTiming();
    scene->fx->AnimateGoldIncome(nullptr);
    benchmark::DoNotOptimize(scene->engine.Tweens().ActiveCount());
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GoldIncomeStart)->Unit(benchmark::kMicrosecond);

void BM_GoldIncomeFrame(benchmark::State& state) {
  GoldScene scene;
  scene.fx->AnimateGoldIncome(nullptr);
  scene.engine.Frame(1.0 / 60.0);
  platform::Time& time = scene.engine.MutableTime();
  for (auto _ : state) {
    // Hold every coin mid-flight: the frame's game step is zero, the walk of tweens and widgets is whole.
    time.timeScale = 0.0f;
    scene.engine.Frame(1.0 / 60.0);
  }
  state.counters["tweens"] = static_cast<double>(scene.engine.Tweens().ActiveCount());
}
BENCHMARK(BM_GoldIncomeFrame)->Unit(benchmark::kMicrosecond);

void BM_CandleHookSet(benchmark::State& state) {
  platform::Engine engine;
  platform::Content content(std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content");
  const emberfrost::HookSets sets =
      emberfrost::ReadHookSets(content.Load(emberfrost::HookSets::kFile), content, nullptr);
  for (auto _ : state) {
    platform::GameObject& candle = engine.CreateObject("Candle");
    candle.SetActive(false);
    sets.Apply(candle, "candle");
    benchmark::DoNotOptimize(candle.Components().size());
    state.PauseTiming();
    engine.Destroy(candle);
    engine.Frame(1.0 / 60.0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CandleHookSet)->Unit(benchmark::kMicrosecond);

}  // namespace
