#pragma once
// The program's two scenes as the executable assembles them, run headless in the test's own process
// on one level, with the content from the source tree and a throw-away profile folder. Fed pointer
// events like a finger.
#include "app/App.h"
#include "app/EngineSetup.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace emberfrost::testing {

struct HeadlessGame {
  platform::Engine engine;
  platform::testing::TempDir data;

  // After the constructor, one frame has run: "Game" is loaded and its match controller starts next frame.
  explicit HeadlessGame(int level, std::optional<uint64_t> seed = std::nullopt) {
    app::Options options;
    options.headless = true;
    options.dataDir = data.Path().string();
    options.contentDir = (std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content").string();
    options.level = level;
    if (seed) engine.GetRandom().Seed(*seed);
    app::InstallEngineServices(engine, options, app::HostKind::Headless);
    app::RegisterScenes(engine, options);
    engine.LoadSceneNow(app::StartupSceneName(options));
    Frame();
  }
  void Frame(const std::vector<platform::PointerEvent>& events = {}) {
    platform::Input& input = engine.GetInput();
    input.BeginFrame();
    for (const platform::PointerEvent& e : events) input.PushPointer(e);
    engine.Frame(1.0 / 60.0);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A press and a release at the centre of `widget`'s rectangle.
  void Tap(platform::Component& widget) {
    platform::Canvas& canvas = *engine.FindObjectOfType<platform::Canvas>();
    canvas.Layout();
    const glm::vec2 at =
        canvas.CanvasToWindow(widget.Object().GetComponent<platform::RectTransform>()->CanvasRect().Centre());
    Frame({{platform::PointerEvent::Kind::Press, at, 0}});
    Frame({{platform::PointerEvent::Kind::Release, at, 0}});
  }
};

}  // namespace emberfrost::testing
