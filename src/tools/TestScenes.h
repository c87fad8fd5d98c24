#pragma once
// The developers' test scenes, each reachable with `emberfrost --scene NAME`:
//   "SkinTest": one character model on a turntable, with buttons for the SkinTest rig's looks
//               (content/tools/skin_test.json names the model, its body part, the costumes and materials);
//   "NavMeshTester": a small walled floor with obstacles and one agent; a click or tap sends the agent
//               there, and a readout shows its measured velocity.
namespace platform {
class Engine;
}

namespace emberfrost {

inline constexpr const char* kSkinTestScene = "SkinTest";
inline constexpr const char* kNavMeshTesterScene = "NavMeshTester";
inline constexpr const char* kSkinTestFile = "tools/skin_test.json";

void RegisterTestScenes(platform::Engine& engine);

void BuildSkinTestScene(platform::Engine& engine);
void BuildNavMeshTesterScene(platform::Engine& engine);

}  // namespace emberfrost
