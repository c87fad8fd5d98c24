// Frame time of the window renderer: 600 frames of an arena with about 200 draw items at 540 x 960, with and
// without the HUD. Target: p99 <= 16.7 ms on Mesa llvmpipe under Xvfb. Skips when no GL window can be made.
#include "platform/render/Renderer3D.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/Window.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace platform;

namespace {

glm::mat4 Place(const glm::vec3& at, const glm::vec3& scale, float yawRadians = 0.0f) {
  return glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), at), yawRadians, glm::vec3(0, 1, 0)), scale);
}

// About 200 items: floor, walls, crates, fire characters with glow, outline and blob, two ice kings with view
// sectors, candles with flames, coins, ice fields and trails. Characters move every frame.
std::vector<DrawItem> ArenaItems(Renderer3D& r, int frame, MeshId sector, MeshId trail) {
  std::vector<DrawItem> items;
  const float t = static_cast<float>(frame) / 60.0f;
  const auto add = [&](MeshShape shape, const glm::mat4& model, const glm::vec4& colour) -> DrawItem& {
    DrawItem item;
    item.mesh = r.Builtin(shape);
    item.model = model;
    item.colour = colour;
    items.push_back(item);
    return items.back();
  };
  add(MeshShape::Plane, Place({0, 0, 0}, {11, 1, 24}), {0.91f, 0.81f, 0.70f, 1});
  for (int i = 0; i < 4; ++i) {
    add(MeshShape::Box, Place({i < 2 ? -5.2f : 5.2f, 0.5f, i % 2 ? -5.0f : 5.0f}, {0.6f, 1, 9}),
        {0.6f, 0.67f, 0.84f, 1});
  }
  for (int i = 0; i < 60; ++i) {
    const float x = -4.5f + 9.0f * static_cast<float>((i * 37) % 60) / 60.0f;
    const float z = -10.0f + 20.0f * static_cast<float>(i) / 60.0f;
    add(MeshShape::Box, Place({x, 0.3f, z}, {0.6f, 0.6f, 0.6f}, static_cast<float>(i)), {0.8f, 0.74f, 0.9f, 1});
  }
  for (int i = 0; i < 30; ++i) {
    const float a = t * 0.7f + static_cast<float>(i) * 0.21f;
    DrawItem& fire = add(MeshShape::Capsule,
                         Place({3.5f * std::sin(a), 0.65f, -8.0f + 0.55f * static_cast<float>(i)}, glm::vec3(0.65f)),
                         {1.0f, 0.45f, 0.13f, 1});
    fire.emissive = {0.16f, 0.05f, 0};
    fire.castsShadow = true;
    fire.shadowRadius = 0.6f;
    fire.outlineWidth = 0.05f;
    fire.outlineColour = {0.45f, 0.12f, 0.02f, 1};
    fire.glowRadius = 0.9f;
    fire.glowColour = {1.0f, 0.55f, 0.15f, 0.35f};
  }
  for (int i = 0; i < 2; ++i) {
    const glm::vec3 at{i ? 2.0f : -2.0f, 0.0f, i ? -3.0f : 4.0f};
    DrawItem& king = add(MeshShape::Capsule, Place(at + glm::vec3(0, 1, 0), glm::vec3(1.0f)), {0.52f, 0.8f, 1, 1});
    king.castsShadow = true;
    king.outlineWidth = 0.08f;
    king.outlineColour = {0.13f, 0.26f, 0.58f, 1};
    DrawItem& view =
        add(MeshShape::Plane, Place(at + glm::vec3(0, 0.03f, 0), glm::vec3(1.0f), t + static_cast<float>(i)),
            {0.35f, 0.7f, 1, 0.4f});
    view.mesh = sector;
    view.unlit = true;
    view.doubleSided = true;
  }
  for (int i = 0; i < 20; ++i) {
    const glm::vec3 at{i % 2 ? -3.8f : 3.8f, 0, -9.0f + static_cast<float>(i)};
    add(MeshShape::Cylinder, Place(at + glm::vec3(0, 0.4f, 0), {0.5f, 0.8f, 0.5f}), {0.98f, 0.94f, 0.84f, 1})
        .castsShadow = true;
    DrawItem& flame = add(MeshShape::Sphere, Place(at + glm::vec3(0, 1, 0), {0.3f, 0.45f, 0.3f}), {1, 0.72f, 0.2f, 1});
    flame.unlit = true;
    flame.glowRadius = 1.1f;
    flame.glowColour = {1, 0.6f, 0.2f, 0.6f};
  }
  for (int i = 0; i < 40; ++i) {
    add(MeshShape::Cylinder, Place({-3.0f + 0.15f * static_cast<float>(i), 0.5f, 6.0f}, {0.4f, 0.06f, 0.4f}, t * 3.0f),
        {1, 0.8f, 0.25f, 1})
        .emissive = {0.2f, 0.12f, 0};
  }
  for (int i = 0; i < 4; ++i) {
    add(MeshShape::Cylinder, Place({i % 2 ? 2.5f : -2.5f, 0.02f, i < 2 ? -6.0f : 7.0f}, {2.6f, 0.04f, 2.6f}),
        {0.6f, 0.88f, 1, 0.6f});
  }
  for (int i = 0; i < 5; ++i) {
    DrawItem& path = add(MeshShape::Plane, glm::translate(glm::mat4(1.0f), {0, 0, static_cast<float>(i) * 2.0f - 4.0f}),
                         {1, 0.62f, 0.2f, 0.9f});
    path.mesh = trail;
    path.unlit = true;
    path.doubleSided = true;
  }
  return items;
}

