// Engine runtime costs: per-component frame calls, routine resumes, event raises.
#include "platform/runtime/Engine.h"
#include "platform/runtime/Event.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

class Spinner : public Component {
 public:
  float angle = 0.0f;

 protected:
  void Update() override { angle += 0.5f; }
};

// One frame of 1,000 objects with 3 per-frame components each; the counter reports the cost
// of one component call (frame time / 3,000).
void BM_FrameOf3000ComponentCalls(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 1000; ++i) {
    GameObject& o = engine.CreateObject("o");
    for (int k = 0; k < 3; ++k) o.AddComponent<Spinner>();
  }
  engine.Frame(1.0 / 60.0);
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  state.counters["ns_per_component_call"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 3000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOf3000ComponentCalls);

class Host : public Component {};

Routine Forever(int* counter) {
  for (;;) {
    ++*counter;
    co_await NextFrame{};
  }
}

// 1,000 routines waiting a frame; the counter is the cost of one resume.
void BM_RoutineResume(benchmark::State& state) {
  Engine engine;
  Host& host = engine.CreateObject("host").AddComponent<Host>();
  int counter = 0;
  for (int i = 0; i < 1000; ++i) host.StartRoutine(Forever(&counter));
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  state.counters["ns_per_resume"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume);

void BM_EventRaise10Subscribers(benchmark::State& state) {
  Event<int> e;
  int sum = 0;
  for (int i = 0; i < 10; ++i) e.Subscribe([&sum](int v) { sum += v; });
  for (auto _ : state) {
    e.Raise(1);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_EventRaise10Subscribers);

}  // namespace

namespace {

class Idle : public Component {};

// A scene as the game has it: most components have no per-frame hook (3,000 here, on 1,000 objects, half of
// them inactive) and a few (30) have an Update; a frame's cost should follow the few.
void BM_FrameOf30UpdatersAmong3000Idle(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 1000; ++i) {
    GameObject& o = engine.CreateObject("o");
    for (int k = 0; k < 3; ++k) o.AddComponent<Idle>();
    if (i % 2) o.SetActive(false);
  }
  for (int i = 0; i < 30; ++i) engine.CreateObject("spinner").AddComponent<Spinner>();
  engine.Frame(1.0 / 60.0);
  for (auto _ : state) engine.Frame(1.0 / 60.0);
}
BENCHMARK(BM_FrameOf30UpdatersAmong3000Idle)->Unit(benchmark::kMicrosecond);

}  // namespace
