#pragma once
// The feedback controller of the gameplay scene as content describes it (content/feedback/fx_controller.json):
// its five haptic feedback players, the bonus-time text that pops and rises at a world position, and the
// flying coin, created in a layer of its own on top of the screens so that the coins fly over every panel.
namespace platform {
class Content;
class Engine;
class RectTransform;
class Transform;
}  // namespace platform

namespace emberfrost {

class FxController;
class UIController;

inline constexpr const char* kFxControllerFile = "feedback/fx_controller.json";

// `canvasRoot`: the screens' canvas object; `goldTarget`: the gold counter the coins fly to.
FxController& BuildFxController(platform::Engine& engine, platform::Content& content, platform::Transform& canvasRoot,
                                platform::RectTransform& goldTarget);

// The result screens' content hooks: the "youWinPanel" and "failPanel" sets (their jingles, played when
// each first shows in the level).
void ApplyResultScreenHooks(UIController& ui);

}  // namespace emberfrost
