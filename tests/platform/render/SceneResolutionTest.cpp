// The 3D scene's resolution: the ladder a series of frame times walks (cap, steps down on slow frames,
// back up after a calm, a rung that proved slow never tried again), and the scene drawn at a lower
// resolution under an interface that keeps the full one.
#include "platform/render/Renderer3D.h"
#include "platform/render/SceneResolution.h"
#include "platform/render/Screenshot.h"
#include "platform/render/UiRenderer.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace platform {
namespace {

constexpr double kBudget = 1.0 / 60.0;
constexpr double kMissed = 2.0 / 60.0;  // a frame that missed its display refresh

// Feeds `frames` frames at a ratio-3 screen, each taking what `cost` says at the rung it is drawn at.
void Feed(SceneResolution& resolution, int frames, const std::function<double(int rung)>& cost, float ratio = 3.0f) {
  for (int i = 0; i < frames; ++i) resolution.NoteFrame(cost(resolution.Rung()), kBudget, ratio);
}

TEST(SceneResolutionTest, TheCapAndTheLadderFollowTheScreensPixelRatio) {
  const SceneResolution resolution;
  struct Case {
    float pixelRatio, sceneRatio, scale;
    int lowestRung;
  };
  for (const Case& c : {Case{3.0f, 2.0f, 2.0f / 3.0f, 4}, Case{2.0f, 2.0f, 1.0f, 4}, Case{1.5f, 1.5f, 1.0f, 2},
                        Case{1.0f, 1.0f, 1.0f, 0}, Case{0.5f, 0.5f, 1.0f, 0}}) {
    SCOPED_TRACE(c.pixelRatio);
    EXPECT_FLOAT_EQ(resolution.SceneRatio(c.pixelRatio), c.sceneRatio);
    EXPECT_FLOAT_EQ(resolution.Scale(c.pixelRatio), c.scale);
    EXPECT_EQ(resolution.LowestRung(c.pixelRatio), c.lowestRung);
  }
  EXPECT_FLOAT_EQ(resolution.Scale(std::numeric_limits<float>::quiet_NaN()), 1.0f) << "an unknown ratio draws as 1";
}

TEST(SceneResolutionTest, SlowFramesWalkDownOneRungAtATimeToTheFloorAndStayThere) {
  SceneResolution resolution;
  std::vector<float> ratios{resolution.SceneRatio(3.0f)};
  for (int judgement = 0; judgement < 8; ++judgement) {
    Feed(resolution, 30, [](int) { return kMissed; });
    if (resolution.SceneRatio(3.0f) != ratios.back()) ratios.push_back(resolution.SceneRatio(3.0f));
  }
  ASSERT_EQ(ratios.size(), 5u) << "2, then four rungs down to 1";
  for (std::size_t i = 0; i + 1 < ratios.size(); ++i) EXPECT_NEAR(ratios[i], 2.0f * std::pow(0.84f, float(i)), 1e-4f);
  EXPECT_FLOAT_EQ(ratios.back(), 1.0f) << "the last rung is the floor itself";
  EXPECT_EQ(resolution.Changes(), 4);
  // A screen of ratio 1 has nothing to give: slow frames leave it as it is.
  SceneResolution plain;
  Feed(
      plain, 600, [](int) { return kMissed; }, 1.0f);
  EXPECT_EQ(plain.Changes(), 0);
  EXPECT_FLOAT_EQ(plain.Scale(1.0f), 1.0f);
}

TEST(SceneResolutionTest, FramesOnBudgetStallsAndAStrayMissedFrameMoveNothing) {
  struct Case {
    const char* what;
    std::function<double(int frame)> time;
  };
  const std::vector<Case> cases{
      {"every frame on time", [](int) { return kBudget; }},
      {"a missed refresh in every 30 frames", [](int f) { return f % 30 == 7 ? kMissed : kBudget; }},
      {"a stall of loading every 100 frames", [](int f) { return f % 100 == 50 ? 2.0 : kBudget; }},
      {"times that are no times", [](int f) { return f % 3 == 0   ? -1.0
                                                     : f % 3 == 1 ? std::nan("")
                                                                  : kBudget; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneResolution resolution;
    for (int f = 0; f < 20000; ++f) resolution.NoteFrame(c.time(f), kBudget, 3.0f);
    EXPECT_EQ(resolution.Changes(), 0);
    EXPECT_EQ(resolution.Rung(), 0);
  }
  SceneResolution noBudget;
  for (int f = 0; f < 1000; ++f) noBudget.NoteFrame(kMissed, 0.0, 3.0f);
  EXPECT_EQ(noBudget.Changes(), 0) << "no budget, no verdict";
}

TEST(SceneResolutionTest, AfterALongCalmItClimbsBackToTheTop) {
  SceneResolution resolution;
  Feed(resolution, 60, [](int) { return kMissed; });
  ASSERT_EQ(resolution.Rung(), 2);
  Feed(resolution, 239, [](int) { return kBudget; });
  EXPECT_EQ(resolution.Rung(), 2) << "not before the calm is long enough";
  Feed(resolution, 1, [](int) { return kBudget; });
  EXPECT_EQ(resolution.Rung(), 1);
  Feed(resolution, 240, [](int) { return kBudget; });
  EXPECT_EQ(resolution.Rung(), 0);
  Feed(resolution, 10000, [](int) { return kBudget; });
  EXPECT_EQ(resolution.Changes(), 4);
}

// The frame's cost grows with the scene's pixels: over the budget above `fastest`, on it at and below.
std::function<double(int)> SlowAbove(int fastest) {
  return [fastest](int rung) { return rung < fastest ? kMissed : kBudget; };
}

TEST(SceneResolutionTest, ARungThatProvesSlowOnTrialIsNeverTriedAgainSoTheScaleSettles) {
  for (int fastest : {1, 2, 4}) {
    SCOPED_TRACE(fastest);
    SceneResolution resolution;
    Feed(resolution, 10 * 60 * 60, SlowAbove(fastest));  // ten minutes at 60 frames a second
    EXPECT_EQ(resolution.Rung(), fastest);
    EXPECT_EQ(resolution.Ceiling(), fastest);
    // Down to the fast rung, one trial of the rung above, and down again: nothing after that.
    EXPECT_EQ(resolution.Changes(), fastest + 2);
  }
  // A load that grows later takes it further down, and a trial there that fails closes that rung too:
  // once the load is gone the scale stays where it settled. Only a new ladder (a screen of another
  // pixel ratio) starts again from its top.
  SceneResolution resolution;
  Feed(resolution, 36000, SlowAbove(1));
  ASSERT_EQ(resolution.Rung(), 1);
  const std::int64_t settled = resolution.Changes();
  Feed(resolution, 36000, SlowAbove(3));
  EXPECT_EQ(resolution.Rung(), 3);
  EXPECT_EQ(resolution.Ceiling(), 3);
  EXPECT_EQ(resolution.Changes() - settled, 4) << "two rungs down, a trial of the one above, down again";
  Feed(resolution, 36000, SlowAbove(1));
  EXPECT_EQ(resolution.Rung(), 3);
  Feed(resolution, 1, SlowAbove(1), 2.0f);
  EXPECT_EQ(resolution.Rung(), 0);
  EXPECT_EQ(resolution.Ceiling(), 0);
  EXPECT_FLOAT_EQ(resolution.SceneRatio(2.0f), 2.0f);
}

// A scene of hard-edged boxes under a panel and a line of text: drawn at full resolution and at a quarter
// of it, the interface's pixels are the same in both, while the scene's edges are soft in the smaller one.
class ScaledSceneTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    renderer_ = std::make_unique<Renderer3D>();
    ui_ = std::make_unique<UiRenderer>(*window_);
  }
  void TearDown() override {
    ui_.reset();
    renderer_.reset();
    window_.reset();
  }

  Image Draw(float sceneScale, const WindowArea& place) {
    Image shot;
    for (int frame = 0; frame < 2; ++frame) {  // the second has the fonts' texture for sure
      window_->PollEvents();
      WindowArea area = place;
      area.sceneScale = sceneScale;
      renderer_->BeginFrame(area, {0.2f, 0.3f, 0.6f, 1.0f});
      renderer_->SetCamera(glm::lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0)),
                           glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f), {0, 0, 5});
      for (int i = 0; i < 3; ++i) {
        DrawItem box;
        box.mesh = renderer_->Builtin(MeshShape::Box);
        box.model = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f + 0.5f * i, 0.3f, 0.0f)),
                                glm::radians(20.0f + 10.0f * i), glm::vec3(0, 0, 1)) *
                    glm::scale(glm::mat4(1.0f), glm::vec3(0.3f));
        box.colour = {1.0f, 0.9f, 0.2f, 1.0f};
        box.unlit = true;
        renderer_->Submit(box);
      }
      renderer_->EndFrame();
      ui_->BeginFrame();
      ui_->FillRoundedRect(ui_->BackgroundDrawList(), {40, 600}, {500, 900}, {0.1f, 0.1f, 0.15f, 1.0f}, 24.0f);
      ui_->DrawText(ui_->BackgroundDrawList(), FontWeight::Bold, 40.0f, {70, 700}, {1, 1, 1, 1}, "Level 7  0:20");
      ui_->EndFrame();
      shot = CaptureFramebuffer();
      window_->Present();
    }
    return shot;
  }

  std::unique_ptr<Renderer3D> renderer_;
  std::unique_ptr<UiRenderer> ui_;
};

