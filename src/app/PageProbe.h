#pragma once
// What the browser page's tests read of the running game (platform::SetPageProbe): one JSON object with
// the scene, the stored and the current level, whether a level is in play and on which side, the
// player's position and the frames drawn.
#include <cstdint>
#include <string>

namespace platform {
class Engine;
}

namespace emberfrost::app {

std::string PageProbeJson(platform::Engine& engine, int64_t frames);

}  // namespace emberfrost::app
