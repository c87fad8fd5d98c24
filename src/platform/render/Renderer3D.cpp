#include "platform/render/Renderer3D.h"

#include "platform/render/GlApi.h"
#include "platform/render/GlPrograms.h"
#include "platform/render/Screenshot.h"
#include "platform/runtime/Log.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

namespace platform {

namespace {

// [m] how much nearer the eye a seen-through item's silhouette is tested: more than the depth between its
// own parts, less than the depth between it and a character in front of it.
constexpr float kSeenThroughLead = 0.7f;

struct SoftVertex {
  glm::vec3 position;
  glm::vec2 local;
  glm::vec4 colour;
  float falloff;
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  bool alive = false;
  MeshId coarse = 0;  // a built-in shape's versions with fewer facets, drawn where it shows small
  MeshId tiny = 0;
  glm::vec3 centre{0.0f};  // a sphere around every vertex, in the mesh's own space
  float radius = 0.0f;
};

// Round shapes showing a radius under this many pixels are drawn from their coarse version: at that size a
// tenth of a circle strays less than a pixel from the round, and most of the scene's small parts (eyes,
// hands, feet, flames, far bushes) are that small, so their facets were most of the vertices of a frame.
constexpr float kCoarseBelowPixels = 14.0f;
// Under this, six facets around stray under a pixel too (eyes, buttons, sparks).
constexpr float kTinyBelowPixels = 6.0f;

struct GpuTarget {
  GLuint framebuffer = 0, colour = 0, depth = 0;
  glm::ivec2 size{0};
  bool alive = false;
};

void FreeGpuTarget(GpuTarget& t) {
  if (!t.alive) return;
  glDeleteFramebuffers(1, &t.framebuffer);
  glDeleteTextures(1, &t.colour);
  glDeleteRenderbuffers(1, &t.depth);
  t = GpuTarget{};
}

struct Blob {
  glm::vec3 centre;
  float radius;
  float opacity;
  glm::vec3 axisX{0.0f};  // ellipse half-axes on the ground; zero: a round blob of `radius`
  glm::vec3 axisZ{0.0f};
};

// The ground's detail texture: tileable value noise (four octaves) for the grain in rgb, around 0.5 with
// a slight green-yellow tint shift, darker specks for blades and pebbles, and a broad soft noise (a few
// patches a tile) in alpha.
// Its own fixed sequence: the game's random source is never touched by looks.
std::vector<std::uint8_t> MakeDetailTexture(int size) {
  std::uint32_t state = 0x9E3779B9u;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  const auto lattice = [&](int cells) {
    std::vector<float> v(static_cast<std::size_t>(cells * cells));
    for (float& x : v) x = next();
    return v;
  };
  const auto sample = [size](const std::vector<float>& v, int cells, int x, int y) {
    const float fx = static_cast<float>(x) * static_cast<float>(cells) / static_cast<float>(size);
    const float fy = static_cast<float>(y) * static_cast<float>(cells) / static_cast<float>(size);
    const int x0 = static_cast<int>(fx) % cells, y0 = static_cast<int>(fy) % cells;
    const int x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
    float tx = fx - std::floor(fx), ty = fy - std::floor(fy);
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const auto at = [&](int i, int j) { return v[static_cast<std::size_t>(j * cells + i)]; };
    return (at(x0, y0) * (1 - tx) + at(x1, y0) * tx) * (1 - ty) + (at(x0, y1) * (1 - tx) + at(x1, y1) * tx) * ty;
  };
  const int octaves[4] = {6, 12, 24, 48};
  std::vector<std::vector<float>> grids;
  for (int cells : octaves) grids.push_back(lattice(cells));
  const std::vector<float> broad = lattice(5);
  const std::vector<float> tint = lattice(6);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size * 4));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float n = 0.0f, weight = 0.5f, total = 0.0f;
      for (std::size_t o = 0; o < grids.size(); ++o, weight *= 0.55f) {
        n += sample(grids[o], octaves[o], x, y) * weight;
        total += weight;
      }
      n /= total;                                           // 0..1, mostly 0.3..0.7
      float grain = 0.5f + (n - 0.5f) * 0.2f;               // 0.5 +- 0.05
      if (next() < 0.035f) grain *= 0.82f + 0.1f * next();  // blades, pebbles
      const float t = (sample(tint, 6, x, y) - 0.5f) * 0.06f;
      const std::size_t i = static_cast<std::size_t>((y * size + x) * 4);
      pixels[i + 0] = static_cast<std::uint8_t>(std::clamp(grain + t, 0.0f, 1.0f) * 255.0f);
      pixels[i + 1] = static_cast<std::uint8_t>(std::clamp(grain, 0.0f, 1.0f) * 255.0f);
      pixels[i + 2] = static_cast<std::uint8_t>(std::clamp(grain - t, 0.0f, 1.0f) * 255.0f);
      pixels[i + 3] = static_cast<std::uint8_t>(std::clamp(sample(broad, 5, x, y), 0.0f, 1.0f) * 255.0f);
    }
  }
  return pixels;
}

// Submitted item with what the passes need precomputed.
struct Queued {
  DrawItem item;
  glm::mat3 normalMatrix;
  float viewDepth;  // distance along the view direction; larger is further
};

// Float attribute `index` of the bound vertex array: `size` components at `offset` in each Vertex.
template <typename Vertex>
void FloatAttribute(GLuint index, GLint size, std::size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
}

}  // namespace

