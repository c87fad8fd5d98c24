// Navigation costs: rebuilding the arena's mesh, and one frame's advance of the crowd.
// Targets: a 30 x 30 m arena with 10 obstacles rebuilds in <= 10 ms; 10 agents advance in
// <= 5 us a frame. 200 agents are reported for scale. Medians over the repetitions.
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/runtime/Engine.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

NavBox Box(glm::vec3 centre, glm::vec3 size, float yawDegrees = 0.0f) {
  NavBox b;
  b.world = glm::rotate(glm::translate(glm::mat4(1.0f), centre), glm::radians(yawDegrees), glm::vec3(0, 1, 0));
  b.halfExtents = size * 0.5f;
  return b;
}

// The 30 x 30 m arena (floor top at y = 0, centred on the origin) with 10 obstacles: walls,
// pillars and turned crates, like a regular layout.
NavBuildInput Arena() {
  NavBuildInput in;
  in.walkable.push_back(Box({0, -0.1f, 0}, {30, 0.2f, 30}));
  in.obstacles = {
      Box({-8, 1, -8}, {6, 2, 0.6f}),        Box({8, 1, 8}, {6, 2, 0.6f}),
      Box({-8, 1, 8}, {0.6f, 2, 6}),         Box({8, 1, -8}, {0.6f, 2, 6}),
      Box({0, 1, 0}, {2, 2, 2}, 45.0f),      Box({-4, 0.5f, 3}, {1, 1, 1}, 20.0f),
      Box({4, 0.5f, -3}, {1, 1, 1}, -30.0f), Box({0, 1, 11}, {8, 2, 0.6f}),
      Box({0, 1, -11}, {8, 2, 0.6f}),        Box({11, 0.6f, 0}, {1.2f, 1.2f, 1.2f}, 10.0f),
  };
  return in;
}

void BM_NavMeshRebuildArena30x30With10Obstacles(benchmark::State& state) {
  Engine engine;
  NavigationWorld world(engine);
  const NavBuildInput in = Arena();
  for (auto _ : state) {
    const bool built = world.Rebuild(in);
    benchmark::DoNotOptimize(built);
  }
  state.counters["polygons"] = world.Mesh() ? world.Mesh()->PolygonCount() : 0;
}
BENCHMARK(BM_NavMeshRebuildArena30x30With10Obstacles)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The mesh alone, without the world's query and crowd.
void BM_NavMeshBuildOnly(benchmark::State& state) {
  const NavBuildInput in = Arena();
  std::string error;
  for (auto _ : state) {
    auto mesh = NavMeshBuilder::Build(in, &error);
    benchmark::DoNotOptimize(mesh);
  }
}
BENCHMARK(BM_NavMeshBuildOnly)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Deterministic targets spread over the arena (a small linear congruential sequence).
struct Targets {
  uint32_t state = 12345;
  glm::vec3 Next() {
    auto unit = [this] {
      state = state * 1664525u + 1013904223u;
      return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    const float x = -13.0f + 26.0f * unit();
    const float z = -13.0f + 26.0f * unit();
    return {x, 0, z};
  }
};

// One frame's advance of n agents wandering the arena, each taking a new destination when it
// gets close to its last (as the AI does).
void BM_CrowdAdvance(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Engine engine;
  auto& world = engine.AddService(std::make_unique<NavigationWorld>(engine));
  engine.AddSystem(&world);
  world.Rebuild(Arena());
  Targets targets;
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < count; ++i) {
    GameObject& o = engine.CreateObject("agent");
    o.GetTransform().SetPosition(targets.Next());
    NavMeshAgent& a = o.AddComponent<NavMeshAgent>();
    a.speed = 4.0f;
    a.angularSpeed = 720.0f;
    a.SetDestination(targets.Next());
    agents.push_back(&a);
  }
  constexpr float kDt = 1.0f / 60.0f;
  // Settle first, so the measured frames see agents walking and meeting, not starting.
  for (int i = 0; i < 120; ++i) world.OnFrameUpdate(kDt);
  for (auto _ : state) {
    world.OnFrameUpdate(kDt);
    for (NavMeshAgent* a : agents)
      if (glm::distance(a->Position(), a->Destination()) < 0.5f) a->SetDestination(targets.Next());
  }
  // Seconds per agent and frame.
  state.counters["per_agent"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdAdvance)
    ->Arg(10)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
