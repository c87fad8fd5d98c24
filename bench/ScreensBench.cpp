// Per-frame cost of the gameplay scene's screens (no drawing): the whole interface as the game lays it
// out, in the menu (pulsing boost button, the menu's first-frame set-up done) and in play (HUD counters
// and timer looks, the countdown running, twelve off-screen markers placed around the camera).
#include <benchmark/benchmark.h>

#include "core/GameData.h"
#include "platform/camera/CameraSystem.h"
#include "platform/indicators/OffScreenIndicators.h"
#include "platform/runtime/Engine.h"
#include "ui/GameScreens.h"
#include "ui/MenuPanel.h"
#include "ui/UIController.h"

#include <cmath>
#include <memory>

namespace {

struct Screens {
  platform::Engine engine;
  emberfrost::GameData data;
  emberfrost::GameScreens screens;

  explicit Screens(bool playing) {
    engine.GetInput().SetScreenSize({540.0f, 960.0f});
    auto& cameras = engine.AddService(std::make_unique<platform::CameraSystem>(engine));
    engine.AddSystem(&cameras);
    auto& indicators = engine.AddService(std::make_unique<platform::OffScreenIndicators>(engine));
    engine.AddSystem(&indicators);
    cameras.SetScreenSize(glm::vec2(540.0f, 960.0f));
    cameras.SetMainPose(platform::CameraPose{});
    screens = emberfrost::BuildGameScreens(engine);
    emberfrost::UIController& ui = *screens.ui;
    ui.Initialize(data, false, false);
    ui.SetLevel(5);
    ui.SetGold(120);
    if (playing) {
      ui.onSelectGameMode.Subscribe([](emberfrost::GameMode) {});
      ui.menuPanel->OnSelectFire();
      ui.ShowGamePanel();
      ui.ShowCountdownPanel();
      for (int i = 0; i < 12; ++i) {
        const float a = 0.52f * static_cast<float>(i);
        platform::GameObject& o = engine.CreateObject("Marked");
        o.GetTransform().SetPosition({30.0f * std::cos(a), 0.0f, 30.0f * std::sin(a)});
        o.AddComponent<platform::IndicatorTarget>().look = i % 3;
      }
    }
    for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60.0);
  }
};

void BM_ScreensMenuFrame(benchmark::State& state) {
  Screens s(false);
  for (auto _ : state) s.engine.Frame(1.0 / 60.0);
}
BENCHMARK(BM_ScreensMenuFrame);

void BM_ScreensPlayFrame(benchmark::State& state) {
  Screens s(true);
  for (auto _ : state) s.engine.Frame(1.0 / 60.0);
}
BENCHMARK(BM_ScreensPlayFrame);

}  // namespace
