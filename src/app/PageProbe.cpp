#include "app/PageProbe.h"

#include "characters/Actor.h"
#include "core/ApplicationManager.h"
#include "core/GameMode.h"
#include "match/GameController.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Transform.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DynamicJoystick.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"
#include "world/MapController.h"

#include <nlohmann/json.hpp>

namespace emberfrost::app {

std::string PageProbeJson(platform::Engine& engine, int64_t frames, const platform::GameViewport& picture,
                          const ProbedScene& scene) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["scene"] = engine.ActiveScene();
  j["frames"] = frames;
  j["gameTime"] = engine.GetTime().time;  // the game's clock: it stands still while the game is paused
  if (const auto* store = engine.GetService<platform::PrefsStore>()) {
    j["storedLevel"] = store->GetInt("Level", 1);
    j["saved"] = store->IsPersistent();
  }
  if (const auto* app = engine.GetService<ApplicationManager>()) {
    j["level"] = app->level();
    j["gold"] = app->gold();
  }
  if (const auto* match = engine.FindObjectOfType<GameController>()) {
    j["running"] = match->isGameRunning();
    j["side"] = GameModeName(match->gameMode());
  }
  if (const auto* map = engine.FindObjectOfType<MapController>()) {
    if (const Actor* player = map->PlayerCharacter()) {
      const glm::vec3 p = player->GetTransform().Position();
      j["player"] = {p.x, p.z};
    }
  }
  // The stick in play: whether a finger holds it, its reading and where it sits (canvas units).
  if (const auto* stick = engine.FindObjectOfType<platform::DynamicJoystick>()) {
    j["stick"] = {{"shown", stick->IsShown()},
                  {"x", stick->Horizontal()},
                  {"y", stick->Vertical()},
                  {"base", {stick->BasePosition().x, stick->BasePosition().y}}};
  }
  j["picture"] = {picture.origin.x, picture.origin.y, picture.size.x, picture.size.y};
  if (scene.ratios.scene > 0.0f)
    j["sceneScale"] = {{"ratio", scene.ratios.scene},
                       {"framebuffer", scene.ratios.framebuffer},
                       {"size", {scene.size.x, scene.size.y}}};
  // What a tap could press now, where (window pixels: the page's CSS pixels) and what it says, so the
  // page's tests find a button by name however the layout moves it. The game counts from the picture's
  // corner; the page from the window's.
  nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
  for (platform::Selectable* s : platform::UiSystem::Of(engine).Focusable()) {
    platform::Canvas* canvas = s->GetCanvas();
    if (!canvas) continue;
    const glm::vec2 at = picture.origin + canvas->CanvasToWindow(s->Rect().CanvasRect().Centre());
    const platform::Transform* parent = s->GetTransform().Parent();
    const platform::Text* label = s->Object().GetComponentInChildren<platform::Text>();
    buttons.push_back({{"name", s->Object().Name()},
                       {"parent", parent ? parent->Object().Name() : std::string()},
                       {"label", label ? label->GetText() : std::string()},
                       {"x", at.x},
                       {"y", at.y}});
  }
  j["buttons"] = std::move(buttons);
  if (const auto* ad = engine.FindObjectOfType<platform::AdOverlay>(true)) {
    j["ad"] = {{"shown", ad->Screen().ActiveInHierarchy()}, {"countdown", ad->Countdown().GetText()}};
  }
  return j.dump();
}

}  // namespace emberfrost::app
