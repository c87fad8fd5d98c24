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

// Feeds `frames` frames on a ratio-3 screen, each taking what `cost` says at the rung it is drawn at.
void Feed(SceneResolution& resolution, int frames, const std::function<double(int rung)>& cost, float ratio = 3.0f,
          bool framebufferAdjustable = false) {
  for (int i = 0; i < frames; ++i) resolution.NoteFrame(cost(resolution.Rung()), kBudget, ratio, framebufferAdjustable);
}

TEST(SceneResolutionTest, TheLadderFollowsTheScreensPixelRatio) {
  const SceneResolution resolution;
  const std::vector<PixelRatios> sceneAtRatio3{{3, 2}, {3, 1.68f}, {3, 1.4112f}, {3, 1.185408f}, {3, 1}};
  std::vector<PixelRatios> canvasAtRatio3 = sceneAtRatio3;
  for (float canvas : {2.25f, 1.6875f, 1.265625f, 1.0f}) canvasAtRatio3.push_back({canvas, 1});
  struct Case {
    float screen;
    bool adjustable;
    std::vector<PixelRatios> ladder;
  };
  const std::vector<Case> cases{
      {3.0f, false, sceneAtRatio3},
      {3.0f, true, canvasAtRatio3},  // then the framebuffer itself, the scene at 1 over it
      {2.0f, false, {{2, 2}, {2, 1.68f}, {2, 1.4112f}, {2, 1.185408f}, {2, 1}}},
      {1.5f, false, {{1.5f, 1.5f}, {1.5f, 1.26f}, {1.5f, 1}}},  // 1.06 is as good as the floor
      {1.0f, true, {{1, 1}}},
      {0.5f, false, {{0.5f, 0.5f}}},
      {std::numeric_limits<float>::quiet_NaN(), false, {{1, 1}}},  // an unknown ratio draws as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen << (c.adjustable ? " adjustable" : ""));
    const std::vector<PixelRatios> ladder = resolution.Ladder(c.screen, c.adjustable);
    ASSERT_EQ(ladder.size(), c.ladder.size());
    for (std::size_t i = 0; i < ladder.size(); ++i) {
      EXPECT_NEAR(ladder[i].framebuffer, c.ladder[i].framebuffer, 1e-4f) << i;
      EXPECT_NEAR(ladder[i].scene, c.ladder[i].scene, 1e-4f) << i;
    }
    EXPECT_EQ(resolution.Ratios(c.screen, c.adjustable), ladder.front()) << "before any frame: the top";
  }
}

TEST(SceneResolutionTest, SlowFramesWalkDownOneRungAtATimeToTheFloorAndStayThere) {
  // Every frame missing its refresh is judged on a quick look (10 frames), one in five missing on 30;
  // the first 5 frames of each rung are not judged.
  struct Case {
    const char* what;
    double time;
    int framesPerRung;
  };
  for (const Case& c :
       {Case{"every frame late", kMissed, 5 + 10}, Case{"a mean of 1.2 budgets", 1.2 * kBudget, 5 + 30}}) {
    for (const bool adjustable : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (adjustable ? ", framebuffer adjustable" : ""));
      SceneResolution resolution;
      const std::vector<PixelRatios> ladder = resolution.Ladder(3.0f, adjustable);
      const auto cost = [&c](int) { return c.time; };
      std::vector<PixelRatios> visited{resolution.Ratios(3.0f, adjustable)};
      for (std::size_t judgement = 0; judgement < ladder.size() + 2; ++judgement) {
        Feed(resolution, c.framesPerRung - 1, cost, 3.0f, adjustable);
        EXPECT_EQ(resolution.Ratios(3.0f, adjustable), visited.back()) << "too early for a verdict";
        Feed(resolution, 1, cost, 3.0f, adjustable);
        if (!(resolution.Ratios(3.0f, adjustable) == visited.back()))
          visited.push_back(resolution.Ratios(3.0f, adjustable));
      }
      EXPECT_EQ(visited, ladder) << "every rung in turn, the floor last";
      EXPECT_EQ(resolution.Changes(), static_cast<std::int64_t>(ladder.size()) - 1);
    }
  }
  // A screen of ratio 1 has nothing to give: slow frames leave it as it is.
  SceneResolution plain;
  Feed(
      plain, 600, [](int) { return kMissed; }, 1.0f, true);
  EXPECT_EQ(plain.Changes(), 0);
  EXPECT_EQ(plain.Ratios(1.0f, true), (PixelRatios{1, 1}));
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
  Feed(resolution, 30, [](int) { return kMissed; });
  ASSERT_EQ(resolution.Rung(), 2);
  Feed(resolution, 5 + 239, [](int) { return kBudget; });
  EXPECT_EQ(resolution.Rung(), 2) << "not before the calm is long enough";
  Feed(resolution, 1, [](int) { return kBudget; });
  EXPECT_EQ(resolution.Rung(), 1);
  Feed(resolution, 5 + 240, [](int) { return kBudget; });
  EXPECT_EQ(resolution.Rung(), 0);
  Feed(resolution, 10000, [](int) { return kBudget; });
  EXPECT_EQ(resolution.Changes(), 4);
}

TEST(SceneResolutionTest, ARungOnTrialIsLeftAtTheFirstQuickLookThatMissesAFrame) {
  // Rung 0 misses one refresh in eight: slow by the 30-frame verdict, not by the quick look's 1.5
  // budgets; on trial, a quick look with a missed frame ends it.
  int frame = 0;
  const auto oneInEight = [&frame](int rung) { return rung == 0 && ++frame % 8 == 0 ? kMissed : kBudget; };
  SceneResolution resolution;
  Feed(resolution, 5 + 30, oneInEight);
  ASSERT_EQ(resolution.Rung(), 1) << "the 30-frame verdict";
  Feed(resolution, 5 + 240, oneInEight);
  ASSERT_EQ(resolution.Rung(), 0) << "a calm: the rung above on trial";
  int frames = 0;
  while (resolution.Rung() == 0 && frames < 100) {
    Feed(resolution, 1, oneInEight);
    ++frames;
  }
  EXPECT_LE(frames, 5 + 10 + 8) << "the trial lasted past the quick look with its first missed frame";
  EXPECT_EQ(resolution.Rung(), 1);
  EXPECT_EQ(resolution.Ceiling(), 1);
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
  EXPECT_EQ(resolution.Ratios(2.0f), (PixelRatios{2, 2}));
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
