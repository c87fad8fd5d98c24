// Opens a real window (X display, or SDL's offscreen EGL driver when there is none), draws an arena and
// HUD text, and checks the pixels that come back. Skipped where no GL 3.3 context can be made at all.
#include "platform/render/Renderer3D.h"
#include "platform/render/Screenshot.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/Window.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace platform {
namespace {

// The arena palette: soft sand floor, cool walls, warm fire, cold ice.
const glm::vec4 kSky{0.70f, 0.80f, 0.93f, 1.0f};
const glm::vec4 kFloor{0.86f, 0.78f, 0.69f, 1.0f};
const glm::vec4 kWall{0.58f, 0.65f, 0.80f, 1.0f};
const glm::vec4 kFire{1.0f, 0.42f, 0.12f, 1.0f};
const glm::vec4 kIce{0.50f, 0.80f, 1.0f, 1.0f};
const glm::vec4 kOutline{0.10f, 0.16f, 0.36f, 1.0f};

glm::mat4 Place(const glm::vec3& at, const glm::vec3& scale = glm::vec3(1.0f), float yawDegrees = 0.0f) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
    m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0, 1, 0));
    return glm::scale(m, scale);
}

bool Near(const glm::u8vec4& pixel, const glm::vec3& expected, float tolerance) {
    const glm::vec3 p = glm::vec3(pixel) / 255.0f;
    return glm::all(glm::lessThanEqual(glm::abs(p - expected), glm::vec3(tolerance)));
}

// Fraction of pixels in [x0,x1) x [y0,y1) for which `match` holds.
double Fraction(const Image& image, int x0, int y0, int x1, int y1, const std::function<bool(glm::u8vec4)>& match) {
    int hits = 0, total = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x, ++total) hits += match(image.At(x, y)) ? 1 : 0;
    }
    return total ? static_cast<double>(hits) / total : 0.0;
}

