// Opens a real window (X display, or SDL's offscreen EGL driver when there is none), draws, and checks the
// pixels that come back. Skipped where no OpenGL 3.3 core context can be made at all.
#include "platform/render/Renderer3D.h"
#include "platform/render/Screenshot.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/Window.h"
#include "platform/runtime/Log.h"
#include "platform/ui/GameViewport.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace platform {
namespace {

// The arena palette: soft sand floor, cool walls, warm fire, cold ice.
const glm::vec4 kSky{0.72f, 0.81f, 0.93f, 1.0f};
const glm::vec4 kFloor{0.93f, 0.84f, 0.72f, 1.0f};
const glm::vec4 kWall{0.60f, 0.67f, 0.84f, 1.0f};
const glm::vec4 kCrate{0.80f, 0.74f, 0.90f, 1.0f};
const glm::vec4 kFire{1.0f, 0.45f, 0.13f, 1.0f};
const glm::vec4 kIce{0.52f, 0.80f, 1.0f, 1.0f};
const glm::vec4 kIceDeep{0.13f, 0.26f, 0.58f, 1.0f};

glm::mat4 Place(const glm::vec3& at, const glm::vec3& scale = glm::vec3(1.0f), float yawDegrees = 0.0f) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
  m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0, 1, 0));
  return glm::scale(m, scale);
}

// Drops the alpha and maps 0 to 255 onto 0 to 1, to compare with the colours above.
glm::vec3 Rgb(const glm::u8vec4& pixel) { return glm::vec3(pixel) / 255.0f; }

using PixelTest = std::function<bool(glm::u8vec4)>;

// Fraction of pixels in [x0,x1) x [y0,y1) for which `match` holds.
double Fraction(const Image& image, int x0, int y0, int x1, int y1, const PixelTest& match) {
  int hits = 0, total = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x, ++total) hits += match(image.At(x, y)) ? 1 : 0;
  }
  return total ? static_cast<double>(hits) / total : 0.0;
}

int Count(const Image& image, const PixelTest& match) {
  return static_cast<int>(
      std::lround(Fraction(image, 0, 0, image.width, image.height, match) * image.width * image.height));
}

class RenderWindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    renderer_ = std::make_unique<Renderer3D>();
  }

  void TearDown() override {
    renderer_.reset();
    window_.reset();
  }

  // A three-quarter view from the south looking at the arena centre; the camera the game uses is its own.
  void BeginScene(const glm::vec4& clear = kSky) {
    window_->PollEvents();
    const glm::vec2 size = window_->DrawableSize();
    renderer_->BeginFrame(window_->DrawableSize(), clear);
    eye_ = {0.0f, 15.0f, 10.5f};
    view_ = glm::lookAt(eye_, glm::vec3(0.0f, 0.0f, 1.5f), glm::vec3(0, 1, 0));
    projection_ = glm::perspective(glm::radians(50.0f), size.x / size.y, 0.1f, 100.0f);
    renderer_->SetCamera(view_, projection_, eye_);
  }

  // Window pixel (top-left origin) where a world point lands.
  glm::ivec2 ToScreen(const glm::vec3& world) const {
    const glm::vec4 clip = projection_ * view_ * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::vec2 size = window_->DrawableSize();
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * size.x), static_cast<int>((0.5f - ndc.y * 0.5f) * size.y)};
  }

  Image EndScene() {
    renderer_->EndFrame();
    Image image = CaptureFramebuffer();
    window_->Present();
    return image;
  }

  void SubmitFloor() {
    DrawItem floor;
    floor.mesh = renderer_->Builtin(MeshShape::Plane);
    floor.model = Place({0, 0, 0}, {11.0f, 1.0f, 24.0f});
    floor.colour = kFloor;
    renderer_->Submit(floor);
  }

  DrawItem Character(const glm::vec3& at, const glm::vec4& colour, float height) const {
    DrawItem item;
    item.mesh = renderer_->Builtin(MeshShape::Capsule);
    item.model = Place(at + glm::vec3(0.0f, height * 0.5f, 0.0f), glm::vec3(height * 0.5f));
    item.colour = colour;
    item.castsShadow = true;
    item.shadowRadius = height * 0.5f;
    return item;
  }

  void SubmitArena(MeshId sector, MeshId trail) {
    SubmitFloor();
    for (float x : {-5.2f, 5.2f}) {
      DrawItem wall;
      wall.mesh = renderer_->Builtin(MeshShape::Box);
      wall.model = Place({x, 0.5f, 0.0f}, {0.6f, 1.0f, 18.0f});
      wall.colour = kWall;
      renderer_->Submit(wall);
    }
    for (const glm::vec3& at : {glm::vec3(-2.5f, 0, -2.0f), glm::vec3(2.8f, 0, 3.5f), glm::vec3(0.5f, 0, -4.5f)}) {
      DrawItem crate;
      crate.mesh = renderer_->Builtin(MeshShape::Box);
      crate.model = Place(at + glm::vec3(0, 0.6f, 0), glm::vec3(1.6f, 1.2f, 1.6f), 20.0f);
      crate.colour = kCrate;
      renderer_->Submit(crate);
    }
    // Fire characters: warm, faintly glowing, with a dark ember outline.
    for (const glm::vec3& at : {glm::vec3(-1.5f, 0, 2.0f), glm::vec3(1.8f, 0, 0.5f), glm::vec3(-3.5f, 0, 5.0f)}) {
      DrawItem fire = Character(at, kFire, 1.3f);
      fire.emissive = {0.16f, 0.05f, 0.0f};
      fire.glowRadius = 0.9f;
      fire.glowColour = {1.0f, 0.55f, 0.15f, 0.35f};
      fire.outlineWidth = 0.05f;
      fire.outlineColour = {0.45f, 0.12f, 0.02f, 1.0f};
      renderer_->Submit(fire);
    }
    // The ice king: tall, cold, deep blue silhouette, a crown and his view sector.
    DrawItem king = Character({2.0f, 0, -2.0f}, kIce, 2.0f);
    king.outlineWidth = 0.08f;
    king.outlineColour = kIceDeep;
    renderer_->Submit(king);
    DrawItem crown;
    crown.mesh = renderer_->Builtin(MeshShape::Cone);
    crown.model = Place({2.0f, 2.25f, -2.0f}, {0.7f, 0.5f, 0.7f});
    crown.colour = {0.86f, 0.95f, 1.0f, 1.0f};
    renderer_->Submit(crown);
    DrawItem view;
    view.mesh = sector;
    view.model = Place({2.0f, 0.03f, -2.0f});
    view.colour = {0.22f, 0.58f, 1.0f, 0.42f};
    view.unlit = true;
    view.doubleSided = true;
    renderer_->Submit(view);
    DrawItem path;
    path.mesh = trail;
    path.colour = {1.0f, 0.55f, 0.15f, 1.0f};
    path.unlit = true;
    path.doubleSided = true;
    renderer_->Submit(path);
    for (const glm::vec3& at : {glm::vec3(3.8f, 0, 6.0f), glm::vec3(-3.8f, 0, -5.0f)}) {
      DrawItem candle;
      candle.mesh = renderer_->Builtin(MeshShape::Cylinder);
      candle.model = Place(at + glm::vec3(0, 0.4f, 0), {0.5f, 0.8f, 0.5f});
      candle.colour = {0.98f, 0.94f, 0.84f, 1.0f};
      candle.castsShadow = true;
      candle.shadowRadius = 0.45f;
      renderer_->Submit(candle);
      DrawItem flame;
      flame.mesh = renderer_->Builtin(MeshShape::Sphere);
      flame.model = Place(at + glm::vec3(0, 1.0f, 0), {0.3f, 0.45f, 0.3f});
      flame.colour = {1.0f, 0.72f, 0.2f, 1.0f};
      flame.unlit = true;
      flame.glowRadius = 1.1f;
      flame.glowColour = {1.0f, 0.6f, 0.2f, 0.6f};
      renderer_->Submit(flame);
    }
    DrawItem iceField;
    iceField.mesh = renderer_->Builtin(MeshShape::Cylinder);
    iceField.model = Place({-2.2f, 0.02f, 7.0f}, {2.6f, 0.04f, 2.6f});
    iceField.colour = {0.60f, 0.88f, 1.0f, 0.6f};
    renderer_->Submit(iceField);
  }

  // A 70-degree sector of radius 4 in the xz plane, opening towards +z.
  MeshId MakeSector() {
    std::vector<glm::vec3> vertices{{0, 0, 0}};
    std::vector<std::uint32_t> triangles;
    for (int i = 0; i <= 10; ++i) {
      const float a = glm::radians(-35.0f + 7.0f * i);
      vertices.push_back({4.0f * std::sin(a), 0.0f, 4.0f * std::cos(a)});
      if (i > 0)
        triangles.insert(triangles.end(), {0u, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1)});
    }
    const MeshId id = renderer_->CreateMesh(MeshData{});
    renderer_->UpdateFan(id, vertices, triangles);
    return id;
  }

  MeshId MakeTrail() {
    std::vector<RibbonPoint> points;
    for (int i = 0; i < 12; ++i) {
      const float t = static_cast<float>(i) / 11.0f;
      points.push_back({{-1.5f - 2.2f * t, 0.35f, 2.0f - 1.6f * std::sin(t * 2.5f)},
                        0.5f * (1.0f - t),
                        {1, 1, 1, 0.9f * (1.0f - t)}});
    }
    const MeshId id = renderer_->CreateMesh(MeshData{});
    renderer_->UpdateRibbon(id, points, {0, 1, 0});
    return id;
  }

  std::unique_ptr<Renderer3D> renderer_;
  glm::vec3 eye_{0.0f};
  glm::mat4 view_{1.0f};
  glm::mat4 projection_{1.0f};
};

