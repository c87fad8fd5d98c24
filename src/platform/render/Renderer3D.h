#pragma once
// The scene renderer: draws a frame's list of draw items with one directional light, sky/ground ambient,
// soft blob shadows (cast away from the light), silhouettes, glows and a ground texture. It knows nothing about scenes: a bridge turns scene objects
// into DrawItems each frame. Needs the GL context of a Window to be current.
//
// Frame: BeginFrame → SetCamera → Submit... → EndFrame. EndFrame draws the sky backdrop (when enabled), opaque items (grouped by mesh),
// then silhouettes, then shadow blobs, then transparent and additive items back to front, then glows.

#include "platform/render/Meshes.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

namespace platform {

struct Image;

class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using MeshId = std::uint32_t;
inline constexpr MeshId kNoMesh = 0;

// An off-screen picture the renderer can draw into (shop previews); its texture is shown by UiRenderer::DrawImage.
using TargetId = std::uint32_t;
inline constexpr TargetId kWindowTarget = 0;

// A surface texture laid out in world space over an item's colour.
enum class SurfacePattern : std::uint8_t { None, Ground };  // opaque items only (drawn first, own program)

enum class MeshShape : std::uint8_t { Box, Cylinder, Cone, Sphere, Capsule, Plane, Teardrop, Bell, Torus, Count };

// How finely a built-in round shape is faceted: the renderer draws the coarser versions where the shape
// shows small on screen (Coarse under ~14 px in radius, Tiny under ~6 px: either strays under a pixel from
// the round there).
enum class ShapeDetail : std::uint8_t { Fine, Coarse, Tiny };

// The geometry of a built-in shape (Renderer3D::Builtin) at a level of detail. Shapes without coarser
// versions (HasCoarseShape false) give the same geometry at every level.
MeshData BuiltinShape(MeshShape shape, ShapeDetail detail = ShapeDetail::Fine);
bool HasCoarseShape(MeshShape shape);

struct DrawItem {
  MeshId mesh = kNoMesh;
  glm::mat4 model{1.0f};
  glm::vec4 colour{1.0f};        // rgb in [0,1]; alpha < 1 draws in the transparent pass
  glm::vec3 emissive{0.0f};      // added after lighting (embers, lit candles)
  bool unlit = false;            // colour as given, no light (trails, sector displays)
  bool additive = false;         // added to what is behind (sparks); transparent pass
  bool doubleSided = false;      // no back-face culling (ribbons, fans)
  bool castsShadow = false;      // soft blob on the ground under the item's origin
  float shadowRadius = 0.5f;     // [m] > 0, blob radius when castsShadow
  glm::vec2 shadowExtent{0.0f};  // [m] >= 0; when set, the blob is an ellipse of these half-widths along the
                                 // item's own x and z (long soft shade at the foot of walls)
  SurfacePattern pattern = SurfacePattern::None;
  float outlineWidth = 0.0f;  // [m] >= 0; > 0 draws a silhouette of this width
  glm::vec4 outlineColour{0.0f, 0.0f, 0.0f, 1.0f};
  float glowRadius = 0.0f;  // [m] >= 0; > 0 draws a camera-facing halo at the origin
  glm::vec4 glowColour{1.0f, 0.6f, 0.2f, 0.8f};
  // Seen through what stands in front of it: after the transparent items, a flat silhouette of this
  // colour is blended over the opaque items that hide it. Alpha 0: not seen through.
  glm::vec4 seenThroughColour{0.0f};
};

struct LightSettings {
  glm::vec3 direction{-0.35f, -1.0f, -0.45f};    // the way the light travels (need not be unit length)
  glm::vec3 colour{1.0f, 0.96f, 0.9f};           // direct light
  glm::vec3 skyAmbient{0.44f, 0.46f, 0.54f};     // ambient on surfaces facing up
  glm::vec3 groundAmbient{0.30f, 0.26f, 0.28f};  // ambient on surfaces facing down
  float rimStrength = 0.16f;                     // [0,1] soft light on silhouettes
  float shadowOpacity = 0.42f;                   // [0,1] darkness at a blob's centre
  float groundHeight = 0.0f;                     // [m] y of the plane blobs are drawn on
};

// A backdrop drawn behind everything instead of the flat clear colour: sky above the horizon, the far
// ground below it, a haze where they meet. Directions, not screen rows: it tilts with the camera.
struct SkySettings {
  bool enabled = false;
  glm::vec3 zenith{0.32f, 0.52f, 0.86f};   // straight up
  glm::vec3 horizon{0.78f, 0.84f, 0.90f};  // the haze along the horizon
  glm::vec3 ground{0.36f, 0.55f, 0.33f};   // looking down, past the haze
  float groundBlend = 0.3f;                // (0,1] sine of the dip below the horizon where the haze is gone
};

// A rectangle of the window's framebuffer that a frame draws into, in framebuffer pixels with the origin at
// the bottom-left corner; the framebuffer outside it shows barColour (a letterboxed picture).
struct WindowArea {
  glm::ivec2 framebufferSize{1};
  glm::ivec2 origin{0};
  glm::ivec2 size{1};
  glm::vec4 barColour{0.0f, 0.0f, 0.0f, 1.0f};
  // (0, 1]: below 1 the scene is drawn off-screen at this fraction of `size` (each side) and stretched over
  // the rectangle at EndFrame, so that what is drawn after it (the interface) keeps the full resolution.
  float sceneScale = 1.0f;
};

struct RenderStats {
  int items = 0;
  int drawCalls = 0;
  std::size_t triangles = 0;
  glm::ivec2 sceneSize{0};  // [px] the pixels the scene was drawn in (smaller than the area when scaled)
};

class Renderer3D {
 public:
  Renderer3D();  // throws RenderError when the shaders do not build (no current GL 3.3 context)
  ~Renderer3D();
  Renderer3D(const Renderer3D&) = delete;
  Renderer3D& operator=(const Renderer3D&) = delete;

