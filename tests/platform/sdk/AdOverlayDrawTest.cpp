// The ad overlay drawn in a real window by the interface drawer, checked by its pixels (the PNGs are
// left in the temp directory for a look by eye). Skipped where no GL 3.3 context can be made.
#include "platform/render/Renderer3D.h"
#include "platform/render/Screenshot.h"
#include "platform/render/UiDraw.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/Window.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

namespace platform {
namespace {

const glm::vec4 kClear{0.11f, 0.13f, 0.20f, 1.0f};

bool Near(glm::u8vec4 pixel, glm::vec3 expected, float tolerance) {
  const glm::vec3 p = glm::vec3(pixel) / 255.0f;
  return glm::all(glm::lessThanEqual(glm::abs(p - expected), glm::vec3(tolerance)));
}

class AdOverlayDrawTest : public ::testing::Test {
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
    renderer_ = std::make_unique<Renderer3D>();
    ui_ = std::make_unique<UiRenderer>(*window_);
    engine_.GetInput().SetScreenSize(glm::vec2(window_->WindowSize()));
    AdNetworkSettings settings;
    settings.overlay = true;
    settings.viewer = AdViewer::Player;
    settings.loadSeconds = 0.0f;
    settings.rewardedSeconds = 2.0f;
    ads_ = std::make_unique<AdNetwork>(engine_, settings);
    engine_.AddSystem(ads_.get());
    ads_->Init("0badc0de", {AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Offerwall, AdUnit::Banner});
    ads_->LoadBanner("BANNER", BannerPosition::Bottom);
    Frames(2);
  }
  void TearDown() override {
    if (ads_) engine_.RemoveSystem(ads_.get());
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Frame(1.0 / 60.0);
  }
  Image Draw(const char* name) {
    const glm::vec2 size(window_->WindowSize());
    const glm::mat4 viewProjection = glm::ortho(0.0f, size.x, 0.0f, size.y, -1.0f, 1.0f);
    UiDrawer drawer(*ui_);
    Image image;
    for (int frame = 0; frame < 2; ++frame) {
      window_->PollEvents();
      renderer_->BeginFrame(window_->DrawableSize(), kClear);
      renderer_->EndFrame();
      ui_->BeginFrame();
      drawer.Draw(engine_, viewProjection, ui_->BackgroundDrawList());
      ui_->EndFrame();
      image = CaptureFramebuffer();
      window_->Present();
    }
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    EXPECT_TRUE(SavePng(image, path));
    std::cout << "ad overlay: " << path << "\n";
    return image;
  }
  glm::u8vec4 At(const Image& image, GameObject& object, glm::vec2 offset = {0, 0}) const {
    const glm::vec2 p = object.GetComponent<RectTransform>()->WindowRect().Centre() + offset;
    return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer3D> renderer_;
  std::unique_ptr<UiRenderer> ui_;
  Engine engine_;
  std::unique_ptr<AdNetwork> ads_;
};

TEST_F(AdOverlayDrawTest, TheBannerIsAStripAtTheBottomAndTheAdCoversTheScreen) {
  AdOverlay& overlay = *ads_->OverlayWidgets();
  const Image banner = Draw("emberfrost_ad_banner.png");
  ASSERT_FALSE(banner.IsEmpty());
  EXPECT_TRUE(Near(banner.At(4, banner.height - 4), {0.95f, 0.93f, 0.85f}, 0.06f)) << "banner strip";
  EXPECT_TRUE(Near(banner.At(banner.width / 2, banner.height / 2), glm::vec3(kClear), 0.03f)) << "the game shows";

  ads_->ShowRewardedVideo();
  Frames(130);  // watched: the close button is up
  ASSERT_TRUE(overlay.CloseButton().Object().ActiveInHierarchy());
  const Image ad = Draw("emberfrost_ad_overlay.png");
  EXPECT_TRUE(Near(ad.At(4, ad.height - 4), {0.04f, 0.05f, 0.09f}, 0.04f)) << "the backdrop covers the banner";
  EXPECT_TRUE(Near(At(ad, overlay.CloseButton().Object(), {0, -20}), {0.85f, 0.28f, 0.25f}, 0.08f)) << "close";
}

}  // namespace
}  // namespace platform