void BM_ArenaFrame(benchmark::State& state) {
  const bool withHud = state.range(0) != 0;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::unique_ptr<Window> window;
  try {
    WindowConfig config;
    config.pacing = FramePacing::Unlimited;
    config.msaaSamples = static_cast<int>(state.range(1));
    window = std::make_unique<Window>(config);
  } catch (const WindowError& e) {
    state.SkipWithError(e.what());
    return;
  }
  Renderer3D renderer;
  std::unique_ptr<UiRenderer> ui = withHud ? std::make_unique<UiRenderer>(*window) : nullptr;

  std::vector<glm::vec3> fan{{0, 0, 0}};
  std::vector<std::uint32_t> fanTriangles;
  for (int i = 0; i <= 12; ++i) {
    const float a = glm::radians(-35.0f + 70.0f * static_cast<float>(i) / 12.0f);
    fan.push_back({4.0f * std::sin(a), 0, 4.0f * std::cos(a)});
    if (i > 0)
      fanTriangles.insert(fanTriangles.end(), {0u, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1)});
  }
  const MeshId sector = renderer.CreateMesh(MeshData{});
  const MeshId trail = renderer.CreateMesh(MeshData{});

  const glm::vec2 size = window->DrawableSize();
  const glm::vec3 eye{0.0f, 15.0f, 10.5f};
  const glm::mat4 view = glm::lookAt(eye, glm::vec3(0, 0, 1.5f), glm::vec3(0, 1, 0));
  const glm::mat4 projection = glm::perspective(glm::radians(50.0f), size.x / size.y, 0.1f, 100.0f);

  std::vector<double> frameMs;
  frameMs.reserve(static_cast<std::size_t>(state.max_iterations));
  int frame = 0;
  int itemCount = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    window->PollEvents();
    // Dynamic meshes are re-uploaded every frame as the game does for sectors and trails.
    renderer.UpdateFan(sector, fan, fanTriangles);
    std::vector<RibbonPoint> points;
    for (int i = 0; i < 16; ++i) {
      const float u = static_cast<float>(i) / 15.0f;
      points.push_back({{-1.5f - 2.2f * u, 0.35f, 1.6f * std::sin(u * 2.5f + static_cast<float>(frame) * 0.05f)},
                        0.5f * (1 - u),
                        {1, 1, 1, 1 - u}});
    }
    renderer.UpdateRibbon(trail, points, {0, 1, 0});
    renderer.BeginFrame(window->DrawableSize(), {0.72f, 0.81f, 0.93f, 1});
    renderer.SetCamera(view, projection, eye);
    const auto items = ArenaItems(renderer, frame, sector, trail);
    itemCount = static_cast<int>(items.size());
    for (const auto& item : items) renderer.Submit(item);
    renderer.EndFrame();
    if (ui) {
      ui->BeginFrame();
      const float s = ui->CanvasScale();
      ImDrawList* hud = ui->ForegroundDrawList();
      ui->FillRoundedRect(ui->BackgroundDrawList(), ui->ToWindow({330, 50}), ui->ToWindow({750, 210}),
                          {0.16f, 0.14f, 0.27f, 0.82f}, 28 * s);
      ui->DrawText(hud, FontWeight::Bold, 112 * s, ui->ToWindow({400, 70}), {1, 1, 1, 1},
                   "0:" + std::to_string(59 - (frame / 60) % 60));
      for (int i = 0; i < 8; ++i) {
        DrawIcon(hud, i % kIconCount, ui->ToWindow({120.0f + 120.0f * static_cast<float>(i), 1700.0f}), 90 * s);
        ui->DrawText(hud, FontWeight::Regular, 40 * s, ui->ToWindow({70.0f + 120.0f * static_cast<float>(i), 1770.0f}),
                     {0.2f, 0.16f, 0.3f, 1}, "x" + std::to_string(i * 25));
      }
      ui->EndFrame();
    }
    window->Present();
    renderer.WaitIdle();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    frameMs.push_back(seconds * 1000.0);
    ++frame;
  }
  std::vector<double> sorted = frameMs;
  std::sort(sorted.begin(), sorted.end());
  const auto p99 = sorted[std::min(sorted.size() - 1,
                                   static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(sorted.size()))) - 1)];
  state.counters["mean_ms"] =
      std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / static_cast<double>(frameMs.size());
  state.counters["p99_ms"] = p99;
  state.counters["max_ms"] = sorted.back();
  state.counters["items"] = itemCount;
  state.counters["draw_calls"] = renderer.LastFrameStats().drawCalls;
  state.SetLabel(window->VideoDriver() + ", " + window->GlRenderer());
}
BENCHMARK(BM_ArenaFrame)
    ->ArgNames({"hud", "msaa"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 4})
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Pacing of the frame limiter at the game's 60 frames per second with a light frame: the achieved rate and
// the worst frame intervals. Skips when no GL window can be made.
void BM_FrameLimiter60(benchmark::State& state) {
  const bool vsync = state.range(0) != 0;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::unique_ptr<Window> window;
  try {
    WindowConfig config;
    config.pacing = vsync ? FramePacing::VSync : FramePacing::Limiter;
    config.targetFrameRate = 60;
    window = std::make_unique<Window>(config);
  } catch (const WindowError& e) {
    state.SkipWithError(e.what());
    return;
  }
  Renderer3D renderer;
  std::vector<double> intervals;
  auto last = std::chrono::steady_clock::now();
  for (auto _ : state) {
    window->PollEvents();
    renderer.BeginFrame(window->DrawableSize(), {0.72f, 0.81f, 0.93f, 1});
    renderer.EndFrame();
    window->Present();
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    state.SetIterationTime(seconds);
    intervals.push_back(seconds * 1000.0);
  }
  // The first interval includes the window's first present.
  intervals.erase(intervals.begin());
  std::sort(intervals.begin(), intervals.end());
  const double mean = std::accumulate(intervals.begin(), intervals.end(), 0.0) / static_cast<double>(intervals.size());
  state.counters["fps"] = 1000.0 / mean;
  state.counters["min_ms"] = intervals.front();
  state.counters["p99_ms"] = intervals[static_cast<std::size_t>(0.99 * static_cast<double>(intervals.size() - 1))];
  state.SetLabel(window->VideoDriver() + (window->IsVSyncActive() ? ", vsync on" : ", vsync off"));
}
BENCHMARK(BM_FrameLimiter60)
    ->ArgName("vsync")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
