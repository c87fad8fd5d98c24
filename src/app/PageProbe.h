#pragma once
// What the browser page's tests read of the running game (platform::SetPageProbe): one JSON object with
// the scene, the game's clock, the stored and the current level, whether a level is in play and on which side, the
// player's position, the stick's reading, the frames drawn, where the game's picture sits in the window, and the buttons a tap
// could press with their centres in window pixels (the page's CSS pixels); the 3D scene's resolution.
#include "platform/render/SceneResolution.h"
#include "platform/ui/GameViewport.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>

namespace platform {
class Engine;
}

namespace emberfrost::app {

// The resolution frames are drawn at: framebuffer and 3D scene pixels per window pixel (0: not known),
// and the scene's size in pixels as last drawn.
struct ProbedScene {
  platform::PixelRatios ratios{0.0f, 0.0f};
  glm::ivec2 size{0};
};

std::string PageProbeJson(platform::Engine& engine, int64_t frames, const platform::GameViewport& picture,
                          const ProbedScene& scene = {});

}  // namespace emberfrost::app