TEST_F(RenderWindowTest, ArenaScreenshotShowsFloorAndHudText) {
  UiRenderer ui(*window_);
  ASSERT_EQ(window_->DrawableSize(), glm::ivec2(540, 960));

  BeginScene();
  SubmitArena(MakeSector(), MakeTrail());
  renderer_->EndFrame();
  EXPECT_GT(renderer_->LastFrameStats().drawCalls, 20);

  ui.BeginFrame();
  ImDrawList* hud = ui.ForegroundDrawList();
  ImDrawList* back = ui.BackgroundDrawList();
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(back, nullptr);
  const float scale = ui.CanvasScale();
  EXPECT_NEAR(scale, 0.5f, 1e-6f);
  EXPECT_NEAR(ui.CanvasSize().x, 1080.0f, 1e-3f);
  // A dark timer plate with white text: the region checked below.
  ui.FillRoundedRect(back, ui.ToWindow({330, 50}), ui.ToWindow({750, 210}), {0.16f, 0.14f, 0.27f, 0.82f}, 28 * scale);
  const glm::vec2 timerSize = ui.MeasureText(FontWeight::Bold, 112 * scale, "0:45");
  ui.DrawText(hud, FontWeight::Bold, 112 * scale, ui.ToWindow({540, 130}) - timerSize * 0.5f, {1, 1, 1, 1}, "0:45");
  ui.FillRoundedRect(back, ui.ToWindow({40, 1540}), ui.ToWindow({1040, 1880}), {1, 1, 1, 0.78f}, 36 * scale);
  ui.DrawText(hud, FontWeight::Regular, 48 * scale, ui.ToWindow({80, 1770}), {0.2f, 0.16f, 0.3f, 1},
              "Level 12 \u2013 light every candle!");
  for (int icon = 0; icon < kIconCount; ++icon) {
    EXPECT_TRUE(DrawIcon(hud, icon, ui.ToWindow({140.0f + 133.0f * static_cast<float>(icon), 1650.0f}), 100 * scale));
  }
  ui.EndFrame();

  const std::string path = ShotPath("emberfrost_render_arena.png");
  ASSERT_TRUE(SaveScreenshot(path));
  window_->Present();
  const auto shot = LoadPng(path);
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(shot->width, 540);
  ASSERT_EQ(shot->height, 960);
  std::cout << "screenshot: " << path << "\n";

  // The floor, lit from above, keeps its colour: the open band between the crates is mostly floor.
  EXPECT_GT(Fraction(*shot, 180, 560, 360, 600, [](glm::u8vec4 p) { return Near(p, glm::vec3(kFloor), 0.1f); }), 0.5);
  // The timer text: bright pixels in its box, but not a filled box.
  const double bright =
      Fraction(*shot, 185, 40, 370, 95, [](glm::u8vec4 p) { return p.x > 235 && p.y > 235 && p.z > 235; });
  EXPECT_GT(bright, 0.08);
  EXPECT_LT(bright, 0.7);
}

// A seen-through item shows as a silhouette of its colour where an opaque item in front hides it, and
// nowhere else: not where it is in view, and not at all without the colour.
TEST_F(RenderWindowTest, ASeenThroughItemShowsItsSilhouetteOnlyWhereSomethingHidesIt) {
  const glm::vec3 magenta{1.0f, 0.0f, 1.0f};
  const auto isMagenta = [&](glm::u8vec4 p) { return Near(p, magenta, 0.08f); };
  struct Case {
    const char* what;
    bool wall;  // a wall between the character and the camera
    bool seenThrough;
    bool magentaExpected;
  };
  const Case cases[] = {{"hidden, seen through", true, true, true},
                        {"hidden, not seen through", true, false, false},
                        {"in view, seen through", false, true, false}};
  for (const Case& c : cases) {
    BeginScene();
    SubmitFloor();
    DrawItem item = Character({0, 0, 0}, kIce, 2.0f);
    if (c.seenThrough) item.seenThroughColour = {magenta, 1.0f};
    renderer_->Submit(item);
    if (c.wall) {
      DrawItem wall;
      wall.mesh = renderer_->Builtin(MeshShape::Box);
      wall.model = Place({0.0f, 2.0f, 2.5f}, {4.0f, 4.0f, 0.6f});
      wall.colour = kWall;
      renderer_->Submit(wall);
    }
    const int count = Count(EndScene(), isMagenta);
    if (c.magentaExpected) {
      EXPECT_GT(count, 300) << c.what;
    } else {
      EXPECT_EQ(count, 0) << c.what;
    }
  }
}

