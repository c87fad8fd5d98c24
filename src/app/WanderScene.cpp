// "WanderTest": an engine check scene. Ten agents wander a walled arena with obstacles, crossing
// four trigger pads that count their visits; every ten seconds the counts are logged.
#include "app/WanderScene.h"

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"
#include "platform/scene/Renderable.h"

#include <fmt/core.h>

namespace emberfrost::app {

namespace {

constexpr float kHalfArena = 12.0f;

// Keeps its object's NavMeshAgent walking: the first target is picked in Start, and another
// whenever less than 0.5 of the path remains. While a path is pending the agent is left alone, so
// a request still being worked out is not replaced. Without an agent it does nothing.
class Wanderer : public platform::Component {
 protected:
  void Start() override { PickTarget(); }
  void Update() override {
    auto* agent = Object().GetComponent<platform::NavMeshAgent>();
    if (agent && !agent->PathPending() && agent->RemainingDistance() < 0.5f) PickTarget();
  }

 private:
  void PickTarget() {
    auto* agent = Object().GetComponent<platform::NavMeshAgent>();
    if (!agent) return;
    platform::Random& random = GetEngine().GetRandom();
    // The walls' inner faces are at 12 - 0.25 = 11.75, so targets within 10 keep at least 1.75
    // from them. Both numbers come from the engine's shared generator, x before z because braces
    // evaluate left to right; an extra draw elsewhere shifts the targets that follow.
    agent->SetDestination({random.Range(-10.0f, 10.0f), 0.0f, random.Range(-10.0f, 10.0f)});
  }
};

// Counts the trigger callbacks of its own pad, whichever collider caused them. The totals are
// public for PadReport to read and are not reset, so each logged line covers the whole run so far.
class PadCounter : public platform::Component {
 public:
  int enters = 0;
  int exits = 0;
  int64_t stays = 0;

 protected:
  void OnTriggerEnter(platform::Collider&) override { ++enters; }
  void OnTriggerStay(platform::Collider&) override { ++stays; }
  void OnTriggerExit(platform::Collider&) override { ++exits; }
};

class PadReport : public platform::Component {
 protected:
  void Update() override {
    const double t = GetEngine().GetTime().time;
    if (t + 1e-6 < nextReport_) return;
    nextReport_ += 10.0;
    int enters = 0, exits = 0;
    int64_t stays = 0;
    for (PadCounter* pad : GetEngine().FindObjectsOfType<PadCounter>()) {
      enters += pad->enters;
      exits += pad->exits;
      stays += pad->stays;
    }
    platform::LogInfo(
        fmt::format("wander: {:.0f} s, pads entered {} times, left {} times, {} stays", t, enters, exits, stays));
  }

