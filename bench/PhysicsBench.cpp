// Physics costs in a level-sized scene: 30 walls, 40 triggers (candles, coins, ice fields,
// pickups) and 20 characters (capsule trigger and kinematic body) walking circles through them.
// Targets: one physics step (sync, pair tests, enter/stay/exit delivery) <= 8 us; one ray cast
// against the level <= 0.5 us.
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/constants.hpp>

#include <cmath>
#include <vector>

using namespace platform;

namespace {

// Counts the trigger calls it hears, like a character controller or a candle would.
class ContactCounter : public Component {
 public:
  int calls = 0;

 protected:
  void OnTriggerEnter(Collider&) override { ++calls; }
  void OnTriggerStay(Collider& other) override { calls += other.Object().CompareTag("Candle") ? 2 : 1; }
  void OnTriggerExit(Collider&) override { ++calls; }
};

class Idle : public Component {};

struct Level {
  Engine engine;
  PhysicsWorld& world = PhysicsWorld::Install(engine);
  std::vector<GameObject*> characters;
  float angle = 0.0f;

  explicit Level(bool withWalls = true) {
    GameObject& root = engine.CreateObject("Layout");
    const int obstacle = *LayerMask::NameToLayer("Obstacle");
    auto wall = [&](glm::vec3 at, glm::vec3 size) {
      GameObject& w = engine.CreateObject("Wall", &root.GetTransform());
      w.SetLayer(obstacle);
      w.GetTransform().SetPosition(at);
      w.AddComponent<BoxCollider>(size);
    };
    // The arena's border (4 x 4 segments) and 14 obstacles inside: 30 walls.
    for (int i = 0; i < (withWalls ? 4 : 0); ++i) {
      const float c = -9.0f + 6.0f * static_cast<float>(i);
      wall({c, 1, -12}, {6, 2, 0.5f});
      wall({c, 1, 12}, {6, 2, 0.5f});
      wall({-12, 1, c}, {0.5f, 2, 6});
      wall({12, 1, c}, {0.5f, 2, 6});
    }
    for (int i = 0; i < (withWalls ? 14 : 0); ++i) {
      const float x = -8.0f + 16.0f * static_cast<float>(i % 7) / 6.0f;
      const float z = i < 7 ? -4.0f : 4.0f;
      wall({x, 1, z + static_cast<float>(i % 3) - 1.0f}, {1.5f, 2, 0.8f});
    }
    // 40 triggers on a grid: candles (boxes), coins and ice fields (spheres), pickups.
    for (int i = 0; i < 40; ++i) {
      GameObject& t = engine.CreateObject("Trigger", &root.GetTransform());
      const float x = -9.5f + 19.0f * static_cast<float>(i % 8) / 7.0f;
      const float z = -8.0f + 16.0f * static_cast<float>(i / 8) / 4.0f;
      t.GetTransform().SetPosition({x, 0.5f, z});
      t.AddComponent<ContactCounter>();
      switch (i % 4) {
        case 0:
          t.SetTag("Candle");
          t.AddComponent<BoxCollider>(glm::vec3(1.5f, 1, 1.5f), true);
          break;
        case 1:
          t.SetTag("Coin");
          t.AddComponent<SphereCollider>(0.4f, true);
          break;
        case 2:
          t.SetTag("IceField");
          t.AddComponent<BoxCollider>(glm::vec3(2.5f, 0.2f, 2.5f), true);
          break;
        default:
          t.SetTag("TrailObject");
          t.AddComponent<SphereCollider>(0.6f, true);
          break;
      }
    }
    // 20 characters: a root with its body, controller-like components and a capsule trigger.
    for (int i = 0; i < 20; ++i) {
      GameObject& c = engine.CreateObject("Character");
      c.SetTag("FireChar");
      c.SetLayer(*LayerMask::NameToLayer("Character"));
      c.AddComponent<Rigidbody>(true);
      c.AddComponent<Idle>();
      c.AddComponent<ContactCounter>();
      c.AddComponent<Idle>();
      c.AddComponent<CapsuleCollider>(0.4f, 1.8f, true).SetCenter({0, 0.9f, 0});
      characters.push_back(&c);
    }
    Walk();
    engine.Frame(Time::kFixedDeltaTime);
  }

  // Every character walks its own circle at about 3.5 m/s.
  void Walk() {
    angle += 0.02f * 0.5f;
    for (size_t i = 0; i < characters.size(); ++i) {
      const float fi = static_cast<float>(i);
      const float a = angle + fi * 0.7f;
      const glm::vec3 centre(-6.0f + 3.0f * static_cast<float>(i % 5), 0.0f, -6.0f + 4.0f * static_cast<float>(i / 5));
      characters[i]->GetTransform().SetPosition(centre + 7.0f * glm::vec3(std::cos(a), 0.0f, std::sin(a)));
    }
  }
};

// Argument: 1 with the level's 30 walls (the characters' triggers touch them too), 0 without.
void BM_PhysicsStep20Characters40Triggers(benchmark::State& state) {
  Level level(state.range(0) != 0);
  size_t contacts = 0;
  size_t candidates = 0;
  for (auto _ : state) {
    level.Walk();
    level.world.OnPhysicsStep(Time::kFixedDeltaTime);
    contacts += level.world.ContactCount();
    candidates += level.world.CandidatePairCount();
  }
  const auto steps = static_cast<double>(state.iterations());
  state.counters["contacts_per_step"] = static_cast<double>(contacts) / steps;
  state.counters["candidate_pairs"] = static_cast<double>(candidates) / steps;
  state.counters["bodies"] = static_cast<double>(level.world.RegisteredCount());
}
BENCHMARK(BM_PhysicsStep20Characters40Triggers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Sight-line rays like the freeze sensor's: from a king's eye at 1.5 m towards points around the
// arena, 20 m long, against the level's obstacles.
void BM_RaycastAgainstLevelWalls(benchmark::State& state) {
  Level level;
  const LayerMask mask = LayerMask::GetMask({"Obstacle"});
  std::vector<glm::vec3> directions;
  for (int i = 0; i < 64; ++i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / 64.0f;
    directions.emplace_back(std::cos(a), -0.02f, std::sin(a));
  }
  const glm::vec3 eye(0.5f, 1.5f, 0.5f);
  level.world.Raycast(eye, directions[0], 20.0f, mask);  // this frame's sync
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const auto hit = level.world.Raycast(eye, directions[i++ & 63u], 20.0f, mask);
    hits += hit ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAgainstLevelWalls);

// The check the first query of a frame makes when nothing moved: 90 colliders.
void BM_SyncTransformsNothingMoved(benchmark::State& state) {
  Level level;
  for (auto _ : state) level.world.SyncTransforms();
}
BENCHMARK(BM_SyncTransformsNothingMoved);

}  // namespace