TEST_F(RenderWindowTest, OutlineAddsASilhouetteInItsColour) {
  const glm::vec3 magenta{1.0f, 0.0f, 1.0f};
  const auto isMagenta = [&](glm::u8vec4 p) { return Near(p, magenta, 0.05f); };
  int counts[2] = {0, 0};
  for (int withOutline = 0; withOutline < 2; ++withOutline) {
    BeginScene();
    SubmitFloor();
    DrawItem item = Character({0, 0, 1}, kIce, 2.0f);
    item.outlineWidth = withOutline ? 0.1f : 0.0f;
    item.outlineColour = {magenta, 1.0f};
    renderer_->Submit(item);
    counts[withOutline] = Count(EndScene(), isMagenta);
  }
  EXPECT_EQ(counts[0], 0);
  EXPECT_GT(counts[1], 300);  // a ring of a few pixels around a character about 60 px tall
}

TEST_F(RenderWindowTest, ShadowBlobDarkensTheFloorUnderItsCentreOnly) {
  const glm::vec3 centre{-2.0f, 0.0f, 3.0f};
  Image shots[2];
  for (int withBlob = 0; withBlob < 2; ++withBlob) {
    BeginScene();
    SubmitFloor();
    if (withBlob) renderer_->SubmitShadowBlob(centre, 1.0f);
    shots[withBlob] = EndScene();
  }
  const glm::ivec2 under = ToScreen(centre);
  const glm::ivec2 away = ToScreen(centre + glm::vec3(3.0f, 0.0f, 0.0f));
  const float plain = glm::dot(Rgb(shots[0].At(under.x, under.y)), glm::vec3(1.0f));
  const float shaded = glm::dot(Rgb(shots[1].At(under.x, under.y)), glm::vec3(1.0f));
  EXPECT_LT(shaded, plain * 0.8f);
  EXPECT_EQ(shots[0].At(away.x, away.y), shots[1].At(away.x, away.y));
}

