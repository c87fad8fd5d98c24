// Model pictures drawn off-screen in a real window (X display or SDL's offscreen driver): framing, clear
// background with straight alpha, the texture cache, and images that show them in the interface.
#include "platform/render/ModelPictures.h"
#include "platform/render/UiDraw.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "support/WindowFixture.h"

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Unlit, so a test can compare pixels with the exact colour. The matrix scales first and moves
// afterwards, so `at` is the box's centre whatever its side.
PicturePart Box(glm::vec3 at, float side, glm::vec4 colour) {
  PicturePart part;
  part.shape = Shape::Box;
  part.model = glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(side));
  part.colour = colour;
  part.unlit = true;
  return part;
}

// Pitch 0 looks at the cube squarely, and a margin of 0.1 on each side leaves it 0.8 of the
// picture's width. Textures are cached under the key, so different pictures need different keys.
ModelPicture OneBox(glm::vec3 at, float side, glm::vec4 colour, std::string key = "box") {
  ModelPicture picture;
  picture.key = std::move(key);
  picture.pitch = 0.0f;
  picture.margin = 0.1f;
  picture.parts.push_back(Box(at, side, colour));
  return picture;
}

// Counts pixels with any alpha at all, which includes partly covered edges.
int Covered(const Image& image) {
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) n += image.At(x, y).w > 0 ? 1 : 0;
  return n;
}

class ModelPicturesTest : public UiWindowFixture {};

TEST_F(ModelPicturesTest, APictureIsFramedToItsModelOnAClearBackground) {
  if (IsSkipped()) return;
  PictureRenderer pictures(*renderer_);
  // Seen from the front, a cube fills the square but for the margin, wherever it stands and however big.
  const Image small = pictures.Render(OneBox({0, 0, 0}, 0.5f, {1, 0, 0, 1}), 64);
  // This cube is twelve times larger and off the origin, yet the whole pixel buffer must match.
  const Image far = pictures.Render(OneBox({30, 2, -12}, 6.0f, {1, 0, 0, 1}), 64);
  ASSERT_EQ(small.width, 64);
  ASSERT_EQ(small.height, 64);
  EXPECT_EQ(small.rgba, far.rgba);
  EXPECT_EQ(small.At(0, 0), glm::u8vec4(0, 0, 0, 0)) << "the margin is clear";
  EXPECT_EQ(small.At(32, 32), glm::u8vec4(255, 0, 0, 255));
  // The expected 2621 pixels may be off by 256, about one row of pixels along each of the four
  // sides.
  EXPECT_NEAR(Covered(small), 0.8 * 0.8 * 64 * 64, 64 * 4);

  // A half-transparent part reads back in its own colour with its alpha, not darkened by the clear black.
  const Image glass = pictures.Render(OneBox({0, 0, 0}, 1.0f, {1.0f, 0.5f, 0.0f, 0.5f}), 64);
  // Alpha 0.5 reads as 128 and green 0.5 as 128. Colour still multiplied by alpha would show red
  // near 128 and green near 64.
  const glm::u8vec4 middle = glass.At(32, 32);
  EXPECT_NEAR(middle.x, 255, 3);
  EXPECT_NEAR(middle.y, 128, 4);
  EXPECT_NEAR(middle.w, 128, 4);

  // The sky the frames use stays out of the picture and stays set for them.
  SkySettings sky;
  sky.enabled = true;
  renderer_->SetSky(sky);
  // A picture without parts shows only the background, so a sky drawn into it would be seen here.
  EXPECT_EQ(pictures.Render(ModelPicture{}, 32).At(16, 16), glm::u8vec4(0, 0, 0, 0));
  EXPECT_TRUE(renderer_->Sky().enabled);
  // Sizes are kept within the limits.
  EXPECT_EQ(pictures.Render(OneBox({0, 0, 0}, 1.0f, {1, 1, 1, 1}), 1).width, PictureRenderer::kMinSize);
}

TEST_F(ModelPicturesTest, TexturesAreDrawnOncePerPictureAndSide) {
  if (IsSkipped()) return;
  PictureTextures textures(*renderer_, *ui_);
  const ModelPicture red = OneBox({0, 0, 0}, 1.0f, {1, 0, 0, 1}, "red");
  const std::uintptr_t first = textures.Texture(red, 70.0f);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(textures.Texture(red, 100.0f), first) << "70 and 100 px both draw at 128";
  EXPECT_EQ(textures.DrawnCount(), 1);
  // A larger side and a new key each cost one more drawing, which brings the count to 3.
  EXPECT_NE(textures.Texture(red, 200.0f), first);
  EXPECT_NE(textures.Texture(OneBox({0, 0, 0}, 1.0f, {0, 0, 1, 1}, "blue"), 70.0f), first);
  EXPECT_EQ(textures.DrawnCount(), 3);
  EXPECT_EQ(PictureSide(70.0f), 128);
  EXPECT_EQ(PictureSide(5000.0f), PictureRenderer::kMaxSize);
}