class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without an X display SDL's offscreen driver renders through EGL on the CPU.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        try {
            WindowConfig config;
            config.pacing = FramePacing::Unlimited;
            window_ = std::make_unique<Window>(config);
        } catch (const WindowError& e) {
            GTEST_SKIP() << e.what();
        }
        renderer_ = std::make_unique<Renderer3D>();
    }

    void TearDown() override {
        renderer_.reset();
        window_.reset();
    }

    void BeginScene() {
        window_->PollEvents();
        const glm::vec2 size = window_->DrawableSize();
        renderer_->BeginFrame(window_->DrawableSize(), kSky);
        const glm::vec3 eye{0.0f, 15.0f, 10.5f};
        renderer_->SetCamera(glm::lookAt(eye, glm::vec3(0.0f, 0.0f, 1.5f), glm::vec3(0, 1, 0)),
                             glm::perspective(glm::radians(50.0f), size.x / size.y, 0.1f, 100.0f), eye);
    }

    void SubmitFloor() {
        DrawItem floor;
        floor.mesh = renderer_->Builtin(MeshShape::Plane);
        floor.model = Place({0, 0, 0}, {13.0f, 1.0f, 24.0f});
        floor.colour = kFloor;
        renderer_->Submit(floor);
    }

    DrawItem Character(const glm::vec3& at, const glm::vec4& colour, float height) const {
        DrawItem item;
        item.mesh = renderer_->Builtin(MeshShape::Capsule);
        item.model = Place(at + glm::vec3(0.0f, height * 0.5f, 0.0f), glm::vec3(height * 0.5f));
        item.colour = colour;
        item.castsShadow = true;
        item.shadowRadius = height * 0.45f;
        return item;
    }

    void SubmitArena() {
        SubmitFloor();
        for (float x : {-6.0f, 6.0f}) {
            DrawItem wall;
            wall.mesh = renderer_->Builtin(MeshShape::Box);
            wall.model = Place({x, 0.5f, 0.0f}, {0.6f, 1.0f, 16.0f});
            wall.colour = kWall;
            renderer_->Submit(wall);
        }
        for (const glm::vec3& at : {glm::vec3(-2.5f, 0, -2.0f), glm::vec3(2.8f, 0, 3.5f), glm::vec3(0.5f, 0, -4.5f)}) {
            DrawItem crate;
            crate.mesh = renderer_->Builtin(MeshShape::Box);
            crate.model = Place(at + glm::vec3(0, 0.6f, 0), glm::vec3(1.6f, 1.2f, 1.6f), 20.0f);
            crate.colour = {0.78f, 0.72f, 0.86f, 1.0f};
            renderer_->Submit(crate);
        }
        for (const glm::vec3& at : {glm::vec3(-1.5f, 0, 2.0f), glm::vec3(1.8f, 0, 0.0f), glm::vec3(-3.5f, 0, 5.0f)}) {
            DrawItem fire = Character(at, kFire, 1.3f);
            fire.emissive = {0.18f, 0.05f, 0.0f};
            fire.glowRadius = 0.9f;
            fire.glowColour = {1.0f, 0.55f, 0.15f, 0.35f};
            fire.outlineWidth = 0.05f;
            fire.outlineColour = {0.45f, 0.12f, 0.02f, 1.0f};
            renderer_->Submit(fire);
        }
        DrawItem king = Character({2.0f, 0, -2.0f}, kIce, 2.0f);
        king.outlineWidth = 0.08f;
        king.outlineColour = kOutline;
        renderer_->Submit(king);
        DrawItem crown;
        crown.mesh = renderer_->Builtin(MeshShape::Cone);
        crown.model = Place({2.0f, 2.25f, -2.0f}, {0.7f, 0.5f, 0.7f});
        crown.colour = {0.85f, 0.95f, 1.0f, 1.0f};
        renderer_->Submit(crown);
        for (const glm::vec3& at : {glm::vec3(4.0f, 0, 6.0f), glm::vec3(-4.0f, 0, -5.0f)}) {
            DrawItem candle;
            candle.mesh = renderer_->Builtin(MeshShape::Cylinder);
            candle.model = Place(at + glm::vec3(0, 0.4f, 0), {0.5f, 0.8f, 0.5f});
            candle.colour = {0.98f, 0.94f, 0.84f, 1.0f};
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
        iceField.model = Place({-2.5f, 0.02f, 6.5f}, {3.0f, 0.04f, 3.0f});
        iceField.colour = {0.55f, 0.85f, 1.0f, 0.55f};
        renderer_->Submit(iceField);
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer3D> renderer_;
};

TEST_F(RenderWindowTest, ArenaScreenshotShowsFloorAndHudText) {
    UiRenderer ui(*window_);
    const glm::ivec2 size = window_->DrawableSize();
    ASSERT_EQ(size, glm::ivec2(540, 960));

    BeginScene();
    SubmitArena();
    renderer_->EndFrame();
    EXPECT_GT(renderer_->LastFrameStats().drawCalls, 15);

    ui.BeginFrame();
    ImDrawList* hud = ui.ForegroundDrawList();
    ASSERT_NE(hud, nullptr);
    const float scale = ui.CanvasScale();
    EXPECT_NEAR(scale, 0.5f, 1e-6f);
    // A dark timer plate with white text: the region checked below.
    const glm::vec2 plateMin = ui.ToWindow({330, 50}), plateMax = ui.ToWindow({750, 210});
    ImDrawList* back = ui.BackgroundDrawList();
    ASSERT_NE(back, nullptr);
    ui.FillRoundedRect(back, plateMin, plateMax, {0.16f, 0.14f, 0.27f, 0.82f}, 28 * scale);
    ui.DrawText(hud, FontWeight::Bold, 112 * scale, ui.ToWindow({380, 70}), {1, 1, 1, 1}, "0:45");
    ui.DrawText(hud, FontWeight::Regular, 48 * scale, ui.ToWindow({60, 1780}), {0.2f, 0.16f, 0.3f, 1}, "Level 12  -  Light every candle!");
    for (int icon = 0; icon < kIconCount; ++icon) {
        EXPECT_TRUE(DrawIcon(hud, icon, ui.ToWindow({120.0f + 140.0f * icon, 1620.0f}), 100 * scale));
    }
    EXPECT_FALSE(DrawIcon(hud, kIconCount, ui.ToWindow({100, 100}), 50));
    ui.EndFrame();

    const std::string path = (std::filesystem::path(::testing::TempDir()) / "emberfrost_render_arena.png").string();
    ASSERT_TRUE(SaveScreenshot(path));
    window_->Present();
    const auto shot = LoadPng(path);
    ASSERT_TRUE(shot.has_value());
    ASSERT_EQ(shot->width, 540);
    ASSERT_EQ(shot->height, 960);
    std::cout << "screenshot: " << path << "\n";

    // The floor, lit from above, keeps its hue: a band between the bottom characters holds mostly floor.
    const glm::vec3 floor(kFloor);
    EXPECT_GT(Fraction(*shot, 150, 560, 390, 620, [&](glm::u8vec4 p) { return Near(p, floor, 0.14f); }), 0.5);
    // The timer text: bright pixels in its box, but not a filled box.
    const double bright = Fraction(*shot, 185, 40, 370, 95, [](glm::u8vec4 p) { return p.x > 235 && p.y > 235 && p.z > 235; });
    EXPECT_GT(bright, 0.08);
    EXPECT_LT(bright, 0.7);
}

}  // namespace
}  // namespace platform