TEST_F(RenderWindowTest, TransparentItemsBlendOverOpaqueOnesWhateverTheSubmitOrder) {
  glm::u8vec4 results[2];
  for (int transparentFirst = 0; transparentFirst < 2; ++transparentFirst) {
    BeginScene({0, 0, 0, 1});
    DrawItem red;
    red.mesh = renderer_->Builtin(MeshShape::Box);
    red.model = Place({0, 0, 0}, glm::vec3(2.0f));
    red.colour = {1, 0, 0, 1};
    red.unlit = true;
    DrawItem glass;
    glass.mesh = renderer_->Builtin(MeshShape::Plane);
    glass.model = Place({0, 2.0f, 0}, glm::vec3(3.0f));
    glass.colour = {0, 0, 1, 0.5f};
    glass.unlit = true;
    if (transparentFirst) renderer_->Submit(glass);
    renderer_->Submit(red);
    if (!transparentFirst) renderer_->Submit(glass);
    const Image shot = EndScene();
    const glm::ivec2 at = ToScreen({0, 2.0f, 0});
    results[transparentFirst] = shot.At(at.x, at.y);
  }
  EXPECT_NEAR(results[0].x, 128, 3);
  EXPECT_NEAR(results[0].z, 128, 3);
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(RenderWindowTest, DynamicMeshesRedrawAfterUpdateAndStopAfterDestroy) {
  const MeshId sector = MakeSector();
  const glm::vec3 green{0.0f, 1.0f, 0.0f};
  const auto drawSector = [&] {
    BeginScene({0, 0, 0, 1});
    DrawItem item;
    item.mesh = sector;
    item.colour = {green, 1.0f};
    item.unlit = true;
    renderer_->Submit(item);
    const Image shot = EndScene();
    const glm::ivec2 inside = ToScreen({0, 0, 3.0f});
    const glm::ivec2 outside = ToScreen({3.0f, 0, 0.5f});
    return std::pair{Near(shot.At(inside.x, inside.y), green, 0.02f),
                     Near(shot.At(outside.x, outside.y), green, 0.02f)};
  };
  EXPECT_EQ(drawSector(), std::pair(true, false));

  // Turned to open towards +x: the point that was outside is now inside and the old one is not.
  const std::vector<glm::vec3> turned{{0, 0, 0}, {4, 0, -1}, {4, 0, 2}};
  const std::vector<std::uint32_t> triangle{0, 1, 2};
  renderer_->UpdateFan(sector, turned, triangle);
  EXPECT_EQ(drawSector(), std::pair(false, true));

  renderer_->DestroyMesh(sector);
  EXPECT_FALSE(renderer_->HasMesh(sector));
  EXPECT_EQ(drawSector(), std::pair(false, false));
  // Built-in shapes stay.
  renderer_->DestroyMesh(renderer_->Builtin(MeshShape::Box));
  EXPECT_TRUE(renderer_->HasMesh(renderer_->Builtin(MeshShape::Box)));
}

TEST_F(RenderWindowTest, BadItemsAreSkippedAndReportedOnce) {
  LogCapture log;
  for (int frame = 0; frame < 3; ++frame) {
    BeginScene({0, 0, 0, 1});
    DrawItem unknown;
    unknown.mesh = 999;
    renderer_->Submit(unknown);
    DrawItem broken;
    broken.mesh = renderer_->Builtin(MeshShape::Box);
    broken.model[3].x = std::nanf("");
    renderer_->Submit(broken);
    DrawItem good;
    good.mesh = renderer_->Builtin(MeshShape::Box);
    good.colour = {0, 1, 0, 1};
    good.unlit = true;
    renderer_->Submit(good);
    const Image shot = EndScene();
    const glm::ivec2 centre = ToScreen({0, 0.5f, 0});
    EXPECT_EQ(shot.At(centre.x, centre.y), glm::u8vec4(0, 255, 0, 255));
    EXPECT_EQ(renderer_->LastFrameStats().items, 1);
  }
  EXPECT_EQ(log.Count("mesh 999, which does not exist"), 1);
  EXPECT_EQ(log.Count("non-finite model matrix"), 1);
}

// Items wholly out of view are left out before the driver sees them; anything that could reach the view
// (the mesh, its silhouette, its halo) is drawn.
TEST_F(RenderWindowTest, ItemsOutOfViewAreLeftOutAndThoseReachingInAreDrawn) {
  BeginScene();
  EndScene();
  // Where the left edge of the picture meets the ground half-way up the screen.
  const glm::mat4 inverse = glm::inverse(projection_ * view_);
  const glm::vec4 nearPoint = inverse * glm::vec4(-1.0f, 0.0f, -1.0f, 1.0f);
  const glm::vec4 farPoint = inverse * glm::vec4(-1.0f, 0.0f, 1.0f, 1.0f);
  const glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w, b = glm::vec3(farPoint) / farPoint.w;
  const glm::vec3 edge = a + (b - a) * (a.y / (a.y - b.y));
  const glm::vec3 outwards{-1.0f, 0.0f, 0.0f};
  struct Case {
    const char* name;
    glm::vec3 at;
    float size, outline, glow;
    bool drawn;
  };
  const Case cases[] = {
      {"in the middle", {0, 0.5f, 1.5f}, 1.0f, 0, 0, true},
      {"far to the side", edge + outwards * 30.0f, 1.0f, 0, 0, false},
      {"behind the eye", eye_ + glm::vec3(0, 0, 8.0f), 1.0f, 0, 0, false},
      {"just past the edge", edge + outwards * 1.0f, 1.0f, 0, 0, false},
      {"straddling the edge", edge + outwards * 1.0f, 4.0f, 0, 0, true},
      {"its silhouette reaches in", edge + outwards * 0.8f, 1.0f, 0.6f, 0, true},
      {"its halo reaches in", edge + outwards * 1.5f, 0.5f, 0, 3.0f, true},
  };
  for (const Case& c : cases) {
    BeginScene(kSky);
    DrawItem item;
    item.mesh = renderer_->Builtin(MeshShape::Box);
    item.model = Place(c.at, glm::vec3(c.size));
    item.colour = {1, 0, 0, 1};
    item.unlit = true;
    item.outlineWidth = c.outline;
    item.glowRadius = c.glow;
    renderer_->Submit(item);
    const Image shot = EndScene();
    EXPECT_EQ(renderer_->LastFrameStats().items, c.drawn ? 1 : 0) << c.name;
    if (std::string(c.name) == "straddling the edge") {
      const glm::ivec2 at = ToScreen(edge);
      EXPECT_TRUE(Near(shot.At(1, at.y), {1, 0, 0}, 0.02f)) << "the part inside shows";
    }
  }
}

// A round shape is drawn with fewer facets the smaller it shows: fine when large, then coarse, then tiny.
TEST_F(RenderWindowTest, RoundShapesTakeFewerFacetsTheSmallerTheyShow) {
  const auto triangles = [](ShapeDetail d) { return BuiltinShape(MeshShape::Sphere, d).indices.size() / 3; };
  ASSERT_LT(triangles(ShapeDetail::Tiny), triangles(ShapeDetail::Coarse));
  ASSERT_LT(triangles(ShapeDetail::Coarse), triangles(ShapeDetail::Fine));
  // Sizes by the radius they show on screen, in pixels.
  const glm::vec3 middle{0, 0.5f, 1.5f};
  BeginScene();
  EndScene();
  const float pixelsPerMetre =
      glm::length(glm::vec2(ToScreen(middle + glm::vec3(0.5f, 0, 0)) - ToScreen(middle - glm::vec3(0.5f, 0, 0))));
  struct Case {
    float radiusPixels;
    ShapeDetail drawn;
  };
  for (const Case c :
       {Case{30.0f, ShapeDetail::Fine}, Case{10.0f, ShapeDetail::Coarse}, Case{3.0f, ShapeDetail::Tiny}}) {
    const float diameter = 2.0f * c.radiusPixels / pixelsPerMetre;
    BeginScene();
    DrawItem ball;
    ball.mesh = renderer_->Builtin(MeshShape::Sphere);
    ball.model = Place(middle, glm::vec3(diameter));
    ball.colour = {1, 0, 0, 1};
    ball.unlit = true;
    renderer_->Submit(ball);
    const Image shot = EndScene();
    EXPECT_EQ(renderer_->LastFrameStats().triangles, triangles(c.drawn)) << c.radiusPixels << " px";
    const glm::ivec2 centre = ToScreen(middle);
    EXPECT_TRUE(Near(shot.At(centre.x, centre.y), {1, 0, 0}, 0.02f)) << c.radiusPixels << " px";
  }
}

TEST_F(RenderWindowTest, MeshIndicesOutsideTheVerticesAreDroppedNotRead) {
  LogCapture log;
  MeshData data = MakePlane(4.0f, 4.0f);                       // two good triangles
  data.indices.insert(data.indices.end(), {0, 1, 400, 2, 3});  // one pointing outside, one incomplete
  const MeshId id = renderer_->CreateMesh(data);
  EXPECT_EQ(log.Count("5 of 11 index entries"), 1);
  BeginScene({0, 0, 0, 1});
  DrawItem item;
  item.mesh = id;
  item.colour = {1, 1, 1, 1};
  item.unlit = true;
  renderer_->Submit(item);
  const Image shot = EndScene();
  EXPECT_EQ(renderer_->LastFrameStats().triangles, 2u);
  const glm::ivec2 centre = ToScreen({0, 0, 0});
  EXPECT_EQ(shot.At(centre.x, centre.y), glm::u8vec4(255, 255, 255, 255));
}

TEST_F(RenderWindowTest, OffscreenTargetAndImageTexturesShowInTheInterface) {
  UiRenderer ui(*window_);
  const TargetId preview = renderer_->CreateTarget({64, 128});
  ASSERT_NE(preview, kWindowTarget);
  EXPECT_EQ(renderer_->TargetSize(preview), glm::ivec2(64, 128));
  // A red box on a blue background in the target; its top half is the box.
  renderer_->BeginFrame(preview, {0, 0, 1, 1});
  renderer_->SetCamera(glm::lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0)),
                       glm::ortho(-1.0f, 1.0f, -2.0f, 2.0f, 0.1f, 10.0f), {0, 0, 5});
  DrawItem box;
  box.mesh = renderer_->Builtin(MeshShape::Box);
  box.model = Place({0, 1, 0}, {2.0f, 2.0f, 1.0f});
  box.colour = {1, 0, 0, 1};
  box.unlit = true;
  renderer_->Submit(box);
  renderer_->EndFrame();

  Image checker{2, 1, {0, 255, 0, 255, 255, 255, 0, 255}};  // green | yellow
  const std::uintptr_t texture = ui.CreateTexture(checker);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(ui.CreateTexture(Image{}), 0u);

  BeginScene({0, 0, 0, 1});
  renderer_->EndFrame();
  ui.BeginFrame();
  ui.DrawImage(ui.BackgroundDrawList(), renderer_->TargetTexture(preview), {100, 100}, {164, 228}, glm::vec4(1.0f),
               {0, 1}, {1, 0});
  ui.DrawImage(ui.BackgroundDrawList(), texture, {300, 100}, {400, 150});
  ui.EndFrame();
  const Image shot = CaptureFramebuffer();
  window_->Present();
  EXPECT_TRUE(Near(shot.At(132, 130), {1, 0, 0}, 0.02f));  // upper half of the preview: the box
  EXPECT_TRUE(Near(shot.At(132, 210), {0, 0, 1}, 0.02f));  // lower half: the background
  EXPECT_TRUE(Near(shot.At(310, 125), {0, 1, 0}, 0.02f));
  EXPECT_TRUE(Near(shot.At(390, 125), {1, 1, 0}, 0.02f));
  EXPECT_EQ(shot.At(50, 50), glm::u8vec4(0, 0, 0, 255));  // the window frame itself was untouched

  ui.DestroyTexture(texture);
  renderer_->DestroyTarget(preview);
  EXPECT_EQ(renderer_->TargetTexture(preview), 0u);
  EXPECT_EQ(renderer_->CreateTarget({0, 10}), kWindowTarget);
}