TEST_F(ModelPicturesTest, ImagesShowTheirModelTintedAndFilledFromTheBottom) {
  if (IsSkipped()) return;
  PictureTextures textures(*renderer_, *ui_);
  auto picture = std::make_shared<ModelPicture>(OneBox({0, 0, 0}, 1.0f, {1, 1, 1, 1}, "white"));
  // Without a margin the cube reaches the image's edges, so the half-fill probes below land on the
  // model.
  picture->margin = 0.0f;
  Canvas& canvas = engine_.CreateObject("Canvas").AddComponent<Canvas>();
  // Canvas units, origin at the bottom left.
  auto image = [&](const char* name, glm::vec2 centre, glm::vec4 tint, float fill) -> UiImage& {
    GameObject& o = engine_.CreateObject(name, &canvas.GetTransform());
    auto& rect = o.AddComponent<RectTransform>();
    // With both anchors at the canvas's bottom left corner, sizeDelta is the full size and the
    // position counts from that corner.
    rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
    rect.sizeDelta = glm::vec2(200.0f);
    rect.SetAnchoredPosition(centre);
    auto& img = o.AddComponent<UiImage>();
    img.colour = tint;
    // The green circle is the fallback look and shows only where no model is set.
    img.sprite.name = name;
    img.sprite.shape = SpriteShape::Circle;
    img.sprite.swatch = {0, 1, 0, 1};
    img.sprite.model = picture;
    if (fill < 1.0f) {
      img.type = ImageType::Filled;
      img.fillMethod = FillMethod::Vertical;
      img.SetFillAmount(fill);
    }
    return img;
  };
  image("Lit", {150.0f, 1700.0f}, {1, 1, 1, 1}, 1.0f);
  image("Silhouette", {450.0f, 1700.0f}, {0, 0, 0, 1}, 1.0f);
  image("Half", {750.0f, 1700.0f}, {1, 1, 1, 1}, 0.5f);
  // This drops one image's shared pointer only; the other three images keep the picture alive.
  image("NoModel", {150.0f, 1400.0f}, {1, 1, 1, 1}, 1.0f).sprite.model.reset();

  const glm::vec4 clear{0.2f, 0.2f, 0.6f, 1.0f};
  UiDrawer drawer(*ui_);
  drawer.pictures = &textures;
  const glm::vec2 size(window_->WindowSize());
  Image shot;
  for (int frame = 0; frame < 2; ++frame) {
    window_->PollEvents();
    renderer_->BeginFrame(window_->DrawableSize(), clear);
    renderer_->EndFrame();
    ui_->BeginFrame();
    drawer.Draw(engine_, glm::ortho(0.0f, size.x, 0.0f, size.y, -1.0f, 1.0f), ui_->BackgroundDrawList());
    ui_->EndFrame();
    // Captured before presenting, since the back buffer's content is undefined after a swap.
    shot = CaptureFramebuffer();
    window_->Present();
  }
  EXPECT_TRUE(SavePng(shot, ShotPath("model_pictures.png")));
  // Takes canvas units, with y upwards, and reads the matching window pixel.
  auto pixel = [&](float x, float y) {
    const glm::ivec2 p(canvas.CanvasToWindow(glm::vec2(x, y)));
    return shot.At(p.x, p.y);
  };
  EXPECT_TRUE(Near(pixel(150, 1700), {1, 1, 1}, 0.03f)) << "the model's own colours";
  EXPECT_TRUE(Near(pixel(450, 1700), {0, 0, 0}, 0.03f)) << "a black tint makes a silhouette";
  // The image spans y 1600 to 1800, so half a fill ends at 1700; the probes at 1650 and 1750 lie
  // on either side.
  EXPECT_TRUE(Near(pixel(750, 1650), {1, 1, 1}, 0.03f)) << "the filled lower half";
  EXPECT_TRUE(Near(pixel(750, 1750), glm::vec3(clear), 0.03f)) << "the upper half not yet filled";
  EXPECT_TRUE(Near(pixel(150, 1400), {0, 1, 0}, 0.03f)) << "without a model the shape shows";
  // Three images over two frames ask for the same key and size, so the cache serves all but the
  // first request.
  EXPECT_EQ(textures.DrawnCount(), 1) << "one picture at one size, drawn once for both frames";
}

}  // namespace
}  // namespace platform
