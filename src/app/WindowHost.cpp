// The window host: real time at the target frame rate, SDL input into the engine's input layer,
// the scene drawn by the GL renderer and the UI by Dear ImGui.
#include "app/App.h"
#include "app/SavingNotice.h"
#include "app/Autopilot.h"
#include "app/AutoplayReport.h"
#include "app/EngineSetup.h"
#include "app/Frames.h"
#include "app/PageProbe.h"
#include "app/Recording.h"
#include "app/WindowFrame.h"
#include "app/WindowPlacement.h"

#include "platform/input/InputScript.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "platform/text/StringTable.h"
#include "platform/web/Page.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/geometric.hpp>
#include <vector>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>

namespace emberfrost::app {

namespace {

// Frame-time figures of a window run (--frame-stats): wall time of each frame, input to present.
struct FrameStats {
  double firstFrameMs = 0.0;
  std::vector<double> frameMs;
  // What the scene renderer drew, summed over the frames.
  double drawCalls = 0.0, items = 0.0, triangles = 0.0;
  // A frame drawn from `frameStart` to now with `drawn`; the first one's end is also start-up's, from `started`.
  void AddFrame(std::chrono::steady_clock::time_point started, std::chrono::steady_clock::time_point frameStart,
                const platform::RenderStats& drawn) {
    const auto frameEnd = std::chrono::steady_clock::now();
    if (frameMs.empty()) firstFrameMs = std::chrono::duration<double, std::milli>(frameEnd - started).count();
    frameMs.push_back(std::chrono::duration<double, std::milli>(frameEnd - frameStart).count());
    drawCalls += drawn.drawCalls;
    items += drawn.items;
    triangles += static_cast<double>(drawn.triangles);
  }
  void Print(bool json) const {
    if (frameMs.empty()) return;
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0.0;
    for (double ms : sorted) sum += ms;
    const double mean = sum / static_cast<double>(sorted.size());
    const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
    const double p99 = sorted[std::max<size_t>(rank, 1) - 1];
    const double n = static_cast<double>(sorted.size());
    if (json) {
      std::printf(
          "{\"frames\":%zu,\"startupToFirstFrameMs\":%.2f,\"meanFrameMs\":%.3f,\"p99FrameMs\":%.3f,"
          "\"meanDrawCalls\":%.1f,\"meanDrawItems\":%.1f,\"meanTriangles\":%.0f}\n",
          sorted.size(), firstFrameMs, mean, p99, drawCalls / n, items / n, triangles / n);
    } else {
      std::printf("frames %zu, start-up to first frame %.1f ms, frame time mean %.2f ms, p99 %.2f ms\n", sorted.size(),
                  firstFrameMs, mean, p99);
      std::printf("scene per frame: %.1f draw calls, %.1f items, %.0f triangles (means)\n", drawCalls / n, items / n,
                  triangles / n);
    }
  }
};

double WallClockUtc() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The controller's buttons that work the screens: A presses, B backs out, Start pauses, the d-pad
// moves the focus.
std::optional<platform::Key> PadKey(platform::ControllerButton button) {
  switch (button) {
    case platform::ControllerButton::A: return platform::Key::PadA;
    case platform::ControllerButton::B: return platform::Key::PadB;
    case platform::ControllerButton::Start: return platform::Key::PadStart;
    case platform::ControllerButton::DPadUp: return platform::Key::PadUp;
    case platform::ControllerButton::DPadDown: return platform::Key::PadDown;
    case platform::ControllerButton::DPadLeft: return platform::Key::PadLeft;
    case platform::ControllerButton::DPadRight: return platform::Key::PadRight;
    default: return std::nullopt;
  }
}

// A window a person places goes where the profile last had it before it is shown; `placement` then
// keeps what the person does with it.
void PlaceAsStored(platform::Engine& engine, platform::Window& window,
                   std::optional<WindowPlacementKeeper>& placement) {
  if (auto* store = engine.GetService<platform::PrefsStore>()) placement.emplace(window, *store);
  window.Show();
}

// The time from one drawn frame's start to the next's, which the 3D scene's resolution follows: none
// for a frame after one that was held.
class DrawnFrames {
 public:
  // The frame starting at `start` is drawn: the seconds since the last one's start, when that was the
  // frame before.
  std::optional<double> Drawn(std::chrono::steady_clock::time_point start) {
    std::optional<double> seconds;
    if (lastWasDrawn_) seconds = std::chrono::duration<double>(start - lastStart_).count();
    lastStart_ = start;
    lastWasDrawn_ = true;
    return seconds;
  }
  void Held() { lastWasDrawn_ = false; }

