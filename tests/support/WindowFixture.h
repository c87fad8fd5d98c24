// Fixtures for tests that draw in a real window: the X display when there is one, otherwise SDL's offscreen
// driver, which renders through EGL on the CPU. A test is skipped where no OpenGL 3.3 core context can be made.
#pragma once

#include "platform/render/Renderer3D.h"
#include "platform/render/Screenshot.h"
#include "platform/render/UiDraw.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/Window.h"
#include "platform/runtime/Engine.h"
#include "support/TempDir.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace platform {

// True when every channel of `pixel` is within `tolerance` of `expected` (colours in 0..1).
inline bool Near(const glm::u8vec4& pixel, const glm::vec3& expected, float tolerance) {
  const glm::vec3 p = glm::vec3(pixel) / 255.0f;
  return glm::all(glm::lessThanEqual(glm::abs(p - expected), glm::vec3(tolerance)));
}

// An unpaced window, opened before each test. A fixture built on it calls WindowFixture::SetUp() first and
// returns when IsSkipped().
class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    try {
      WindowConfig config;
      config.pacing = FramePacing::Unlimited;
      window_ = std::make_unique<Window>(config);
    } catch (const WindowError& e) {
      GTEST_SKIP() << e.what();
    }
  }

  // Where a test's picture goes: the folder EMBERFROST_TEST_SHOTS names, to keep the pictures for a look
  // by eye, or else the test's own scratch folder, removed with it.
  std::string ShotPath(const std::string& pngName) const {
    const char* keep = std::getenv("EMBERFROST_TEST_SHOTS");
    if (keep && *keep) {
      std::filesystem::create_directories(keep);
      return (std::filesystem::path(keep) / pngName).string();
    }
    return (shots_ / pngName).string();
  }

  std::unique_ptr<Window> window_;
  emberfrost::testing::TempDir shots_{"emberfrost-shots"};
};

// The window with both renderers and an engine whose interface fills it: DrawUi draws the engine's canvases
// over a cleared frame the way the game does.
class UiWindowFixture : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    renderer_ = std::make_unique<Renderer3D>();
    ui_ = std::make_unique<UiRenderer>(*window_);
    engine_.GetInput().SetScreenSize(glm::vec2(window_->WindowSize()));
  }

  // Draws two frames (the second has the fonts' texture for sure) and returns the last one; the picture is
  // saved as `pngName` (see ShotPath), its path printed after `label`.
  Image DrawUi(const glm::vec4& clear, const char* pngName, const char* label) {
    const glm::vec2 size(window_->WindowSize());
    const glm::mat4 viewProjection = glm::ortho(0.0f, size.x, 0.0f, size.y, -1.0f, 1.0f);
    UiDrawer drawer(*ui_);
    Image image;
    for (int frame = 0; frame < 2; ++frame) {
      window_->PollEvents();
      renderer_->BeginFrame(window_->DrawableSize(), clear);
      renderer_->EndFrame();
      ui_->BeginFrame();
      drawer.Draw(engine_, viewProjection, ui_->BackgroundDrawList());
      ui_->EndFrame();
      image = CaptureFramebuffer();
      window_->Present();
    }
    const std::string path = ShotPath(pngName);
    EXPECT_TRUE(SavePng(image, path));
    std::cout << label << ": " << path << "\n";
    return image;
  }

  std::unique_ptr<Renderer3D> renderer_;
  std::unique_ptr<UiRenderer> ui_;
  Engine engine_;
};

}  // namespace platform
