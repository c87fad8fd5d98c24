#include "app/PageProbe.h"

#include "characters/Actor.h"
#include "core/ApplicationManager.h"
#include "core/GameMode.h"
#include "match/GameController.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Transform.h"
#include "world/MapController.h"

#include <nlohmann/json.hpp>

namespace emberfrost::app {

std::string PageProbeJson(platform::Engine& engine, int64_t frames) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["scene"] = engine.ActiveScene();
  j["frames"] = frames;
  if (const auto* store = engine.GetService<platform::PrefsStore>()) {
    j["storedLevel"] = store->GetInt("Level", 1);
    j["saved"] = store->IsPersistent();
  }
  if (const ApplicationManager* app = ApplicationManager::instance) j["level"] = app->level();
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
  return j.dump();
}

}  // namespace emberfrost::app