struct IconCase {
  Icon icon;
  const char* look;
  PixelTest signature;
};

TEST_F(RenderWindowTest, EachIconIsDrawnInItsOwnColours) {
  const std::vector<IconCase> cases{
      {Icon::Coin, "gold", [](glm::u8vec4 p) { return p.x > 220 && p.y > 150 && p.y < 220 && p.z < 90; }},
      {Icon::Lock, "slate", [](glm::u8vec4 p) { return p.z > 100 && p.z > p.x + 25 && p.x < 130; }},
      {Icon::Video, "red", [](glm::u8vec4 p) { return p.x > 200 && p.y < 110 && p.z < 130; }},
      {Icon::Star, "gold", [](glm::u8vec4 p) { return p.x > 230 && p.y > 170 && p.z < 90; }},
      {Icon::Snowflake, "pale blue", [](glm::u8vec4 p) { return p.z > 230 && p.y > 200 && p.x > 150 && p.x < 220; }},
      {Icon::Flame, "orange", [](glm::u8vec4 p) { return p.x > 240 && p.y > 80 && p.y < 140 && p.z < 60; }},
      {Icon::Check, "green", [](glm::u8vec4 p) { return p.y > 170 && p.x < 100 && p.z < 140; }},
      {Icon::Crown, "icy blue", [](glm::u8vec4 p) { return p.z > 230 && p.y > 190 && p.x > 120 && p.x < 180; }},
      {Icon::Clock, "white face", [](glm::u8vec4 p) { return p.x > 235 && p.y > 235 && p.z > 240; }},
  };
  ASSERT_EQ(cases.size(), static_cast<size_t>(kIconCount));
  // Seven to a row, 70 px apart.
  auto corner = [](Icon icon) {
    const int index = static_cast<int>(icon);
    return glm::ivec2(8 + 70 * (index % 7), 68 + 100 * (index / 7));
  };
  UiRenderer ui(*window_);
  BeginScene({0, 0, 0, 1});
  renderer_->EndFrame();
  ui.BeginFrame();
  constexpr float kSize = 64.0f;
  for (const auto& c : cases) {
    DrawIcon(ui.ForegroundDrawList(), static_cast<int>(c.icon), glm::vec2(corner(c.icon)) + glm::vec2(kSize * 0.5f),
             kSize);
  }
  {
    LogCapture log;
    for (int repeat = 0; repeat < 3; ++repeat) {
      EXPECT_FALSE(DrawIcon(ui.ForegroundDrawList(), kIconCount, {300, 300}, kSize));
      EXPECT_FALSE(DrawIcon(ui.ForegroundDrawList(), -1, {300, 300}, kSize));
    }
    EXPECT_EQ(log.Count("no icon with index " + std::to_string(kIconCount)), 1);
    EXPECT_EQ(log.Count("no icon with index -1"), 1);
  }
  ui.EndFrame();
  const Image shot = CaptureFramebuffer();
  window_->Present();
  // The unknown indices drew nothing.
  EXPECT_EQ(Fraction(shot, 260, 260, 340, 340, [](glm::u8vec4 p) { return p.x + p.y + p.z > 0; }), 0.0);
  for (const auto& c : cases) {
    const glm::ivec2 at = corner(c.icon);
    const double inside = Fraction(shot, at.x, at.y, at.x + 64, at.y + 64, c.signature);
    EXPECT_GT(inside, 0.05) << "icon " << static_cast<int>(c.icon) << " shows too little " << c.look;
    // Nothing spills beyond its square: the gaps between icons stay black.
    EXPECT_EQ(
        Fraction(shot, at.x + 65, at.y - 8, at.x + 69, at.y + 72, [](glm::u8vec4 p) { return p.x + p.y + p.z > 0; }),
        0.0)
        << "icon " << static_cast<int>(c.icon);
  }
}

