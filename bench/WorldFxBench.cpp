// World services: particle simulation, off-screen indicator placement, the view-sector fan.
#include "platform/camera/CameraSystem.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/indicators/OffScreenIndicators.h"
#include "platform/indicators/SectorFan.h"
#include "platform/runtime/Engine.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// 5,000 live particles moving under gravity and drag, none dying or born: the pure update cost.
void BM_ParticleUpdate5000Live(benchmark::State& state) {
  Engine engine;
  auto& ps = engine.CreateObject("Fx").AddComponent<ParticleSystem>();
  ps.settings.maxParticles = 5000;
  ps.settings.lifetime = {1e6f, 1e6f};
  ps.settings.drag = 0.1f;
  ps.ApplySettings();
  ps.Emit(5000);
  for (auto _ : state) {
    ps.Simulate(1.0f / 60.0f);
    benchmark::DoNotOptimize(ps.Particles().data());
  }
  state.counters["live"] = static_cast<double>(ps.ParticleCount());
  state.counters["ns_per_particle"] = benchmark::Counter(static_cast<double>(state.iterations()) * 5000.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleUpdate5000Live);

// A looping system holding about 5,000 particles by birth and death (2 s lives at 2,500 per second).
void BM_ParticleChurnAbout5000(benchmark::State& state) {
  Engine engine;
  auto& ps = engine.CreateObject("Fx").AddComponent<ParticleSystem>();
  ps.settings.maxParticles = 6000;
  ps.settings.looping = true;
  ps.settings.rateOverTime = 2500.0f;
  ps.settings.lifetime = {2.0f, 2.0f};
  ps.Play();
  for (int i = 0; i < 180; ++i) ps.Simulate(1.0f / 60.0f);
  for (auto _ : state) ps.Simulate(1.0f / 60.0f);
  state.counters["live"] = static_cast<double>(ps.ParticleCount());
}
BENCHMARK(BM_ParticleChurnAbout5000);

// A stopped system with nothing alive: what an idle effect costs per frame.
void BM_ParticleIdle(benchmark::State& state) {
  Engine engine;
  auto& ps = engine.CreateObject("Fx").AddComponent<ParticleSystem>();
  ps.settings.maxParticles = 5000;
  ps.ApplySettings();
  for (auto _ : state) ps.Simulate(1.0f / 60.0f);
}
BENCHMARK(BM_ParticleIdle);

// 32 markers around a tilted arena camera, half on screen (boxes) and half off (arrows); the argument
// is the arrows' spacing along the edge in pixels (0: no spreading; the game uses 65 on this screen).
void BM_Indicators32Markers(benchmark::State& state) {
  Engine engine;
  auto& cameras = engine.AddService(std::make_unique<CameraSystem>(engine));
  auto& indicators = engine.AddService(std::make_unique<OffScreenIndicators>(engine));
  cameras.SetScreenSize(glm::vec2(540.0f, 960.0f));
  CameraPose pose;
  pose.position = {0, 20, -12};
  pose.rotation = LookRotation(glm::vec3(0, 0, 2) - pose.position);
  cameras.SetMainPose(pose);
  indicators.arrowSpacing = static_cast<float>(state.range(0));
  for (int i = 0; i < 32; ++i) {
    GameObject& o = engine.CreateObject("Marked");
    const float a = static_cast<float>(i) * 0.7f;
    const float r = i % 2 == 0 ? 3.0f : 60.0f;
    o.GetTransform().SetPosition({std::cos(a) * r, 0.0f, std::sin(a) * r});
    o.AddComponent<IndicatorTarget>().look = i % 3;
  }
  indicators.Place(cameras);
  size_t arrows = 0;
  for (const IndicatorPlacement& p : indicators.Placements()) arrows += p.kind == IndicatorKind::Arrow ? 1 : 0;
  for (auto _ : state) {
    indicators.Place(cameras);
    benchmark::DoNotOptimize(indicators.Placements().data());
  }
  state.counters["arrows"] = static_cast<double>(arrows);
  state.counters["boxes"] = static_cast<double>(indicators.Placements().size() - arrows);
}
BENCHMARK(BM_Indicators32Markers)->Arg(0)->Arg(65);

// The default sensor display (30 degrees, precision 60, two levels) against a wall on one side.
void BM_SectorFanTwoLevels(benchmark::State& state) {
  SectorFanParams params;
  params.angle = 30.0f;
  params.range = 10.0f;
  params.nearRange = 5.0f;
  params.precision = 60;
  params.twoLevels = true;
  const ObstacleCaster wall = [](glm::vec3, glm::vec3 dir, float maxDistance) -> std::optional<float> {
    if (dir.x <= 0.0f) return std::nullopt;
    const float t = 4.0f / std::max(dir.z, 1e-3f);
    return t <= maxDistance ? std::optional<float>(t) : std::nullopt;
  };
  SectorFan fan;
  for (auto _ : state) {
    BuildSectorFan(params, wall, fan);
    benchmark::DoNotOptimize(fan.vertices.data());
  }
}
BENCHMARK(BM_SectorFanTwoLevels);

}  // namespace
