#pragma once
// Levels played by the autopilot in this process (the headless host's set-up, levels chained by their
// post-match flows), with every navigation agent watched after every frame: where it stands must be on
// the walkable area, it must not jump (a jump is how a character would pass through a wall), and no two
// may stand one inside the other.
#include "app/App.h"
#include "app/AutoplayReport.h"
#include "app/Autopilot.h"
#include "app/EngineSetup.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <glm/geometric.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace emberfrost::testing {

struct SteeringWatch {
  // Two agents closer than this share of their radii's sum stand inside each other.
  static constexpr float kInside = 0.5f;
  static constexpr float kOnMesh = 0.02f;  // [m] from the nearest mesh point
  static constexpr float kJump = 0.6f;     // [m] in one frame (a boosted player walks 0.25 m)

  int levels = 0;
  int64_t frames = 0;
  int64_t agentFrames = 0;  // agents watched, summed over the frames
  int offMesh = 0, jumps = 0, inside = 0;
  float closest = 1e9f;             // smallest distance between two agents over the sum of their radii
  std::vector<std::string> faults;  // the first few, said

  void Fault(std::string what) {
    if (faults.size() < 10) faults.push_back(std::move(what));
  }

  // Plays `levelCount` levels from level 1 with the autopilot choosing sides in turn.
  void Play(int levelCount, uint64_t seed) {
    platform::testing::TempDir data;
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.dataDir = data.Path().string();
    options.contentDir = (std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content").string();
    options.seed = seed;
    options.ads = "skip";
    platform::Engine engine(seed);
    engine.SetDrawing(false);
    app::InstallEngineServices(engine, options, app::HostKind::Headless);
    app::RegisterScenes(engine, options);
    std::ostringstream reports;
    app::AutoplayReport report(engine, reports, true);
    app::Autopilot pilot(app::Autopilot::Side::Auto, app::Autopilot::Skill::Casual, seed);
    engine.LoadSceneNow(app::StartupSceneName(options));
    std::map<const platform::NavMeshAgent*, glm::vec3> last;
    uint64_t loads = engine.SceneLoadCount();
    const int64_t limit = static_cast<int64_t>(levelCount) * 60 * 90;  // far more than a level takes
    for (int64_t i = 0; i < limit && report.LevelsReported() < levelCount; ++i) {
      engine.GetInput().BeginFrame();
      pilot.BeforeFrame(engine);
      engine.Frame(1.0 / 60.0);
      ++frames;
      if (engine.SceneLoadCount() != loads) {
        loads = engine.SceneLoadCount();
        last.clear();
      }
      Check(engine, last, report.LevelsReported() + 1);
    }
    levels = report.LevelsReported();
  }

  static std::string Describe(const platform::NavMeshAgent& a) {
    const glm::vec3 p = a.GetTransform().Position();
    return "'" + a.Object().Name() + "' (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")" +
           (a.isStopped ? " stopped" : "") + (a.HasDestination() ? " on its way" : " steered");
  }

  void Check(platform::Engine& engine, std::map<const platform::NavMeshAgent*, glm::vec3>& last, int level) {
    auto* world = engine.GetService<platform::NavigationWorld>();
    if (!world || !world->HasMesh()) return;
    std::vector<platform::NavMeshAgent*> placed;
    for (platform::NavMeshAgent* a : engine.FindObjectsOfType<platform::NavMeshAgent>())
      if (a->IsOnNavMesh()) placed.push_back(a);
    for (platform::NavMeshAgent* a : placed) {
      ++agentFrames;
      const glm::vec3 p = a->GetTransform().Position();
      const auto on = world->SamplePosition(p, 0.5f);
      if (!on || glm::distance(*on, p) > kOnMesh) {
        ++offMesh;
        Fault("level " + std::to_string(level) + ": '" + a->Object().Name() + "' off the mesh at (" +
              std::to_string(p.x) + ", " + std::to_string(p.z) + ")");
      }
      auto seen = last.find(a);
      if (seen != last.end() && glm::distance(seen->second, p) > kJump) {
        ++jumps;
        Fault("level " + std::to_string(level) + ": '" + a->Object().Name() + "' jumped " +
              std::to_string(glm::distance(seen->second, p)) + " m in one frame");
      }
      last[a] = p;
    }
    for (size_t i = 0; i < placed.size(); ++i)
      for (size_t j = i + 1; j < placed.size(); ++j) {
        glm::vec3 d = placed[i]->GetTransform().Position() - placed[j]->GetTransform().Position();
        d.y = 0.0f;
        const float share = glm::length(d) / (placed[i]->radius + placed[j]->radius);
        closest = std::min(closest, share);
        if (share < kInside) {
          ++inside;
          Fault("level " + std::to_string(level) + ": " + Describe(*placed[i]) + " and " + Describe(*placed[j]) +
                " at " + std::to_string(share) + " of their radii apart");
        }
      }
  }
};

}  // namespace emberfrost::testing