TEST_F(RenderWindowTest, FontsAreRebakedForTheNewCanvasAfterAResize) {
  UiRenderer ui(*window_);
  ui.BeginFrame();
  ui.EndFrame();
  const float smallBold = ui.MeasureText(FontWeight::Bold, 40.0f, "Candles").x;
  EXPECT_LT(ui.BakedSize(FontWeight::Bold, 56.0f), 57.0f);  // 112 reference px at half scale

  window_->SetSize({1080, 1920});
  window_->PollEvents();
  ui.BeginFrame();
  ui.EndFrame();
  window_->Present();
  EXPECT_NEAR(ui.CanvasScale(), 1.0f, 1e-6f);
  EXPECT_NEAR(ui.BakedSize(FontWeight::Bold, 112.0f), 112.0f, 0.5f);
  // Text measures by the size asked for, whichever baked font serves it.
  EXPECT_NEAR(ui.MeasureText(FontWeight::Bold, 40.0f, "Candles").x, smallBold, smallBold * 0.05f);
  EXPECT_GT(ui.MeasureText(FontWeight::Bold, 40.0f, "Candles").x,
            ui.MeasureText(FontWeight::Regular, 40.0f, "Candles").x);
}

TEST_F(RenderWindowTest, ALetterboxedFrameKeepsSceneAndInterfaceInsideThePicture) {
  window_->SetSize({600, 200});  // wider than the game takes: a 480 x 200 picture from x 60
  window_->PollEvents();
  const glm::vec2 windowSize(window_->WindowSize());
  ASSERT_EQ(windowSize, glm::vec2(600, 200)) << "the window system did not take the size";
  const GameViewport viewport = FitGameViewport(windowSize);
  ASSERT_EQ(viewport, (GameViewport{{60, 0}, {480, 200}}));
  const glm::ivec2 drawable = window_->DrawableSize();
  const PixelRect pixels = ToFramebuffer(viewport, windowSize, drawable);
  UiRenderer ui(*window_);
  ui.SetViewport(viewport);
  EXPECT_NEAR(ui.CanvasSize().x, 480.0f / ui.CanvasScale(), 0.01f) << "the canvas is the picture's, not the window's";
  Image shot;
  for (int frame = 0; frame < 2; ++frame) {
    renderer_->BeginFrame(WindowArea{drawable, pixels.origin, pixels.size, glm::vec4(0, 0, 0, 1)}, kSky);
    renderer_->EndFrame();
    ui.BeginFrame();
    // A box at the picture's top-left corner, and one reaching far past its right edge.
    ui.FillRoundedRect(ui.BackgroundDrawList(), {0, 0}, {20, 20}, kFire, 0.0f);
    ui.FillRoundedRect(ui.BackgroundDrawList(), {400, 100}, {600, 120}, kIceDeep, 0.0f);
    ui.EndFrame();
    shot = CaptureFramebuffer();
    window_->Present();
  }
  ASSERT_EQ(shot.width, drawable.x);
  const float k = drawable.x / windowSize.x;  // framebuffer pixels per window pixel
  const auto at = [&](float x, float y) { return shot.At(int(x * k), int(y * k)); };
  EXPECT_TRUE(Near(at(30, 100), glm::vec3(0.0f), 0.02f)) << "left bar";
  EXPECT_TRUE(Near(at(570, 100), glm::vec3(0.0f), 0.02f)) << "right bar";
  EXPECT_TRUE(Near(at(300, 100), glm::vec3(kSky), 0.02f)) << "the scene fills the picture";
  EXPECT_TRUE(Near(at(70, 10), glm::vec3(kFire), 0.02f)) << "the interface's origin is the picture's corner";
  EXPECT_TRUE(Near(at(50, 10), glm::vec3(0.0f), 0.02f)) << "nothing left of the picture";
  EXPECT_TRUE(Near(at(500, 110), glm::vec3(kIceDeep), 0.02f));
  EXPECT_TRUE(Near(at(555, 110), glm::vec3(0.0f), 0.02f)) << "the interface is clipped at the picture's edge";
}

