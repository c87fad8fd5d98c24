#pragma once
// Turns the scene's Renderable and DynamicMeshRenderable components into draw items each frame. Opaque
// static parts (Renderable::isStatic) are merged into one mesh per look and square of ground and drawn
// with one call each; the merge is made again whenever the set of those parts or any of their places or
// colours changed.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

struct DrawItem;
class Engine;
class Renderable;
class Renderer3D;
enum class Shape : std::uint8_t;
enum class MeshShape : std::uint8_t;

// The renderer's built-in mesh for a renderable's shape.
MeshShape ToMeshShape(Shape shape);

struct CameraView {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 eye{0.0f};
};

class SceneRenderer {
 public:
  explicit SceneRenderer(Renderer3D& renderer);
  ~SceneRenderer();
  // Submits every visible renderable of the engine's scene (between BeginFrame and EndFrame).
  void Submit(Engine& engine);
  int StaticMergeCount() const { return merges_; }  // times the static parts were merged

 private:
  Renderer3D& renderer_;
  struct DynamicMesh {
    uint32_t mesh = 0;
    uint64_t version = 0;
    uint64_t lastSeenFrame = 0;
  };
  std::unordered_map<const void*, DynamicMesh> dynamicMeshes_;
  uint64_t frame_ = 0;

  // The static parts as last merged, and the merged meshes' draw items.
  struct StaticPart {
    const Renderable* renderable = nullptr;
    glm::mat4 model{1.0f};
    glm::vec4 colour{1.0f};
    glm::vec3 emissive{0.0f};
    bool unlit = false;
    bool operator==(const StaticPart&) const = default;
  };
  void MergeStatics();
  std::vector<StaticPart> statics_, staticsNow_;
  std::vector<DrawItem> staticItems_;
  int merges_ = 0;
};

}  // namespace platform
