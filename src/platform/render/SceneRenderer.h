#pragma once
// Turns the scene's Renderable and DynamicMeshRenderable components into draw items each frame.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace platform {

class Engine;
class Renderer3D;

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

 private:
  Renderer3D& renderer_;
  struct DynamicMesh {
    uint32_t mesh = 0;
    uint64_t version = 0;
    uint64_t lastSeenFrame = 0;
  };
  std::unordered_map<const void*, DynamicMesh> dynamicMeshes_;
  uint64_t frame_ = 0;
};

}  // namespace platform