 private:
  std::chrono::steady_clock::time_point lastStart_ = std::chrono::steady_clock::now();
  bool lastWasDrawn_ = false;
};

// Leaving the window holds the whole game (a level in play also opens its pause panel, which stays up
// when the player is back); coming back lets the rest go on.
void FollowWindowFocus(const platform::WindowEvents& events, platform::Engine& engine) {
  if (events.focusLost) engine.SetPaused(true);
  if (!events.away) engine.SetPaused(false);
}

// What the window's events give the game's input in a frame.
class WindowInput {
 public:
  void Pass(const platform::WindowEvents& events, const platform::GameViewport& viewport, platform::Input& input) {
    // The game sees the picture alone: its size, and pointers in its pixels (none from a press on the bars).
    input.SetScreenSize(viewport.size);
    for (const platform::PointerEvent& p : events.pointers)
      if (const auto mapped = pointers_.Map(p, viewport)) input.PushPointer(*mapped);
    for (const platform::KeyEvent& k : events.keys)
      if (!k.repeat) input.SetKey(k.key, k.down);
    // The controller's stick, while one is connected; otherwise scripts and the autopilot own it.
    if (events.controllerConnected) {
      input.SetStick(events.leftStick);
      if (glm::length(events.leftStick) > 0.5f) input.NoteControllerUsed();
      controllerStick_ = true;
    } else if (controllerStick_) {
      input.SetStick(glm::vec2(0.0f));
      controllerStick_ = false;
    }
    input.PushText(events.textInput);
    for (platform::ControllerButton b : events.buttonPresses)
      if (auto key = PadKey(b)) input.SetKey(*key, true);
    for (platform::ControllerButton b : events.buttonReleases)
      if (auto key = PadKey(b)) input.SetKey(*key, false);
  }

