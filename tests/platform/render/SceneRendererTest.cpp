// The scene renderer in a real window (X display or SDL's offscreen driver): static parts merged into one
// draw per look give the same picture as parts drawn one by one, and follow a part that does change.
#include "platform/render/SceneRenderer.h"
#include "platform/scene/Renderable.h"
#include "support/WindowFixture.h"

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

namespace platform {
namespace {

class SceneRendererTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    renderer_ = std::make_unique<Renderer3D>();
    scene_ = std::make_unique<SceneRenderer>(*renderer_);
  }

  Renderable& Part(Shape shape, glm::vec3 at, glm::vec3 size, glm::vec4 colour, bool isStatic,
                   Engine* engine = nullptr) {
    GameObject& o = (engine ? *engine : engine_).CreateObject("Part");
    o.GetTransform().SetPosition(at);
    auto& r = o.AddComponent<Renderable>();
    r.shape = shape;
    r.size = size;
    r.colour = colour;
    r.isStatic = isStatic;
    return r;
  }

  // A row of walls, pebbles and a lit and an unlit part, seen from above and the south.
  void BuildRow(bool isStatic, Engine& engine) {
    for (int i = 0; i < 6; ++i)
      Part(Shape::Box, {-5.0f + 2.0f * static_cast<float>(i), 0.5f, 0.0f}, {1.5f, 1.0f, 0.8f}, {0.6f, 0.5f, 0.45f, 1},
           isStatic, &engine);
    for (int i = 0; i < 4; ++i)
      Part(Shape::Sphere, {-3.0f + 2.0f * static_cast<float>(i), 0.1f, -2.0f}, {0.3f, 0.2f, 0.3f},
           {0.5f, 0.5f, 0.55f, 1}, isStatic, &engine);
    Part(Shape::Cone, {0.0f, 0.5f, 2.0f}, {1.0f, 1.0f, 1.0f}, {0.3f, 0.6f, 0.3f, 1}, isStatic, &engine).unlit = true;
    Part(Shape::Cylinder, {4.0f, 0.5f, 2.0f}, {1.0f, 1.0f, 1.0f}, {0.8f, 0.3f, 0.2f, 1}, isStatic, &engine);
  }

  Image Draw() { return Draw(engine_, *scene_); }
  Image Draw(Engine& engine, SceneRenderer& scene) {
    renderer_->BeginFrame(window_->DrawableSize(), {0.1f, 0.1f, 0.2f, 1.0f});
    const glm::vec3 eye{0.0f, 12.0f, -10.0f};
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
                           glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0, 1, 0));
    const glm::vec2 size(window_->DrawableSize());
    renderer_->SetCamera(view, glm::perspective(glm::radians(50.0f), size.x / size.y, 0.1f, 100.0f), eye);
    scene.Submit(engine);
    renderer_->EndFrame();
    Image image = CaptureFramebuffer();
    window_->Present();
    return image;
  }

  // Pixels whose colour differs by more than a rounding's worth in any channel.
  static int DifferingPixels(const Image& a, const Image& b) {
    int differing = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
      for (int k = 0; k < 3; ++k)
        if (std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])) > 6) {
          ++differing;
          break;
        }
    return differing;
  }

  Engine engine_;
  std::unique_ptr<Renderer3D> renderer_;
  std::unique_ptr<SceneRenderer> scene_;
};

TEST_F(SceneRendererTest, StaticPartsDrawTheSamePictureInOneCallPerLook) {
  if (IsSkipped()) return;
  Engine apart;
  SceneRenderer oneByOne(*renderer_);
  BuildRow(false, apart);
  const Image separate = Draw(apart, oneByOne);
  EXPECT_TRUE(SavePng(separate, ShotPath("static_parts_apart.png")));
  EXPECT_EQ(renderer_->LastFrameStats().drawCalls, 12);
  BuildRow(true, engine_);
  const Image merged = Draw();
  EXPECT_EQ(renderer_->LastFrameStats().drawCalls, 2) << "one for the lit parts, one for the unlit";
  EXPECT_TRUE(SavePng(merged, ShotPath("static_parts.png")));
  const int differing = DifferingPixels(merged, separate);
  // The pebbles are coarse shapes either way; only the edges of a few facets may fall differently.
  EXPECT_LT(differing, merged.width * merged.height / 500);
  Draw();
  EXPECT_EQ(scene_->StaticMergeCount(), 1) << "merged once, not every frame";
}

// A wide scene is merged by squares of ground, and the squares out of view are not drawn.
TEST_F(SceneRendererTest, AWideStaticSceneDrawsOnlyTheSquaresInView) {
  if (IsSkipped()) return;
  Engine apart;
  SceneRenderer oneByOne(*renderer_);
  for (int i = 0; i < 31; ++i) {
    const glm::vec3 at{-60.0f + 4.0f * static_cast<float>(i), 0.5f, 0.0f};
    Part(Shape::Box, at, {1.5f, 1.0f, 0.8f}, {0.6f, 0.5f, 0.45f, 1}, false, &apart);
    Part(Shape::Box, at, {1.5f, 1.0f, 0.8f}, {0.6f, 0.5f, 0.45f, 1}, true);
  }
  const Image separate = Draw(apart, oneByOne);
  const int inView = renderer_->LastFrameStats().drawCalls;
  EXPECT_LT(inView, 31) << "the parts out of view are left out one by one";
  const Image merged = Draw();
  // The 120 m row makes eleven 12 m squares of 12-triangle boxes: a few are in view.
  EXPECT_GE(renderer_->LastFrameStats().drawCalls, 1);
  EXPECT_LE(renderer_->LastFrameStats().drawCalls, inView);
  EXPECT_LT(renderer_->LastFrameStats().triangles, 31u * 12u / 2u) << "the squares out of view are left out";
  const int differing = DifferingPixels(merged, separate);
  EXPECT_LT(differing, merged.width * merged.height / 500);
}

TEST_F(SceneRendererTest, AStaticPartThatMovesOrHidesIsDrawnWhereItIsNow) {
  if (IsSkipped()) return;
  Renderable& block = Part(Shape::Box, {0.0f, 0.5f, 0.0f}, glm::vec3(2.0f), {1, 0, 0, 1}, true);
  block.unlit = true;
  const glm::ivec2 middle = window_->DrawableSize() / 2;
  EXPECT_TRUE(Near(Draw().At(middle.x, middle.y), {1, 0, 0}, 0.02f));
  block.GetTransform().SetPosition({30.0f, 0.5f, 0.0f});
  EXPECT_TRUE(Near(Draw().At(middle.x, middle.y), {0.1f, 0.1f, 0.2f}, 0.02f)) << "moved away";
  block.GetTransform().SetPosition({0.0f, 0.5f, 0.0f});
  block.Object().SetActive(false);
  EXPECT_TRUE(Near(Draw().At(middle.x, middle.y), {0.1f, 0.1f, 0.2f}, 0.02f)) << "hidden";
  block.Object().SetActive(true);
  block.colour = {0, 1, 0, 1};
  EXPECT_TRUE(Near(Draw().At(middle.x, middle.y), {0, 1, 0}, 0.02f)) << "recoloured";
}

}  // namespace
}  // namespace platform
