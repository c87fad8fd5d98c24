#pragma once
// Small arenas for the navigation tests: boxes in world space and an engine with the world.
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/runtime/Engine.h"

#include <glm/gtc/matrix_transform.hpp>

#include <memory>

namespace navtest {

constexpr double kFrame = 1.0 / 60.0;

// An axis-aligned box from its centre and full size, turned by yawDegrees about its centre.
inline platform::NavBox Box(glm::vec3 centre, glm::vec3 size, float yawDegrees = 0.0f) {
  platform::NavBox b;
  b.world = glm::rotate(glm::translate(glm::mat4(1.0f), centre), glm::radians(yawDegrees), glm::vec3(0, 1, 0));
  b.halfExtents = size * 0.5f;
  return b;
}

// A floor whose top is y = 0, spanning x and z from min to max.
inline platform::NavBox Floor(float minX, float minZ, float maxX, float maxZ) {
  return Box({(minX + maxX) * 0.5f, -0.1f, (minZ + maxZ) * 0.5f}, {maxX - minX, 0.2f, maxZ - minZ});
}

// A wall standing on the floor, 2 m high.
inline platform::NavBox Wall(float minX, float minZ, float maxX, float maxZ, float height = 2.0f) {
  return Box({(minX + maxX) * 0.5f, height * 0.5f, (minZ + maxZ) * 0.5f}, {maxX - minX, height, maxZ - minZ});
}

// 20 x 20 m floor (0..20) with a wall across x = 9..11 from z = 0 to z = 15: the way from one
// side to the other goes round the wall's end at z = 15..20.
inline platform::NavBuildInput WallArena() {
  platform::NavBuildInput in;
  in.walkable.push_back(Floor(0, 0, 20, 20));
  in.obstacles.push_back(Wall(9, 0, 11, 15));
  return in;
}

// 30 x 30 m open arena centred on the origin.
inline platform::NavBuildInput OpenArena() {
  platform::NavBuildInput in;
  in.walkable.push_back(Floor(-15, -15, 15, 15));
  return in;
}

struct NavEngine {
  platform::Engine engine;
  platform::NavigationWorld& world;

  NavEngine() : world(engine.AddService(std::make_unique<platform::NavigationWorld>(engine))) {
    engine.AddSystem(&world);
  }

  platform::NavMeshAgent& Agent(glm::vec3 at, const char* name = "agent") {
    platform::GameObject& o = engine.CreateObject(name);
    o.GetTransform().SetPosition(at);
    return o.AddComponent<platform::NavMeshAgent>();
  }

  void Run(double seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
  }
};

}  // namespace navtest
