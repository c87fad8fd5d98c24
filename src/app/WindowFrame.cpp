#include "app/WindowFrame.h"

#include "platform/camera/CameraSystem.h"
#include "platform/render/Window.h"
#include "platform/runtime/Engine.h"
#include "ui/GameScreens.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace emberfrost::app {

namespace {

platform::CameraView DefaultCamera(glm::ivec2 viewport) {
  platform::CameraView view;
  view.eye = {0.0f, 24.0f, -16.0f};
  // The world is left-handed (+X right, +Z forward): mirror the right-handed look-at on x.
  view.view = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
              glm::lookAt(view.eye, glm::vec3(0.0f, 0.0f, 1.5f), glm::vec3(0, 1, 0));
  const float aspect = viewport.y > 0 ? static_cast<float>(viewport.x) / static_cast<float>(viewport.y) : 0.5625f;
  view.projection = glm::perspective(glm::radians(50.0f), aspect, 0.1f, 200.0f);
  return view;
}

}  // namespace

namespace {
platform::UiConfig WithGlyphs(std::vector<char32_t> glyphs) {
  platform::UiConfig config;
  config.glyphs = std::move(glyphs);
  return config;
}
}  // namespace

WindowFrame::WindowFrame(platform::Window& window, std::vector<char32_t> glyphs)
    : window_(window),
      ui_(window, WithGlyphs(std::move(glyphs))),
      pictures_(renderer_, ui_),
      sceneRenderer_(renderer_),
      uiDrawer_(ui_) {
  // Past the arena's meadow the ground goes on in the meadow's lit colour up to a hazy horizon, so the
  // tilted cameras never look out at an empty band of clear colour.
  platform::SkySettings sky;
  sky.enabled = true;
  sky.zenith = {0.36f, 0.58f, 0.90f};
  sky.horizon = {0.80f, 0.86f, 0.90f};
  sky.ground = {0.365f, 0.557f, 0.337f};
  sky.groundBlend = 0.3f;
  renderer_.SetSky(sky);
  // Names over characters near the top or bottom edge stay readable beside the top bar and the banner.
  uiDrawer_.pictures = &pictures_;
  uiDrawer_.sceneTextInsets = {0.0f, emberfrost::kHudTopBand, 0.0f, emberfrost::kHudBottomBand};
}

platform::GameViewport WindowFrame::Viewport() const {
  return platform::FitGameViewport(glm::vec2(window_.WindowSize()));
}

float WindowFrame::PixelRatio() const {
  const glm::ivec2 windowSize = window_.WindowSize();
  return windowSize.y > 0 ? static_cast<float>(window_.DrawableSize().y) / static_cast<float>(windowSize.y) : 1.0f;
}

void WindowFrame::NoteFrameTime(double seconds) {
  resolution_.NoteFrame(seconds, window_.FramePeriod(), window_.ScreenPixelRatio(), window_.CanLowerPixelRatio());
}

platform::PixelRatios WindowFrame::Ratios() const {
  return resolution_.Ratios(window_.ScreenPixelRatio(), window_.CanLowerPixelRatio());
}

void WindowFrame::Draw(platform::Engine& engine) {
  // The framebuffer (where it can be lowered) and the 3D scene at the resolution the frame times allow;
  // the interface over the scene at the framebuffer's full one.
  const platform::PixelRatios ratios = Ratios();
  if (window_.CanLowerPixelRatio()) window_.SetPixelRatio(ratios.framebuffer);
  const glm::vec2 windowSize(window_.WindowSize());
  const platform::GameViewport viewport = Viewport();
  const glm::ivec2 drawable = window_.DrawableSize();
  const platform::PixelRect pixels = platform::ToFramebuffer(viewport, windowSize, drawable);
  platform::WindowArea area;
  area.framebufferSize = drawable;
  area.origin = pixels.origin;
  area.size = pixels.size;
  area.sceneScale = std::clamp(ratios.scene / PixelRatio(), 0.0f, 1.0f);
  renderer_.BeginFrame(area, glm::vec4(0.11f, 0.13f, 0.20f, 1.0f));
  ui_.SetViewport(viewport);
  glm::mat4 viewProjection(1.0f);
  auto* cameras = engine.GetService<platform::CameraSystem>();
  if (cameras && cameras->LiveCamera()) {
    cameras->SetScreenSize(viewport.size);
    renderer_.SetCamera(cameras->ViewMatrix(), cameras->ProjectionMatrix(), cameras->MainPose().position);
    viewProjection = cameras->ProjectionMatrix() * cameras->ViewMatrix();
  } else {
    const platform::CameraView camera = DefaultCamera(pixels.size);
    renderer_.SetCamera(camera.view, camera.projection, camera.eye);
    viewProjection = camera.projection * camera.view;
  }
  sceneRenderer_.Submit(engine);
  renderer_.EndFrame();
  ui_.BeginFrame();
  // The game's interface sits under any developer window ImGui draws itself.
  uiDrawer_.Draw(engine, viewProjection, ui_.BackgroundDrawList());
  ui_.EndFrame();
}

bool ShowsFrame(const platform::Engine& engine) { return !engine.IsSceneStarting(); }

void FollowTargetFrameRate(const platform::Engine& engine, platform::Window& window) {
  const int wanted = engine.GetTime().targetFrameRate;
  if (wanted > 0 && wanted != window.TargetFrameRate()) window.SetTargetFrameRate(wanted);
}

}  // namespace emberfrost::app