struct Renderer3D::State {
  gl::MeshProgram mesh;
  gl::MeshProgram ground;            // the mesh program with the ground's pattern
  gl::MeshProgram* current = &mesh;  // the one UseMeshProgram last made current
  gl::QuadProgram quad;
  gl::SkyProgram sky;
  gl::StretchProgram stretch;
  GLuint quadVao = 0, quadVbo = 0;
  GLuint skyVao = 0;            // no attributes: the sky's corners come from the vertex index
  GLuint detailTexture = 0;     // the ground's grain (SurfacePattern::Ground)
  std::vector<GpuMesh> meshes;  // id = index + 1
  std::vector<MeshId> freeIds;
  std::vector<GpuTarget> targets;   // id = index + 1
  TargetId target = kWindowTarget;  // of the frame being built
  // The window's scene drawn at a lower resolution (WindowArea::sceneScale below 1): its own target,
  // made again when the size changes, and whether this frame draws into it.
  GpuTarget scene;
  bool scaled = false;
  bool reportedSceneTarget = false;
  std::array<MeshId, static_cast<std::size_t>(MeshShape::Count)> builtins{};
  LightSettings light;
  SkySettings skySettings;

  glm::ivec2 viewport{0};
  WindowArea area;  // where viewport sits in the window's framebuffer (window target only)
  glm::vec4 clearColour{0.0f};
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::mat4 viewProjection{1.0f};
  glm::vec3 eye{0.0f};
  std::vector<Queued> opaque;
  std::vector<Queued> transparent;
  std::vector<Blob> blobs;
  std::vector<SoftVertex> softVertices;
  bool inFrame = false;
  bool skipFrame = false;                     // the frame's target was unknown
  std::unordered_set<MeshId> reportedMeshes;  // bad input is reported once, not every frame
  bool reportedNonFinite = false;
  RenderStats stats;
  RenderStats building;

  const GpuTarget* FindTarget(TargetId id) const {
    if (id == kWindowTarget || id > targets.size()) return nullptr;
    const GpuTarget& t = targets[id - 1];
    return t.alive ? &t : nullptr;
  }

  GpuMesh* Find(MeshId id) {
    if (id == kNoMesh || id > meshes.size()) return nullptr;
    GpuMesh& m = meshes[id - 1];
    return m.alive ? &m : nullptr;
  }