 private:
  double nextReport_ = 10.0;
};

// One size goes to the navigation source, the collider and the visible box, so what agents avoid,
// what they touch and what is drawn stay in step.
void AddBox(platform::Engine& engine, const char* name, glm::vec3 position, glm::vec3 size, glm::vec4 colour,
            platform::NavSourceKind kind) {
  platform::GameObject& o = engine.CreateObject(name);
  o.GetTransform().SetPosition(position);
  o.SetLayer(9);  // obstacles and floors block sight
  o.AddComponent<platform::NavMeshSource>(kind, size);
  auto& box = o.AddComponent<platform::BoxCollider>();
  box.SetSize(size);
  auto& look = o.AddComponent<platform::Renderable>();
  look.size = size;
  look.colour = colour;
}

}  // namespace

void RegisterWanderScene(platform::Engine& engine) {
  engine.RegisterScene("WanderTest", [](platform::Engine& e) {
    const glm::vec4 wall{0.62f, 0.58f, 0.72f, 1.0f};
    // Centred at -0.25 with a height of 0.5, the floor has its top at y = 0, the level on which
    // crates, pads and walkers stand.
    AddBox(e, "Floor", {0, -0.25f, 0}, {2 * kHalfArena, 0.5f, 2 * kHalfArena}, {0.55f, 0.72f, 0.45f, 1.0f},
           platform::NavSourceKind::Walkable);
    AddBox(e, "WallN", {0, 1, kHalfArena}, {2 * kHalfArena, 2, 0.5f}, wall, platform::NavSourceKind::Obstacle);
    AddBox(e, "WallS", {0, 1, -kHalfArena}, {2 * kHalfArena, 2, 0.5f}, wall, platform::NavSourceKind::Obstacle);
    AddBox(e, "WallE", {kHalfArena, 1, 0}, {0.5f, 2, 2 * kHalfArena}, wall, platform::NavSourceKind::Obstacle);
    AddBox(e, "WallW", {-kHalfArena, 1, 0}, {0.5f, 2, 2 * kHalfArena}, wall, platform::NavSourceKind::Obstacle);
    AddBox(e, "Crate1", {-4, 0.75f, 3}, {2, 1.5f, 2}, wall, platform::NavSourceKind::Obstacle);
    AddBox(e, "Crate2", {5, 0.75f, -2}, {3, 1.5f, 1}, wall, platform::NavSourceKind::Obstacle);
    AddBox(e, "Crate3", {0, 0.75f, -7}, {1, 1.5f, 4}, wall, platform::NavSourceKind::Obstacle);

    platform::NavBuildSettings settings;
    settings.agentRadius = 0.4f;
    // Runs after the floor, walls and crates exist, since it builds from the scene's sources; a
    // box added later would not be in this build. The radius of 0.4 matches the walkers' agents
    // and capsules below.
    if (auto* nav = e.GetService<platform::NavigationWorld>()) nav->RebuildFromScene(settings);

    const glm::vec3 pads[] = {{-7, 0, -7}, {7, 0, -7}, {-7, 0, 7}, {7, 0, 7}};
    for (const glm::vec3& p : pads) {
      platform::GameObject& pad = e.CreateObject("Pad");
      // Raised by half its height of 1, the trigger spans y = 0 to 1, where the walkers' capsules
      // pass through it.
      pad.GetTransform().SetPosition(p + glm::vec3(0, 0.5f, 0));
      auto& trigger = pad.AddComponent<platform::BoxCollider>();
      trigger.SetSize({3, 1, 3});
      trigger.SetTrigger(true);
      pad.AddComponent<PadCounter>();
      auto& look = pad.AddComponent<platform::Renderable>();
      look.shape = platform::Shape::Box;
      look.size = {3, 0.05f, 3};
      // Puts the 0.05 thick plate's centre at 0.5 - 0.48 = 0.02, so its top shows at 0.045, just
      // above the floor.
      look.offset = {0, -0.48f, 0};
      look.colour = {0.95f, 0.75f, 0.3f, 0.6f};
    }
    for (int i = 0; i < 10; ++i) {
      platform::GameObject& walker = e.CreateObject("Walker");
      // Stays inactive until the end of the loop body, so the walker becomes active with all its
      // components and settings in place.
      walker.SetActive(false);
      // Spreads the ten along x from -9 to 9 at z = -10, clear of Crate3, which begins at z = -9,
      // and outside the pads, which begin at -8.5.
      walker.GetTransform().SetPosition({-9.0f + 2.0f * static_cast<float>(i), 0.0f, -10.0f});
      walker.SetLayer(10);
      auto& agent = walker.AddComponent<platform::NavMeshAgent>();
      agent.speed = 3.0f;
      agent.radius = 0.4f;
      auto& body = walker.AddComponent<platform::CapsuleCollider>();
      body.SetRadius(0.4f);
      body.SetHeight(1.8f);
      // Half of the 1.8 height, so the capsule's foot is at the object's origin on the floor.
      body.SetCenter({0, 0.9f, 0});
      walker.AddComponent<platform::Rigidbody>().SetKinematic(true);
      walker.AddComponent<Wanderer>();
      auto& look = walker.AddComponent<platform::Renderable>();
      look.shape = platform::Shape::Capsule;
      look.size = {0.8f, 0.9f, 0.8f};
      look.offset = {0, 0.9f, 0};
      look.colour = {0.95f, 0.45f, 0.2f, 1.0f};
      look.castsShadow = true;
      walker.SetActive(true);
    }
    e.CreateObject("Report").AddComponent<PadReport>();
  });
}

}  // namespace emberfrost::app