// Pixels of the scene's boxes that are neither box nor background: the blend a stretched picture makes
// along edges.
int BlendedEdgePixels(const Image& shot, int x0, int y0, int x1, int y1) {
  int blended = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const glm::vec3 p = glm::vec3(shot.At(x, y)) / 255.0f;
      const bool box = Near(shot.At(x, y), {1.0f, 0.9f, 0.2f}, 0.02f);
      const bool background = Near(shot.At(x, y), {0.2f, 0.3f, 0.6f}, 0.02f);
      blended += !box && !background && p.x > 0.0f ? 1 : 0;
    }
  }
  return blended;
}

TEST_F(ScaledSceneTest, TheInterfaceKeepsTheFullResolutionOverAScaledScene) {
  const glm::ivec2 drawable = window_->DrawableSize();
  const glm::vec2 windowSize(window_->WindowSize());
  ASSERT_EQ(drawable, glm::ivec2(windowSize)) << "the test window is at pixel ratio 1";
  const WindowArea whole{drawable, glm::ivec2(0), drawable};
  const Image full = Draw(1.0f, whole);
  EXPECT_EQ(renderer_->LastFrameStats().sceneSize, drawable);
  const Image quarter = Draw(0.25f, whole);
  EXPECT_EQ(renderer_->LastFrameStats().sceneSize, glm::ivec2(glm::round(glm::vec2(drawable) * 0.25f)));
  EXPECT_TRUE(SavePng(full, ShotPath("scene-scale-1.png")));
  EXPECT_TRUE(SavePng(quarter, ShotPath("scene-scale-0.25.png")));
  ASSERT_EQ(full.width, quarter.width);
  ASSERT_EQ(full.height, quarter.height);

  // The panel and its text (window rows 600..900, the image's rows the same from the top) are the same
  // pixels in both: the interface is not stretched with the scene.
  int differing = 0, text = 0;
  for (int y = 600; y < 900; ++y) {
    for (int x = 40; x < 500; ++x) {
      differing += full.At(x, y) != quarter.At(x, y) ? 1 : 0;
      text += full.At(x, y).x > 200 ? 1 : 0;
    }
  }
  EXPECT_GT(text, 500) << "the text was drawn";
  EXPECT_EQ(differing, 0) << "the interface differs over the scaled scene";
  // The scene above the panel: hard edges at full resolution, soft ones stretched from a quarter.
  const int fullEdges = BlendedEdgePixels(full, 0, 0, full.width, 500);
  const int quarterEdges = BlendedEdgePixels(quarter, 0, 0, quarter.width, 500);
  EXPECT_LT(fullEdges, 20);
  EXPECT_GT(quarterEdges, 400) << "the scene does not look drawn at a quarter of the resolution";
  // Its colours are the same where they are flat: the middle of a box and the background.
  const glm::ivec2 boxMiddle(drawable.x / 2, drawable.y / 2 - drawable.y * 3 / 20);
  EXPECT_EQ(full.At(boxMiddle.x, boxMiddle.y), quarter.At(boxMiddle.x, boxMiddle.y));
  EXPECT_EQ(full.At(10, 10), quarter.At(10, 10));
}