  ~State() {
    // After the window (and with it the context) is gone the objects went with it.
    if (glGetString(GL_VERSION) == nullptr) return;
    for (auto& m : meshes) {
      if (!m.alive) continue;
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ebo);
      glDeleteVertexArrays(1, &m.vao);
    }
    for (auto& t : targets) FreeGpuTarget(t);
    FreeGpuTarget(scene);
    if (quadVbo) glDeleteBuffers(1, &quadVbo);
    if (quadVao) glDeleteVertexArrays(1, &quadVao);
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (detailTexture) glDeleteTextures(1, &detailTexture);
    if (sky.id) glDeleteProgram(sky.id);
    if (stretch.id) glDeleteProgram(stretch.id);
    if (mesh.id) glDeleteProgram(mesh.id);
    if (ground.id) glDeleteProgram(ground.id);
    if (quad.id) glDeleteProgram(quad.id);
  }

  // Uploads the geometry; triangles that point past the vertices would make the GPU read stray memory,
  // so they are dropped with one message.
  void Upload(GpuMesh& gpu, MeshId id, const MeshData& data) {
    const auto count = static_cast<std::uint32_t>(data.vertices.size());
    const std::size_t whole = data.indices.size() - data.indices.size() % 3;
    const bool clean = whole == data.indices.size() && std::all_of(data.indices.begin(), data.indices.end(),
                                                                   [count](std::uint32_t i) { return i < count; });
    std::vector<std::uint32_t> kept;
    const std::vector<std::uint32_t>* indices = &data.indices;
    if (!clean) {
      for (std::size_t t = 0; t < whole; t += 3) {
        if (data.indices[t] < count && data.indices[t + 1] < count && data.indices[t + 2] < count) {
          kept.insert(kept.end(), {data.indices[t], data.indices[t + 1], data.indices[t + 2]});
        }
      }
      LogError(
          fmt::format("renderer: mesh {} has {} of {} index entries outside its {} vertices or in an incomplete "
                      "triangle; those triangles are dropped",
                      id, data.indices.size() - kept.size(), data.indices.size(), count));
      indices = &kept;
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.empty() ? nullptr : data.vertices.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices->size() * sizeof(std::uint32_t)),
                 indices->empty() ? nullptr : indices->data(), GL_DYNAMIC_DRAW);
    gpu.indexCount = static_cast<GLsizei>(indices->size());
    glm::vec3 low(0.0f), high(0.0f);
    if (!data.vertices.empty()) low = high = data.vertices.front().position;
    for (const MeshVertex& v : data.vertices) {
      low = glm::min(low, v.position);
      high = glm::max(high, v.position);
    }
    gpu.centre = (low + high) * 0.5f;
    gpu.radius = 0.0f;
    for (const MeshVertex& v : data.vertices) gpu.radius = std::max(gpu.radius, glm::length(v.position - gpu.centre));
    glBindVertexArray(0);
  }

  void UseMeshProgram(bool pattern = false) {
    current = pattern ? &ground : &mesh;
    gl::MeshProgram& mesh = *current;
    glUseProgram(mesh.id);
    glUniformMatrix4fv(mesh.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const glm::vec3 dir = glm::dot(light.direction, light.direction) > 1e-12f ? glm::normalize(light.direction)
                                                                              : glm::vec3(0.0f, -1.0f, 0.0f);
    glUniform3fv(mesh.lightDirection, 1, glm::value_ptr(dir));
    glUniform3fv(mesh.lightColour, 1, glm::value_ptr(light.colour));
    glUniform3fv(mesh.skyAmbient, 1, glm::value_ptr(light.skyAmbient));
    glUniform3fv(mesh.groundAmbient, 1, glm::value_ptr(light.groundAmbient));
    glUniform1f(mesh.rim, light.rimStrength);
    glUniform3fv(mesh.eye, 1, glm::value_ptr(eye));
    if (pattern) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, detailTexture);
      glUniform1i(mesh.detail, 0);
    }
  }

  // False when nothing the item draws (mesh, silhouette, halo) can reach the view: a sphere around all of it
  // lies wholly outside one of the view's planes. A software rasteriser shades every vertex it is given,
  // and half of a play frame's items are off screen.
  // `scale`: the longest of the item's axes.
  bool MayShow(const DrawItem& item, const GpuMesh& gpu, float scale) const {
    const glm::vec3 centre = glm::vec3(item.model * glm::vec4(gpu.centre, 1.0f));
    float radius = gpu.radius * scale + item.outlineWidth;
    if (item.glowRadius > 0.0f) {
      // The halo sits at the origin, pulled towards the eye by half its size.
      radius = std::max(radius, glm::distance(centre, glm::vec3(item.model[3])) + item.glowRadius * 1.5f);
    }
    // The planes are sums and differences of the matrix's rows (left, right, bottom, top, near, far).
    const glm::mat4 rows = glm::transpose(viewProjection);
    for (int axis = 0; axis < 3; ++axis) {
      for (const float side : {-1.0f, 1.0f}) {
        const glm::vec4 plane = rows[3] + side * rows[axis];
        const float length = glm::length(glm::vec3(plane));
        if (length > 0.0f && glm::dot(glm::vec3(plane), centre) + plane.w < -radius * length) return false;
      }
    }
    return true;
  }

  // The item drawn flat in `colour`, unlit and not grown, at `model` (the silhouette of a seen-through item).
  void DrawMeshFlat(const Queued& q, const glm::mat4& model, const glm::vec4& colour) {
    GpuMesh* gpu = Find(q.item.mesh);
    if (!gpu || gpu->indexCount == 0) return;
    const gl::MeshProgram& mesh = *current;
    glUniformMatrix4fv(mesh.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(mesh.normalMatrix, 1, GL_FALSE, glm::value_ptr(q.normalMatrix));
    glUniform1f(mesh.extrude, 0.0f);
    glUniform4fv(mesh.colour, 1, glm::value_ptr(colour));
    glUniform3f(mesh.emissive, 0.0f, 0.0f, 0.0f);
    glUniform1i(mesh.unlit, 1);
    glBindVertexArray(gpu->vao);
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    ++building.drawCalls;
    building.triangles += static_cast<std::size_t>(gpu->indexCount / 3);
  }

  void DrawMesh(const Queued& q, bool outline) {
    GpuMesh* gpu = Find(q.item.mesh);
    if (!gpu || gpu->indexCount == 0) return;
    const gl::MeshProgram& mesh = *current;
    glUniformMatrix4fv(mesh.model, 1, GL_FALSE, glm::value_ptr(q.item.model));
    glUniformMatrix3fv(mesh.normalMatrix, 1, GL_FALSE, glm::value_ptr(q.normalMatrix));
    if (outline) {
      glUniform1f(mesh.extrude, q.item.outlineWidth);
      glUniform4fv(mesh.colour, 1, glm::value_ptr(q.item.outlineColour));
      glUniform3f(mesh.emissive, 0.0f, 0.0f, 0.0f);
      glUniform1i(mesh.unlit, 1);
    } else {
      glUniform1f(mesh.extrude, 0.0f);
      glUniform4fv(mesh.colour, 1, glm::value_ptr(q.item.colour));
      glUniform3fv(mesh.emissive, 1, glm::value_ptr(q.item.emissive));
      glUniform1i(mesh.unlit, q.item.unlit ? 1 : 0);
    }
    glBindVertexArray(gpu->vao);
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    ++building.drawCalls;
    building.triangles += static_cast<std::size_t>(gpu->indexCount / 3);
  }

  void SetCulling(bool enabled, GLenum face) {
    if (enabled) {
      glEnable(GL_CULL_FACE);
      glCullFace(face);
    } else {
      glDisable(GL_CULL_FACE);
    }
  }

  // The passes of a frame's end, in drawing order (Renderer3D::EndFrame).
  // The frame's target, cleared to the clear colour.
  void ClearTarget() {
    State& s = *this;
    const GpuTarget* gpuTarget = s.scaled ? &s.scene : s.FindTarget(s.target);
    glBindFramebuffer(GL_FRAMEBUFFER, gpuTarget ? gpuTarget->framebuffer : 0);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (s.scaled) {
      glViewport(0, 0, s.viewport.x, s.viewport.y);
      glClearColor(s.clearColour.x, s.clearColour.y, s.clearColour.z, s.clearColour.w);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      return;
    }
    const bool letterboxed = s.target == kWindowTarget && s.area.framebufferSize != s.area.size;
    if (letterboxed) {
      // The bars first, then the picture's own rectangle alone.
      glViewport(0, 0, s.area.framebufferSize.x, s.area.framebufferSize.y);
      glClearColor(s.area.barColour.x, s.area.barColour.y, s.area.barColour.z, s.area.barColour.w);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glEnable(GL_SCISSOR_TEST);
      glScissor(s.area.origin.x, s.area.origin.y, s.viewport.x, s.viewport.y);
    }
    glViewport(s.area.origin.x, s.area.origin.y, s.viewport.x, s.viewport.y);
    glClearColor(s.clearColour.x, s.clearColour.y, s.clearColour.z, s.clearColour.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }

  // The sky: one full-screen triangle behind everything, when the settings ask for it.
  void DrawSky() {
    State& s = *this;
    if (s.skySettings.enabled) {
      const glm::mat4 inverse = glm::inverse(s.viewProjection);
      if (std::isfinite(inverse[0][0] + inverse[1][1] + inverse[2][2] + inverse[3][3])) {
        const SkySettings& look = s.skySettings;
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUseProgram(s.sky.id);
        glUniformMatrix4fv(s.sky.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
        glUniform3fv(s.sky.zenith, 1, glm::value_ptr(look.zenith));
        glUniform3fv(s.sky.horizon, 1, glm::value_ptr(look.horizon));
        glUniform3fv(s.sky.ground, 1, glm::value_ptr(look.ground));
        glUniform1f(s.sky.groundBlend, std::clamp(look.groundBlend, 1e-3f, 1.0f));
        glBindVertexArray(s.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++s.building.drawCalls;
        ++s.building.triangles;
        glDepthMask(GL_TRUE);
      }
    }
  }

  // The depth test on for the rest of the frame, then the opaque items.
  void DrawOpaque() {
    State& s = *this;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // A mirroring view (the game's world is left-handed: +X right, +Z forward, +Y up) flips the
    // winding seen on screen, so the front faces flip with it.
    glFrontFace(glm::determinant(glm::mat3(s.view)) < 0.0f ? GL_CW : GL_CCW);

    // Opaque: grouped by mesh so consecutive draws share a vertex array, near to far within a group so
    // hidden fragments are rejected by the depth test before shading.
    std::stable_sort(s.opaque.begin(), s.opaque.end(), [](const Queued& a, const Queued& b) {
      return a.item.mesh != b.item.mesh ? a.item.mesh < b.item.mesh : a.viewDepth < b.viewDepth;
    });
    glDisable(GL_BLEND);
    // The patterned ground first, with its own program; then everything else.
    bool anyPattern = false;
    for (const auto& q : s.opaque) anyPattern = anyPattern || q.item.pattern != SurfacePattern::None;
    if (anyPattern) {
      s.UseMeshProgram(true);
      for (const auto& q : s.opaque) {
        if (q.item.pattern == SurfacePattern::None) continue;
        s.SetCulling(!q.item.doubleSided, GL_BACK);
        s.DrawMesh(q, false);
      }
    }
    s.UseMeshProgram();
    for (const auto& q : s.opaque) {
      if (q.item.pattern != SurfacePattern::None) continue;
      s.SetCulling(!q.item.doubleSided, GL_BACK);
      s.DrawMesh(q, false);
    }
  }

  // Silhouettes: the back faces of a grown copy show only around the item's edge. Drawn after the opaque
  // items so the part of the shell behind each item fails the depth test early; blending only when asked,
  // as it is the dearer path on software rasterisers.
  void DrawOutlines() {
    State& s = *this;
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    s.SetCulling(true, GL_FRONT);
    for (const auto* list : {&s.opaque, &s.transparent}) {
      for (const auto& q : *list) {
        if (q.item.outlineWidth <= 0.0f) continue;
        if (q.item.outlineColour.w < 0.999f) {
          glEnable(GL_BLEND);
        } else {
          glDisable(GL_BLEND);
        }
        s.DrawMesh(q, true);
      }
    }
    glEnable(GL_BLEND);
  }

  // Blobs lie on the ground plane, drawn before transparent items so those blend over them.
  void DrawBlobs() {
    State& s = *this;
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (!s.blobs.empty()) {
      for (const auto& blob : s.blobs) {
        const glm::vec3 centre{blob.centre.x, s.light.groundHeight + 0.01f, blob.centre.z};
        const glm::vec4 shade{0.05f, 0.04f, 0.08f, s.light.shadowOpacity * blob.opacity};
        if (blob.radius <= 0.0f) {
          s.AddSoftQuad(centre, blob.axisX, blob.axisZ, shade, 0.0f);
          continue;
        }
        // A round blob falls a little away from the light and stretches along it, as a standing body's would.
        glm::vec3 away{s.light.direction.x, 0.0f, s.light.direction.z};
        const float lean = glm::length(away);
        if (lean > 1e-4f && std::abs(s.light.direction.y) > 1e-4f) {
          away /= lean;
          const float shift = std::min(0.45f, lean / std::abs(s.light.direction.y)) * blob.radius;
          const glm::vec3 across{-away.z, 0.0f, away.x};
          s.AddSoftQuad(centre + away * shift, away * (blob.radius + 0.5f * shift), across * blob.radius, shade, 0.0f);
        } else {
          s.AddSoftQuad(centre, {blob.radius, 0.0f, 0.0f}, {0.0f, 0.0f, blob.radius}, shade, 0.0f);
        }
      }
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -4.0f);
      s.FlushSoftQuads();
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
  }

  // Transparent and additive items, far to near.
  void DrawTransparent() {
    State& s = *this;
    std::stable_sort(s.transparent.begin(), s.transparent.end(),
                     [](const Queued& a, const Queued& b) { return a.viewDepth > b.viewDepth; });
    s.UseMeshProgram();
    for (const auto& q : s.transparent) {
      if (q.item.additive) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      } else {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      }
      s.SetCulling(!q.item.doubleSided, GL_BACK);
      s.DrawMesh(q, false);
    }
  }

  // Seen-through items (the player's character): where an opaque item hides it, its silhouette, blended
  // over whatever hides it. (Behind see-through items it shows as it is.) The silhouette is tested a
  // little nearer the eye than the item stands, so the item's own parts in front of one another (a
  // crown over a head) do not count as hiding it; something that hides it stands further out.
  void DrawSeenThrough() {
    State& s = *this;
    bool any = false;
    for (const auto& q : s.opaque) any = any || q.item.seenThroughColour.w > 0.0f;
    if (!any) return;
    s.UseMeshProgram();
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_GREATER);
    for (const auto& q : s.opaque) {
      if (q.item.seenThroughColour.w <= 0.0f || q.item.pattern != SurfacePattern::None) continue;
      s.SetCulling(!q.item.doubleSided, GL_BACK);
      const glm::vec3 origin(q.item.model[3]);
      const glm::vec3 toEye = s.eye - origin;
      const float distance = glm::length(toEye);
      if (distance <= kSeenThroughLead) continue;
      const glm::mat4 nearer = glm::translate(glm::mat4(1.0f), toEye * (kSeenThroughLead / distance)) * q.item.model;
      s.DrawMeshFlat(q, nearer, q.item.seenThroughColour);
    }
    glDepthFunc(GL_LEQUAL);
  }

  // Glows: camera-facing halos pulled towards the eye so the item itself does not cut them in half.
  void DrawGlows() {
    State& s = *this;
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const glm::mat4 cameraToWorld = glm::inverse(s.view);
    const glm::vec3 right = glm::vec3(cameraToWorld[0]);
    const glm::vec3 up = glm::vec3(cameraToWorld[1]);
    for (const auto* list : {&s.opaque, &s.transparent}) {
      for (const auto& q : *list) {
        if (q.item.glowRadius <= 0.0f) continue;
        const glm::vec3 origin(q.item.model[3]);
        const glm::vec3 towardsEye =
            glm::length(s.eye - origin) > 1e-4f ? glm::normalize(s.eye - origin) : glm::vec3(0.0f);
        s.AddSoftQuad(origin + towardsEye * q.item.glowRadius * 0.5f, right * q.item.glowRadius, up * q.item.glowRadius,
                      q.item.glowColour, 1.0f);
      }
    }
    s.FlushSoftQuads();
  }

  // A scene drawn at a lower resolution, stretched over its rectangle of the window (the bars around it
  // cleared first).
  void StretchScene() {
    State& s = *this;
    if (!s.scaled) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, s.area.framebufferSize.x, s.area.framebufferSize.y);
    glClearColor(s.area.barColour.x, s.area.barColour.y, s.area.barColour.z, s.area.barColour.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(s.area.origin.x, s.area.origin.y, s.area.size.x, s.area.size.y);
    glUseProgram(s.stretch.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.scene.colour);
    glUniform1i(s.stretch.picture, 0);
    glBindVertexArray(s.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
    ++s.building.drawCalls;
  }

  // Back to the state the rest of the frame (the UI) expects.
  void RestoreGlState() {
    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Adds a quad spanned by two half-axes around a centre to the batch.
  void AddSoftQuad(const glm::vec3& centre, const glm::vec3& axisX, const glm::vec3& axisY, const glm::vec4& colour,
                   float falloff) {
    const auto corner = [&](float x, float y) {
      softVertices.push_back({centre + axisX * x + axisY * y, {x, y}, colour, falloff});
    };
    corner(-1, -1);
    corner(1, -1);
    corner(1, 1);
    corner(-1, -1);
    corner(1, 1);
    corner(-1, 1);
  }

  void FlushSoftQuads() {
    if (softVertices.empty()) return;
    glUseProgram(quad.id);
    glUniformMatrix4fv(quad.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(softVertices.size() * sizeof(SoftVertex)),
                 softVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(softVertices.size()));
    ++building.drawCalls;
    building.triangles += softVertices.size() / 3;
    softVertices.clear();
  }
};

Renderer3D::Renderer3D() : state_(std::make_unique<State>()) {
  if (glGetString(GL_VERSION) == nullptr) {
    throw RenderError("renderer: no OpenGL context is current (create a Window first)");
  }
  State& s = *state_;
  s.mesh.Load();
  s.ground.Load(true);
  s.quad.Load();
  s.sky.Load();
  s.stretch.Load();
  glGenVertexArrays(1, &s.skyVao);

  glGenVertexArrays(1, &s.quadVao);
  glGenBuffers(1, &s.quadVbo);
  glBindVertexArray(s.quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
  FloatAttribute<SoftVertex>(0, 3, offsetof(SoftVertex, position));
  FloatAttribute<SoftVertex>(1, 2, offsetof(SoftVertex, local));
  FloatAttribute<SoftVertex>(2, 4, offsetof(SoftVertex, colour));
  FloatAttribute<SoftVertex>(3, 1, offsetof(SoftVertex, falloff));
  glBindVertexArray(0);

  {
    constexpr int kDetailSize = 128;
    const std::vector<std::uint8_t> detail = MakeDetailTexture(kDetailSize);
    glGenTextures(1, &s.detailTexture);
    glBindTexture(GL_TEXTURE_2D, s.detailTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kDetailSize, kDetailSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, detail.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  for (std::size_t i = 0; i < s.builtins.size(); ++i)
    s.builtins[i] = CreateMesh(BuiltinShape(static_cast<MeshShape>(i)));
  for (std::size_t i = 0; i < s.builtins.size(); ++i) {
    if (!HasCoarseShape(static_cast<MeshShape>(i))) continue;
    const MeshId coarse = CreateMesh(BuiltinShape(static_cast<MeshShape>(i), ShapeDetail::Coarse));
    const MeshId tiny = CreateMesh(BuiltinShape(static_cast<MeshShape>(i), ShapeDetail::Tiny));
    if (GpuMesh* fine = s.Find(s.builtins[i])) {
      fine->coarse = coarse;
      fine->tiny = tiny;
    }
  }
}

bool HasCoarseShape(MeshShape shape) {
  switch (shape) {
    case MeshShape::Sphere:
    case MeshShape::Capsule:
    case MeshShape::Teardrop:
    case MeshShape::Bell:
    case MeshShape::Torus: return true;
    default: return false;
  }
}

MeshData BuiltinShape(MeshShape shape, ShapeDetail detail) {
  // Facets around (and along) a round shape at each level: 16, 10 and 6 around.
  const auto pick = [detail](int fine, int coarse, int tiny) {
    return detail == ShapeDetail::Tiny ? tiny : detail == ShapeDetail::Coarse ? coarse : fine;
  };
  switch (shape) {
    case MeshShape::Box: return MakeBox();
    case MeshShape::Cylinder: return MakeCylinder();
    case MeshShape::Cone: return MakeCone();
    case MeshShape::Sphere: return MakeSphere(0.5f, pick(16, 10, 6), pick(10, 6, 4));
    case MeshShape::Capsule: return MakeCapsule(0.5f, 2.0f, pick(16, 10, 6), pick(4, 3, 2));
    case MeshShape::Plane: return MakePlane();
    case MeshShape::Teardrop: return MakeTeardrop(pick(16, 10, 6), pick(12, 7, 5));
    case MeshShape::Bell: return MakeBell(pick(16, 10, 6), pick(8, 6, 4));
    case MeshShape::Torus: return MakeTorus(0.08f, pick(24, 14, 8), pick(6, 5, 4));
    case MeshShape::Count: break;
  }
  return MakeBox();
}

Renderer3D::~Renderer3D() = default;

MeshId Renderer3D::Builtin(MeshShape shape) const {
  const auto index = static_cast<std::size_t>(shape);
  return index < state_->builtins.size() ? state_->builtins[index] : kNoMesh;
}

MeshId Renderer3D::CreateMesh(const MeshData& data) {
  State& s = *state_;
  GpuMesh gpu;
  glGenVertexArrays(1, &gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glGenBuffers(1, &gpu.ebo);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
  FloatAttribute<MeshVertex>(0, 3, offsetof(MeshVertex, position));
  FloatAttribute<MeshVertex>(1, 3, offsetof(MeshVertex, normal));
  FloatAttribute<MeshVertex>(2, 3, offsetof(MeshVertex, outlineNormal));
  FloatAttribute<MeshVertex>(3, 4, offsetof(MeshVertex, colour));
  glBindVertexArray(0);
  gpu.alive = true;

  MeshId id = kNoMesh;
  if (!s.freeIds.empty()) {
    id = s.freeIds.back();
    s.freeIds.pop_back();
    s.meshes[id - 1] = gpu;
  } else {
    s.meshes.push_back(gpu);
    id = static_cast<MeshId>(s.meshes.size());
  }
  s.Upload(s.meshes[id - 1], id, data);
  return id;
}

void Renderer3D::UpdateMesh(MeshId id, const MeshData& data) {
  GpuMesh* gpu = state_->Find(id);
  if (!gpu) {
    LogError(fmt::format("renderer: UpdateMesh on unknown mesh {}", id));
    return;
  }
  state_->Upload(*gpu, id, data);
}

void Renderer3D::DestroyMesh(MeshId id) {
  State& s = *state_;
  GpuMesh* gpu = s.Find(id);
  const bool builtin = std::find(s.builtins.begin(), s.builtins.end(), id) != s.builtins.end();
  if (!gpu || builtin) {
    LogError(fmt::format("renderer: DestroyMesh on {} mesh {}", builtin ? "built-in" : "unknown", id));
    return;
  }
  glDeleteBuffers(1, &gpu->vbo);
  glDeleteBuffers(1, &gpu->ebo);
  glDeleteVertexArrays(1, &gpu->vao);
  *gpu = GpuMesh{};
  s.freeIds.push_back(id);
}

void Renderer3D::UpdateFan(MeshId id, std::span<const glm::vec3> vertices, std::span<const std::uint32_t> triangles) {
  UpdateMesh(id, MakeFan(vertices, triangles));
}

void Renderer3D::UpdateRibbon(MeshId id, std::span<const RibbonPoint> points, const glm::vec3& facing) {
  UpdateMesh(id, MakeRibbon(points, facing));
}

bool Renderer3D::HasMesh(MeshId id) const { return state_->Find(id) != nullptr; }

void Renderer3D::SetLight(const LightSettings& light) { state_->light = light; }
const LightSettings& Renderer3D::Light() const { return state_->light; }
void Renderer3D::SetSky(const SkySettings& sky) { state_->skySettings = sky; }
const SkySettings& Renderer3D::Sky() const { return state_->skySettings; }

namespace {

// A colour texture (linear filtering) with a depth buffer to draw into; nothing (with a log line) when the
// driver cannot make one of that size.
std::optional<GpuTarget> MakeTarget(const glm::ivec2& size) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (size.x <= 0 || size.y <= 0 || size.x > maxSize || size.y > maxSize) {
    LogError(fmt::format("renderer: an off-screen target of {}x{} cannot be made (1..{} per side)", size.x, size.y,
                         maxSize));
    return std::nullopt;
  }
  GpuTarget t;
  t.size = size;
  glGenTextures(1, &t.colour);
  glBindTexture(GL_TEXTURE_2D, t.colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  t.alive = true;
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    LogError(
        fmt::format("renderer: the off-screen target {}x{} is incomplete (status 0x{:x})", size.x, size.y, status));
    FreeGpuTarget(t);
    return std::nullopt;
  }
  return t;
}

}  // namespace

TargetId Renderer3D::CreateTarget(const glm::ivec2& size) {
  State& s = *state_;
  const std::optional<GpuTarget> made = MakeTarget(size);
  if (!made) return kWindowTarget;
  const GpuTarget& t = *made;
  for (std::size_t i = 0; i < s.targets.size(); ++i) {
    if (!s.targets[i].alive) {
      s.targets[i] = t;
      return static_cast<TargetId>(i + 1);
    }
  }
  s.targets.push_back(t);
  return static_cast<TargetId>(s.targets.size());
}

void Renderer3D::DestroyTarget(TargetId id) {
  State& s = *state_;
  if (!s.FindTarget(id)) {
    LogError(fmt::format("renderer: DestroyTarget on unknown target {}", id));
    return;
  }
  FreeGpuTarget(s.targets[id - 1]);
}

glm::ivec2 Renderer3D::TargetSize(TargetId id) const {
  const GpuTarget* t = state_->FindTarget(id);
  return t ? t->size : glm::ivec2(0);
}

std::uintptr_t Renderer3D::TargetTexture(TargetId id) const {
  const GpuTarget* t = state_->FindTarget(id);
  return t ? static_cast<std::uintptr_t>(t->colour) : 0;
}

Image Renderer3D::ReadTarget(TargetId id) const {
  const GpuTarget* t = state_->FindTarget(id);
  if (!t) return Image{};
  glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
  Image image = ReadBoundFramebuffer(t->size);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return image;
}

void Renderer3D::BeginFrame(TargetId target, const glm::vec4& clearColour) {
  const GpuTarget* t = state_->FindTarget(target);
  if (!t) {
    LogError(fmt::format("renderer: BeginFrame on unknown target {}; drawing nothing this frame", target));
  }
  const glm::ivec2 size = t ? t->size : glm::ivec2(1);
  BeginFrame(WindowArea{size, glm::ivec2(0), size}, clearColour);
  state_->target = t ? target : kWindowTarget;
  state_->skipFrame = t == nullptr;
}

void Renderer3D::BeginFrame(const glm::ivec2& viewport, const glm::vec4& clearColour) {
  BeginFrame(WindowArea{viewport, glm::ivec2(0), viewport}, clearColour);
}

void Renderer3D::BeginFrame(const WindowArea& area, const glm::vec4& clearColour) {
  State& s = *state_;
  s.target = kWindowTarget;
  s.skipFrame = false;
  if (s.inFrame) LogWarn("renderer: BeginFrame called twice without EndFrame; the earlier items are dropped");
  s.inFrame = true;
  s.viewport = glm::max(area.size, glm::ivec2(1));
  s.area = area;
  s.area.framebufferSize = glm::max(area.framebufferSize, glm::ivec2(1));
  s.area.size = s.viewport;
  // A scaled scene: its own target at the smaller size, which the LOD choice and the passes then see as
  // the viewport. Where the target cannot be made the scene is drawn at the full size.
  s.scaled = false;
  const float scale = area.sceneScale;
  if (scale > 0.0f && scale < 1.0f && std::isfinite(scale)) {
    const glm::ivec2 size = glm::max(glm::ivec2(glm::round(glm::vec2(s.viewport) * scale)), glm::ivec2(1));
    if (s.scene.alive && s.scene.size != size) FreeGpuTarget(s.scene);
    if (!s.scene.alive && !s.reportedSceneTarget) {
      if (std::optional<GpuTarget> made = MakeTarget(size)) {
        s.scene = *made;
      } else {
        LogWarn("renderer: the scene is drawn at the full resolution (no off-screen target for it; said once)");
        s.reportedSceneTarget = true;
      }
    }
    if (s.scene.alive) {
      s.scaled = true;
      s.viewport = size;
    }
  }
  s.clearColour = clearColour;
  s.opaque.clear();
  s.transparent.clear();
  s.blobs.clear();
  s.building = RenderStats{};
}

void Renderer3D::SetCamera(const glm::mat4& view, const glm::mat4& projection, const glm::vec3& eye) {
  State& s = *state_;
  s.view = view;
  s.projection = projection;
  s.viewProjection = projection * view;
  s.eye = eye;
}

void Renderer3D::Submit(const DrawItem& item) {
  State& s = *state_;
  if (!s.inFrame) {
    LogError("renderer: Submit outside BeginFrame/EndFrame is ignored");
    return;
  }
  const GpuMesh* mesh = s.Find(item.mesh);
  if (!mesh) {
    if (s.reportedMeshes.insert(item.mesh).second) {
      LogError(fmt::format("renderer: a draw item refers to mesh {}, which does not exist; such items are skipped",
                           item.mesh));
    }
    return;
  }
  const glm::mat3 linear(item.model);
  const float determinant = glm::determinant(linear);
  if (!std::isfinite(determinant) || !std::isfinite(item.model[3].x + item.model[3].y + item.model[3].z)) {
    if (!s.reportedNonFinite)
      LogError("renderer: a draw item with a non-finite model matrix was skipped (reported once)");
    s.reportedNonFinite = true;
    return;
  }
  // A collapsed scale draws nothing and has no normal matrix; a fully transparent item with no extras neither.
  if (std::abs(determinant) < 1e-12f) return;
  if (item.colour.w <= 0.0f && item.outlineWidth <= 0.0f && item.glowRadius <= 0.0f && !item.castsShadow) return;
  SubmitShadow(item);
  const float scale = std::max({glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])});
  if (!s.MayShow(item, *mesh, scale)) return;
  const glm::vec4 viewOrigin = s.view * item.model[3];
  Queued q{item, glm::inverseTranspose(linear), -viewOrigin.z};
  if (mesh->coarse != kNoMesh) {
    // Half the largest extent of the unit shape, in pixels on the target.
    const float extent = scale * 0.5f;
    const bool perspective = s.projection[2][3] != 0.0f;
    const float depth = perspective ? std::max(q.viewDepth, 1e-3f) : 1.0f;
    const float pixels = extent * std::abs(s.projection[1][1]) * 0.5f * static_cast<float>(s.viewport.y) / depth;
    if (pixels < kTinyBelowPixels && mesh->tiny != kNoMesh) {
      q.item.mesh = mesh->tiny;
    } else if (pixels < kCoarseBelowPixels) {
      q.item.mesh = mesh->coarse;
    }
  }
  ++s.building.items;
  if (item.additive || item.colour.w < 0.999f) {
    s.transparent.push_back(q);
  } else {
    s.opaque.push_back(q);
  }
}

void Renderer3D::SubmitShadow(const DrawItem& item) {
  State& s = *state_;
  if (!s.inFrame || !item.castsShadow) return;
  if (item.shadowExtent.x > 0.0f && item.shadowExtent.y > 0.0f) {
    // Along the item's own ground axes, whatever its scale: the extent is in metres.
    const auto flat = [](glm::vec3 v) {
      v.y = 0.0f;
      const float l = glm::length(v);
      return l > 1e-6f ? v / l : glm::vec3(1.0f, 0.0f, 0.0f);
    };
    const glm::vec3 ax = flat(glm::vec3(item.model[0])), az = flat(glm::vec3(item.model[2]));
    s.blobs.push_back({glm::vec3(item.model[3]), 0.0f, 1.0f, ax * item.shadowExtent.x, az * item.shadowExtent.y});
  } else if (item.shadowRadius > 0.0f) {
    s.blobs.push_back({glm::vec3(item.model[3]), item.shadowRadius, 1.0f});
  }
}

void Renderer3D::SubmitShadowBlob(const glm::vec3& groundCentre, float radius, float opacity) {
  if (radius > 0.0f && opacity > 0.0f) state_->blobs.push_back({groundCentre, radius, std::min(opacity, 1.0f)});
}

void Renderer3D::EndFrame() {
  State& s = *state_;
  if (!s.inFrame) {
    LogError("renderer: EndFrame without BeginFrame");
    return;
  }
  s.inFrame = false;
  if (s.skipFrame) {
    s.stats = RenderStats{};
    return;
  }

  // The passes, in drawing order.
  s.ClearTarget();
  s.DrawSky();
  s.DrawOpaque();
  s.DrawOutlines();
  s.DrawBlobs();
  s.DrawTransparent();
  s.DrawSeenThrough();
  s.DrawGlows();
  s.StretchScene();
  s.RestoreGlState();
  // Pictures drawn off-screen between frames leave the window's figures as they were.
  if (s.target == kWindowTarget) {
    s.stats = s.building;
    s.stats.sceneSize = s.viewport;
  }
}

const RenderStats& Renderer3D::LastFrameStats() const { return state_->stats; }

void Renderer3D::WaitIdle() { glFinish(); }

}  // namespace platform