  // Meshes: the built-in shapes are made once; others are created, replaced and destroyed by the caller.
  MeshId Builtin(MeshShape shape) const;
  MeshId CreateMesh(const MeshData& mesh);
  void UpdateMesh(MeshId id, const MeshData& mesh);  // replaces the geometry (dynamic fans, trails)
  void DestroyMesh(MeshId id);
  void UpdateFan(MeshId id, std::span<const glm::vec3> vertices, std::span<const std::uint32_t> triangles);
  void UpdateRibbon(MeshId id, std::span<const RibbonPoint> points, const glm::vec3& facing);
  bool HasMesh(MeshId id) const;

  void SetLight(const LightSettings& light);
  const LightSettings& Light() const;
  void SetSky(const SkySettings& sky);  // used by every later frame; disabled: the clear colour shows
  const SkySettings& Sky() const;

  // Off-screen targets: colour texture plus depth. TargetTexture is the texture handle for the UI; its rows
  // run bottom-up, so draw it with uvMin {0, 1} and uvMax {1, 0}.
  TargetId CreateTarget(const glm::ivec2& size);  // kWindowTarget (with a log line) when it cannot be made
  void DestroyTarget(TargetId id);
  glm::ivec2 TargetSize(TargetId id) const;
  std::uintptr_t TargetTexture(TargetId id) const;
  // The target's pixels as drawn, top row first (empty for an unknown target). Waits for the GPU.
  Image ReadTarget(TargetId id) const;

  // Frame. The first form draws into the whole of the window's framebuffer of the given size, the
  // second into a rectangle of it (the rest cleared to the bars' colour), the third into a target.
  void BeginFrame(const glm::ivec2& viewport, const glm::vec4& clearColour);
  void BeginFrame(const WindowArea& area, const glm::vec4& clearColour);
  void BeginFrame(TargetId target, const glm::vec4& clearColour);
  void SetCamera(const glm::mat4& view, const glm::mat4& projection, const glm::vec3& eye);
  void Submit(const DrawItem& item);
  void SubmitShadow(const DrawItem& item);  // only the item's shadow (its geometry drawn as part of another)
  void SubmitShadowBlob(const glm::vec3& groundCentre, float radius, float opacity = 1.0f);
  void EndFrame();
  const RenderStats& LastFrameStats() const;
  void WaitIdle();  // blocks until the GPU finished every submitted frame (frame-time measurements)

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
