// Per-frame cost of the interface model on a HUD-sized tree: 10 panels of 10 buttons, each button
// with a label and an icon (311 widgets with the joystick). Layout walks every rectangle; routing
// is one tap (press and release) per frame, hit testing the whole tree for the press.
#include <benchmark/benchmark.h>

#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DynamicJoystick.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <string>
#include <vector>

namespace {

struct HudTree {
  platform::Engine engine;
  platform::Canvas* canvas = nullptr;
  int clicks = 0;

  HudTree() {
    engine.GetInput().SetScreenSize({540.0f, 960.0f});
    canvas = &engine.CreateObject("Canvas").AddComponent<platform::Canvas>();
    auto place = [&](const std::string& name, platform::Transform& parent, glm::vec2 min,
                     glm::vec2 max) -> platform::GameObject& {
      platform::GameObject& o = engine.CreateObject(name, &parent);
      platform::RectTransform& rect = o.AddComponent<platform::RectTransform>();
      rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
      rect.sizeDelta = max - min;
      rect.SetAnchoredPosition((min + max) * 0.5f);
      return o;
    };
    place("Joystick", canvas->GetTransform(), {0, 0}, {1080, 1920}).AddComponent<platform::DynamicJoystick>();
    for (int p = 0; p < 10; ++p) {
      platform::GameObject& panel = place("Panel", canvas->GetTransform(), {0, 190.0f * p}, {1080, 190.0f * p + 180});
      panel.AddComponent<platform::Panel>();
      for (int b = 0; b < 10; ++b) {
        platform::GameObject& button =
            place("Button", panel.GetTransform(), {10 + 106.0f * b, 10}, {106.0f * b + 110, 170});
        button.AddComponent<platform::Button>().onClick.Subscribe([this] { ++clicks; });
        place("Label", button.GetTransform(), {0, 0}, {100, 60})
            .AddComponent<platform::Text>()
            .SetText("BUY <sprite=0>250");
        place("Icon", button.GetTransform(), {20, 70}, {80, 150}).AddComponent<platform::UiImage>().sprite.icon = 0;
      }
    }
    engine.Frame(1.0 / 60.0);
  }
};

void BM_UiLayoutAndCollect(benchmark::State& state) {
  HudTree hud;
  std::vector<platform::Widget*> widgets;
  for (auto _ : state) {
    hud.canvas->Layout();
    // Clearing keeps the vector's capacity, so later passes do not pay for growing it again.
    widgets.clear();
    hud.canvas->CollectWidgets(widgets);
    benchmark::DoNotOptimize(widgets.data());
  }
  state.counters["widgets"] = static_cast<double>(widgets.size());
}
BENCHMARK(BM_UiLayoutAndCollect)->Unit(benchmark::kMicrosecond);

void BM_UiFrameWithOneTap(benchmark::State& state) {
  HudTree hud;
  platform::Input& input = hud.engine.GetInput();
  // The first button spans x 10 to 110 and y 10 to 170, so this is its middle column, over its
  // icon. Pointer events take window coordinates, hence the conversion.
  const glm::vec2 at = hud.canvas->CanvasToWindow({60, 90});  // a button of the first panel
  bool press = true;
  for (auto _ : state) {
    input.BeginFrame();
    input.PushPointer({press ? platform::PointerEvent::Kind::Press : platform::PointerEvent::Kind::Release, at, 0});
    // Each iteration sends one event, a press or a release in turn, so a complete tap spans two
    // iterations and the click count can reach about half the iterations.
    press = !press;
    hud.engine.Frame(1.0 / 60.0);
  }
  state.counters["clicks"] = static_cast<double>(hud.clicks);
}
BENCHMARK(BM_UiFrameWithOneTap)->Unit(benchmark::kMicrosecond);

}  // namespace
