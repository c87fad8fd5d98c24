#pragma once
// One drawn frame of the game in a window: the scene through the live camera (or a default view), then
// the game's interface. Shared by the window host and the gallery so both draw the same pictures.
#include "platform/render/ModelPictures.h"
#include "platform/render/Renderer3D.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/SceneResolution.h"
#include "platform/render/UiDraw.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/GameViewport.h"

#include <vector>

namespace platform {
class Engine;
class Window;
}  // namespace platform

namespace emberfrost::app {

class WindowFrame {
 public:
  // Needs the window's GL context; throws RenderError. `glyphs`: what the fonts bake besides Latin-1, the
  // string tables' characters (StringTable::Glyphs).
  WindowFrame(platform::Window& window, std::vector<char32_t> glyphs);
  // Draws the engine's scene and interface into the window's back buffer (before Window::Present): the
  // picture in the window's game viewport, bars beside it when the window is wider than the layout takes.
  void Draw(platform::Engine& engine);
  // Where the picture goes in the window as it is now (window pixels); the host maps pointers with it.
  platform::GameViewport Viewport() const;
  // A drawn frame's time since the one before began: the 3D scene's resolution follows these (see
  // platform::SceneResolution). Runs that must draw the same pictures every time never call it.
  void NoteFrameTime(double seconds);
  // The rung of resolution frames are drawn at now: framebuffer and 3D scene pixels per window pixel.
  platform::PixelRatios Ratios() const;
  // The 3D scene as last drawn: its size in pixels.
  glm::ivec2 SceneSize() const { return renderer_.LastFrameStats().sceneSize; }
  platform::Renderer3D& Renderer() { return renderer_; }
  // The texts of the frame last drawn that do not show whole (UiDrawer::TextFaults).
  std::vector<platform::UiDrawer::TextFault> TextFaults(platform::Engine& engine) {
    return uiDrawer_.TextFaults(engine);
  }
  const platform::PictureTextures& Pictures() const { return pictures_; }

 private:
  platform::Window& window_;
  platform::Renderer3D renderer_;
  platform::UiRenderer ui_;
  platform::PictureTextures pictures_;  // the model pictures the interface shows, drawn on first use
  platform::SceneRenderer sceneRenderer_;
  platform::UiDrawer uiDrawer_;
  platform::SceneResolution resolution_;
  float PixelRatio() const;  // framebuffer pixels per window pixel, as the framebuffer is now
};

// Whether the window shows the engine's state after this frame: not while a scene that has just been
// loaded waits for its first frame (its objects not yet set up).
bool ShowsFrame(const platform::Engine& engine);

// The window's limiter paces at the frame rate the game asked the engine for (the profile asks for 60 at
// start-up); while the game asks for none (-1) the window keeps its own. Called once per frame.
void FollowTargetFrameRate(const platform::Engine& engine, platform::Window& window);

}  // namespace emberfrost::app