 private:
  platform::ViewportPointers pointers_;
  bool controllerStick_ = false;
};

// The window, or null once it has said why there is none.
std::unique_ptr<platform::Window> OpenGameWindow(const Options& options, bool keepsPlacement) {
  if (const std::optional<std::string> missing =
          platform::MissingDisplay([](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            return value ? std::optional<std::string>(value) : std::nullopt;
          })) {
    std::cerr << "emberfrost: " << *missing << "\n";
    return nullptr;
  }
  try {
    platform::WindowConfig config;
    if (options.screenshot || options.frames) config.pacing = platform::FramePacing::Unlimited;
    config.hidden = keepsPlacement;  // shown once it is where the profile says
    if (const std::filesystem::path data = platform::ResolveDataDir(options.dataDir);
        !data.empty() && !options.throwAwayData)
      config.controllerMappingFiles.push_back((data / kControllerMappingFile).string());
    return std::make_unique<platform::Window>(config);
  } catch (const platform::WindowError& e) {
    std::cerr << "emberfrost: cannot open the game window: " << e.what() << "\n";
    platform::ShowPageMessage(std::string("emberfrost: cannot open the game window: ") + e.what());
    return nullptr;
  }
}

}  // namespace

int RunWindow(const Options& options) {
  const auto started = std::chrono::steady_clock::now();
  // Deterministic runs (a fixed number of frames, a screenshot) use the simulated clocks, and open the
  // window at its first size whatever a person did with the last one.
  const bool fixedStep = options.frames.has_value() || options.screenshot.has_value();
  const bool keepsPlacement = !fixedStep && !platform::PageQuery();
  const std::unique_ptr<platform::Window> window = OpenGameWindow(options, keepsPlacement);
  if (!window) return 2;
  platform::Engine engine(options.seed);
  InstallEngineServices(engine, options, HostKind::Window);
  WindowFrame drawer(*window, platform::Texts(engine).Glyphs());
  InstallSavingNotice(engine);
  if (!fixedStep) engine.SetUtcClock(WallClockUtc);
  std::optional<WindowPlacementKeeper> placement;
  if (keepsPlacement) PlaceAsStored(engine, *window, placement);
  // The autopilot plays in the window as a demo to watch; each level it plays is reported on stdout.
  const std::unique_ptr<HostSession> session = StartHostSession(engine, options);
  if (!session) return 2;
  HostInput& feed = session->feed;
  std::optional<AutoplayReport>& report = session->report;
  std::optional<Autopilot>& pilot = session->pilot;
  platform::LogInfo("window: " + window->GlRenderer() + " / " + window->GlVersion());

  const FrameBudget budget = FrameBudgetFor(options, /*defaultSeconds=*/0.0);
  auto last = std::chrono::steady_clock::now();
  platform::Input& input = engine.GetInput();
  input.SetMovementKeyLabels(window->MovementKeyLabels());
  FrameStats stats;
  WindowInput windowInput;
  int64_t framesDrawn = 0;
  const platform::PageProbeScope probe([&engine, &framesDrawn, &drawer] {
    return PageProbeJson(engine, framesDrawn, drawer.Viewport(), {drawer.Ratios(), drawer.SceneSize()});
  });
  DrawnFrames drawnFrames;
  for (int64_t frame = 0; !engine.QuitRequested(); ++frame) {
    if (budget.frames > 0 && frame >= budget.frames) break;
    const auto frameStart = std::chrono::steady_clock::now();
    const platform::WindowEvents& events = window->PollEvents();
    if (events.quit) break;
    FollowWindowFocus(events, engine);

    input.BeginFrame();
    windowInput.Pass(events, drawer.Viewport(), input);

    const auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    if (placement) placement->AfterFrame(dt);
    if (fixedStep) dt = kFrameSeconds;
    if (pilot) pilot->BeforeFrame(engine);  // before the recording, so --record keeps its input
    feed.BeforeFrame(engine, dt);
    engine.Frame(dt);

    // --levels and replays stop after their levels, as the headless host does.
    if (report && (options.levelsGiven || options.replay) && report->LevelsReported() >= options.levels) break;
    const bool lastFrame = budget.frames > 0 && frame + 1 >= budget.frames;
    FollowTargetFrameRate(engine, *window);
    // A scene loaded at the end of this frame has not set itself up yet (empty top bar, no level): the
    // last level's picture stays up for this frame instead.
    if (!ShowsFrame(engine) && !(options.screenshot && lastFrame)) {
      window->Hold();
      drawnFrames.Held();
      continue;
    }
    if (const std::optional<double> seconds = drawnFrames.Drawn(frameStart); seconds && !fixedStep)
      drawer.NoteFrameTime(*seconds);
    drawer.Draw(engine);
    if (options.screenshot && lastFrame && !platform::SaveScreenshot(*options.screenshot)) {
      std::cerr << "emberfrost: could not write the screenshot " << *options.screenshot << "\n";
      return 2;
    }
    window->Present();
    stats.AddFrame(started, frameStart, drawer.Renderer().LastFrameStats());
    ++framesDrawn;
  }
  feed.Finish(engine);
  if (report) report->Finish();
  if (options.frameStats) stats.Print(options.json);
  return 0;
}

}  // namespace emberfrost::app
