// Headless runs leave out the work that only a picture needs (turning pickups, particle motion, poses,
// name labels facing the camera, the interface's layout in frames that read no place in it, ...). Whether that work is done must not change the game: the same
// seeded autopilot levels, with the pictures' work done and left out, report the same levels, play the
// same sounds and leave every character where the other run left it.
#include "app/App.h"
#include "app/AutoplayReport.h"
#include "app/Autopilot.h"
#include "app/EngineSetup.h"
#include "platform/audio/AudioManager.h"
#include "platform/audio/RecordingBackend.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/prefs/PrefsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace emberfrost::testing {
namespace {

struct Played {
  std::string reports;
  std::vector<std::string> sounds;
  std::vector<std::string> positions;  // of every character, at every scene load and at the end
};

Played Play(bool drawing, int levels, uint64_t seed, app::Autopilot::Skill skill) {
  platform::testing::TempDir data;
  app::Options options;
  options.headless = true;
  options.autoplay = true;
  options.dataDir = data.Path().string();
  options.contentDir = (std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content").string();
  options.seed = seed;
  options.level = 4;
  options.ads = "mixed";
  platform::Engine engine(seed);
  engine.SetDrawing(drawing);
  app::InstallEngineServices(engine, options, app::HostKind::Headless);
  app::RegisterScenes(engine, options);
  std::ostringstream reports;
  Played played;
  {
    app::AutoplayReport report(engine, reports, true);
    app::Autopilot pilot(app::Autopilot::Side::Auto, skill, seed);
    engine.LoadSceneNow(app::StartupSceneName(options));
    auto where = [&] {
      std::ostringstream line;
      for (const platform::NavMeshAgent* a : engine.FindObjectsOfType<platform::NavMeshAgent>()) {
        const glm::vec3 p = a->GetTransform().Position();
        line << p.x << ',' << p.z << ' ';
      }
      played.positions.push_back(line.str());
    };
    uint64_t loads = engine.SceneLoadCount();
    for (int i = 0; i < levels * 60 * 90 && report.LevelsReported() < levels; ++i) {
      engine.GetInput().BeginFrame();
      pilot.BeforeFrame(engine);
      engine.Frame(1.0 / 60.0);
      if (engine.SceneLoadCount() != loads) {
        loads = engine.SceneLoadCount();
        where();
      }
    }
    where();
    report.Finish();
  }
  played.reports = reports.str();
  auto& backend = static_cast<platform::RecordingBackend&>(engine.GetService<platform::AudioManager>()->Backend());
  played.sounds = backend.PlayedGroups();
  return played;
}

TEST(HeadlessSkips, LeavingOutThePicturesWorkChangesNothingTheGameDoes) {
  struct Case {
    uint64_t seed;
    app::Autopilot::Skill skill;
  } cases[] = {{3, app::Autopilot::Skill::Casual}, {8, app::Autopilot::Skill::Novice}};
  for (const Case& c : cases) {
    const Played drawn = Play(true, 4, c.seed, c.skill);
    const Played headless = Play(false, 4, c.seed, c.skill);
    ASSERT_EQ(std::count(drawn.reports.begin(), drawn.reports.end(), '\n'), 4) << drawn.reports;
    EXPECT_EQ(headless.reports, drawn.reports) << "seed " << c.seed;
    EXPECT_EQ(headless.sounds, drawn.sounds) << "seed " << c.seed;
    EXPECT_GT(drawn.sounds.size(), 20u);
    EXPECT_EQ(headless.positions, drawn.positions) << "seed " << c.seed;
  }
}

}  // namespace
}  // namespace emberfrost::testing
