#pragma once

namespace platform {
class Engine;
}

namespace emberfrost::app {

// Registers "WanderTest", the engine check scene (--scene WanderTest).
void RegisterWanderScene(platform::Engine& engine);

}  // namespace emberfrost::app