TEST_F(ScaledSceneTest, AScaledSceneStaysInsideALetterboxedPicture) {
  const glm::ivec2 drawable = window_->DrawableSize();
  const WindowArea picture{drawable, {100, 0}, {drawable.x - 200, drawable.y}, {0.5f, 0.0f, 0.0f, 1.0f}};
  const Image shot = Draw(0.5f, picture);
  EXPECT_TRUE(Near(shot.At(50, 300), {0.5f, 0.0f, 0.0f}, 0.02f)) << "left bar";
  EXPECT_TRUE(Near(shot.At(drawable.x - 50, 300), {0.5f, 0.0f, 0.0f}, 0.02f)) << "right bar";
  EXPECT_TRUE(Near(shot.At(110, 10), {0.2f, 0.3f, 0.6f}, 0.02f)) << "the scene begins at the picture's edge";
  EXPECT_EQ(renderer_->LastFrameStats().sceneSize, glm::ivec2((drawable.x - 200) / 2, drawable.y / 2));
  // A frame into an off-screen target after a scaled one is drawn at the target's own size.
  const TargetId preview = renderer_->CreateTarget({32, 32});
  ASSERT_NE(preview, kWindowTarget);
  renderer_->BeginFrame(preview, {0, 1, 0, 1});
  renderer_->EndFrame();
  EXPECT_TRUE(Near(renderer_->ReadTarget(preview).At(16, 16), {0, 1, 0}, 0.02f));
  renderer_->DestroyTarget(preview);
}

}  // namespace
}  // namespace platform
