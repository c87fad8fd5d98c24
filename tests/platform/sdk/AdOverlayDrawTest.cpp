// The ad overlay drawn in a real window by the interface drawer, checked by its pixels (the PNGs are
// left in the temp directory for a look by eye). Skipped where no GL 3.3 context can be made.
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform {
namespace {

const glm::vec4 kClear{0.11f, 0.13f, 0.20f, 1.0f};

class AdOverlayDrawTest : public UiWindowFixture {
 protected:
  void SetUp() override {
    UiWindowFixture::SetUp();
    if (IsSkipped()) return;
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
  Image Draw(const char* name) { return DrawUi(kClear, name, "ad overlay"); }
  glm::u8vec4 At(const Image& image, GameObject& object, glm::vec2 offset = {0, 0}) const {
    const glm::vec2 p = object.GetComponent<RectTransform>()->WindowRect().Centre() + offset;
    return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }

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