TEST_F(RenderWindowTest, MissingFontFailsWithItsPathAndPackage) {
  UiConfig config;
  config.boldFontPath = "/nonexistent/Bold.ttf";
  try {
    UiRenderer ui(*window_, config);
    FAIL() << "expected UiError";
  } catch (const UiError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/Bold.ttf"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("fonts-noto-core"), std::string::npos) << e.what();
  }
}

TEST(RendererWithoutWindowTest, RefusesToStartAndCapturesNothing) {
  EXPECT_THROW(Renderer3D(), RenderError);
  EXPECT_TRUE(CaptureFramebuffer().IsEmpty());
  const emberfrost::testing::TempDir dir{"emberfrost-shots"};
  EXPECT_FALSE(SaveScreenshot((dir / "no_context.png").string()));
}

TEST(ScreenshotTest, PngRoundTripKeepsEveryPixel) {
  Image image;
  image.width = 3;
  image.height = 2;
  image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
  const emberfrost::testing::TempDir dir{"emberfrost-shots"};
  const std::string path = (dir / "roundtrip.png").string();
  ASSERT_TRUE(SavePng(image, path));
  const auto loaded = LoadPng(path);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->width, 3);
  EXPECT_EQ(loaded->height, 2);
  EXPECT_EQ(loaded->rgba, image.rgba);
  EXPECT_EQ(loaded->At(2, 1), glm::u8vec4(70, 80, 90, 255));
}

TEST(ScreenshotTest, BadPathsAndEmptyImagesFailWithoutThrowing) {
  Image image;
  const emberfrost::testing::TempDir dir{"emberfrost-shots"};
  EXPECT_FALSE(SavePng(image, (dir / "empty.png").string()));
  image = Image{1, 1, {1, 2, 3, 255}};
  EXPECT_FALSE(SavePng(image, "/nonexistent-folder/shot.png"));
  EXPECT_FALSE(LoadPng("/nonexistent-folder/shot.png").has_value());
}

}  // namespace
}  // namespace platform
