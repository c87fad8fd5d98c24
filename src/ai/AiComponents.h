#pragma once
// Puts the three AI components at the disposal of the character templates: the templates name their AI
// ("SimpleFireCharAI", "SimpleKingAI", "TutorialKingAI") and the engine's CharacterAiRegistry makes it.
// The tutorial king takes its waypoints and speed from the layout (its speed defaults to the template's
// agent speed).
namespace platform {
class Engine;
}

namespace emberfrost {

void RegisterAiComponents(platform::Engine& engine);

}  // namespace emberfrost
