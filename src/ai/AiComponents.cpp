#include "ai/AiComponents.h"

#include "ai/SimpleFireCharAI.h"
#include "ai/SimpleKingAI.h"
#include "characters/CharacterTemplate.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/runtime/GameObject.h"

namespace emberfrost {

void RegisterAiComponents(platform::Engine& engine) {
  CharacterAiRegistry& registry = CharacterAiRegistry::Of(engine);
  registry.Register("SimpleFireCharAI", [](platform::GameObject& character, const AiConfig&) -> platform::Component& {
    return character.AddComponent<SimpleFireCharAI>();
  });
  registry.Register("SimpleKingAI", [](platform::GameObject& character, const AiConfig&) -> platform::Component& {
    return character.AddComponent<SimpleKingAI>();
  });
  registry.Register("TutorialKingAI",
                    [](platform::GameObject& character, const AiConfig& config) -> platform::Component& {
                      auto& ai = character.AddComponent<TutorialKingAI>();
                      ai.destinationTransforms = config.waypoints;
                      if (config.overrideSpeed) {
                        ai.overrideSpeed = *config.overrideSpeed;
                      } else if (auto* agent = character.GetComponent<platform::NavMeshAgent>()) {
                        ai.overrideSpeed = agent->speed;
                      }
                      return ai;
                    });
}

}  // namespace emberfrost
