#pragma once
// A small world for the AI tests: bare fire characters and kings on the physics world (no navigation
// mesh, so destinations are recorded by the agent-less Actor and the test moves characters itself),
// candles, and a draw source the test scripts.
#include "world/WorldFixture.h"

#include "ai/AIHelper.h"
#include "ai/AiDraws.h"
#include "ai/SimpleFireCharAI.h"
#include "ai/SimpleKingAI.h"
#include "characters/Frostgaze.h"
#include "characters/Target.h"
#include "match/IPlayerControl.h"
#include "platform/runtime/Transform.h"
#include "world/Candle.h"
#include "characters/DistanceTrigger.h"

#include <deque>

namespace emberfrost::testing {

// Hands out the scripted values first; unscripted draws come from a seeded Random. Counts every draw.
class ScriptedDraws : public AiDraws {
 public:
  std::deque<int> ints;
  std::deque<float> floats;
  std::deque<uint64_t> keys;
  int intDraws = 0, floatDraws = 0, keyDraws = 0;

  int Range(int minInclusive, int maxExclusive) override {
    ++intDraws;
    if (ints.empty()) return fallback_.Range(minInclusive, maxExclusive);
    const int v = ints.front();
    ints.pop_front();
    return v;
  }
  float Range(float min, float max) override {
    ++floatDraws;
    if (floats.empty()) return fallback_.Range(min, max);
    const float v = floats.front();
    floats.pop_front();
    return v;
  }
  uint64_t ShuffleKey() override {
    ++keyDraws;
    if (keys.empty()) return fallback_.NextBits();
    const uint64_t v = keys.front();
    keys.pop_front();
    return v;
  }

 private:
  platform::Random fallback_{17};
};

// The match controller's view of a player's controller: only the character matters to the roster.
class FakePlayerControl : public IPlayerControl {
 public:
  explicit FakePlayerControl(platform::Transform& t) : transform_(t) {}
  void EnableJoystick() override {}
  void DisableJoystick() override {}
  void GrantStartBoost() override {}
  PlayerEvents& Events() override { return events_; }
  platform::Transform& PlayerTransform() override { return transform_; }

 private:
  platform::Transform& transform_;
  PlayerEvents events_;
};

struct AiRig : WorldFixture {
  explicit AiRig(int level = 5) : WorldFixture(level) {}

  // A fire character with its off-screen marker (off, as in the template) and its AI.
  SimpleFireCharAI& AddFireAI(glm::vec3 at, const std::string& name = "FireAI") {
    FireChar& f = AddFireChar(at, name);
    f.Object().AddComponent<Target>().SetEnabled(false);
    auto& ai = f.Object().AddComponent<SimpleFireCharAI>();
    ai.SetDraws(&draws);
    return ai;
  }
  FireChar& AddPlayerFireChar(glm::vec3 at) {
    FireChar& f = AddFireChar(at, "Player");
    f.SetAsPlayer();
    return f;
  }
  // An ice king with its sensor (touch only: a zero-width sector) and proximity trigger child.
  IceChar& AddKing(glm::vec3 at, const std::string& name = "King") {
    platform::GameObject& o = engine.CreateObject(name);
    o.SetTag("IceChar");
    o.GetTransform().SetPosition(at);
    auto& king = o.AddComponent<IceChar>();
    auto& sensor = o.AddComponent<Frostgaze>();
    sensor.vision_range = 0.001f;
    sensor.touch_range = 0.001f;
    platform::GameObject& proximity = engine.CreateObject("Proximity", &o.GetTransform());
    proximity.AddComponent<DistanceTrigger>();
    return king;
  }
  template <typename Ai>
  Ai& AddKingAI(glm::vec3 at) {
    auto& ai = AddKing(at).Object().template AddComponent<Ai>();
    ai.SetDraws(&draws);
    return ai;
  }
  Candle& AddCandle(glm::vec3 at, bool lit = false, float radius = 1.0f) {
    platform::GameObject& o = engine.CreateObject("Candle");
    o.SetTag("Candle");
    o.GetTransform().SetPosition(at);
    o.AddComponent<platform::SphereCollider>(radius, true);
    auto& c = o.AddComponent<Candle>();
    c.SetData(data.candleLitTime);
    if (lit) c.LightManually();
    return c;
  }
  // A trigger volume with a tag (ice fields).
  platform::GameObject& AddZone(glm::vec3 at, const std::string& tag, float radius = 1.0f) {
    platform::GameObject& o = engine.CreateObject(tag);
    o.SetTag(tag);
    o.GetTransform().SetPosition(at);
    o.AddComponent<platform::SphereCollider>(radius, true);
    return o;
  }
  // SetTutorialConfig and SetData, as the roster does.
  template <typename Ai>
  Ai& Configure(Ai& ai, GameMode mode, int forLevel = 5) {
    ai.SetTutorialConfig(Rules(forLevel));
    ai.SetData(data, mode);
    return ai;
  }

  ScriptedDraws draws;
};

}  // namespace emberfrost::testing
