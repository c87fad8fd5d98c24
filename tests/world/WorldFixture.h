#pragma once
// An engine with the physics and navigation worlds and the game's content, stepped in 1/50 s frames
// (one physics step per frame), for the level and character tests.
#include "characters/Actor.h"
#include "characters/CharacterTemplate.h"
#include "characters/FireChar.h"
#include "characters/Frostgaze.h"
#include "characters/NameSource.h"
#include "core/GameData.h"
#include "platform/content/Content.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "core/LevelRules.h"
#include "world/MapController.h"

#include <memory>
#include <string>

namespace emberfrost::testing {

inline std::string ContentRoot() { return std::string(EMBERFROST_SOURCE_DIR) + "/content"; }

class WorldFixture {
 public:
  static constexpr double kFrame = 0.02;

  explicit WorldFixture(int level = 5) : level(level) {
    platform::PhysicsWorld::Install(engine);
    nav = &engine.AddService(std::make_unique<platform::NavigationWorld>(engine));
    engine.AddSystem(nav);
    content = &engine.AddService(std::make_unique<platform::Content>(ContentRoot()));
  }

  // The rules of `level` (the fixture's level when none), with the tuning record `data` and the content's
  // regular layouts, as the gameplay scene makes them.
  LevelRules Rules() { return Rules(level); }
  LevelRules Rules(int forLevel) {
    const LevelCatalogue& catalogue = LoadLevelCatalogue(*content);
    return LevelRules::Make(forLevel, data, static_cast<int>(catalogue.regular.size()), &catalogue.difficulty);
  }

  void Frame() { engine.Frame(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  uint64_t Steps() const { return engine.GetTime().physicsStepCount; }

  // A bare fire character (trigger capsule, kinematic body, FireChar, marker) at `at`.
  FireChar& AddFireChar(glm::vec3 at, const std::string& name = "Fire") {
    platform::GameObject& o = engine.CreateObject(name);
    o.SetTag("FireChar");
    o.GetTransform().SetPosition(at);
    o.AddComponent<platform::Rigidbody>(true);
    o.AddComponent<platform::CapsuleCollider>(0.4f, 1.4f, true).SetCenter({0, 0.7f, 0});
    auto& f = o.AddComponent<FireChar>();
    o.AddComponent<VisionTarget>();
    return f;
  }
  // The real templates from content.
  CharacterTemplate FireTemplate() { return LoadCharacterTemplate(*content, kFireCharTemplateFile); }
  CharacterTemplate KingTemplate() { return LoadCharacterTemplate(*content, kIceKingTemplateFile); }

  int level;
  platform::Engine engine;
  platform::NavigationWorld* nav = nullptr;
  platform::Content* content = nullptr;
  GameData data;
};

}  // namespace emberfrost::testing
