#include "platform/render/SceneRenderer.h"

#include "platform/fx/ParticleSystem.h"
#include "platform/render/Renderer3D.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Renderable.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

namespace {
MeshShape ToMeshShape(Shape s) {
  switch (s) {
    case Shape::Box: return MeshShape::Box;
    case Shape::Cylinder: return MeshShape::Cylinder;
    case Shape::Cone: return MeshShape::Cone;
    case Shape::Sphere: return MeshShape::Sphere;
    case Shape::Capsule: return MeshShape::Capsule;
    case Shape::Plane: return MeshShape::Plane;
    case Shape::Teardrop: return MeshShape::Teardrop;
    case Shape::Bell: return MeshShape::Bell;
    case Shape::Torus: return MeshShape::Torus;
  }
  return MeshShape::Box;
}
}  // namespace

SceneRenderer::SceneRenderer(Renderer3D& renderer) : renderer_(renderer) {}

SceneRenderer::~SceneRenderer() {
  for (auto& [key, mesh] : dynamicMeshes_) renderer_.DestroyMesh(mesh.mesh);
}

void SceneRenderer::Submit(Engine& engine) {
  ++frame_;
  for (Renderable* r : engine.FindObjectsOfType<Renderable>()) {
    if (!r->IsEnabled()) continue;
    DrawItem item;
    item.mesh = renderer_.Builtin(ToMeshShape(r->shape));
    item.model = r->GetTransform().LocalToWorld() * glm::translate(glm::mat4(1.0f), r->offset) *
                 glm::mat4_cast(r->rotation) * glm::scale(glm::mat4(1.0f), r->size);
    item.colour = r->colour;
    item.emissive = r->emissive;
    item.unlit = r->unlit;
    item.additive = r->additive;
    item.castsShadow = r->castsShadow;
    item.shadowRadius = r->shadowRadius;
    item.shadowExtent = r->shadowExtent;
    item.pattern = r->groundPattern ? SurfacePattern::Ground : SurfacePattern::None;
    item.outlineWidth = r->outlineWidth;
    item.outlineColour = r->outlineColour;
    item.glowRadius = r->glowRadius;
    item.glowColour = r->glowColour;
    renderer_.Submit(item);
  }
  for (DynamicMeshRenderable* d : engine.FindObjectsOfType<DynamicMeshRenderable>()) {
    if (!d->IsEnabled() || d->Triangles().empty()) continue;
    DynamicMesh& mesh = dynamicMeshes_[d];
    if (mesh.mesh == 0) {
      mesh.mesh = renderer_.CreateMesh(MakeFan(d->Vertices(), d->Triangles()));
      mesh.version = d->Version();
    } else if (mesh.version != d->Version()) {
      renderer_.UpdateFan(mesh.mesh, d->Vertices(), d->Triangles());
      mesh.version = d->Version();
    }
    mesh.lastSeenFrame = frame_;
    DrawItem item;
    item.mesh = mesh.mesh;
    item.colour = d->colour;
    item.unlit = d->unlit;
    item.additive = d->additive;
    item.doubleSided = true;
    renderer_.Submit(item);
  }
  // Particles: small glowing spheres, blended by their own alpha.
  const MeshId sphere = renderer_.Builtin(MeshShape::Sphere);
  for (ParticleSystem* ps : engine.FindObjectsOfType<ParticleSystem>()) {
    for (const Particle& p : ps->Particles()) {
      if (p.size <= 0.0f || p.colour.w <= 0.0f) continue;
      DrawItem item;
      item.mesh = sphere;
      item.model = glm::scale(glm::translate(glm::mat4(1.0f), p.position), glm::vec3(p.size));
      item.colour = p.colour;
      item.unlit = true;
      renderer_.Submit(item);
    }
  }
  // Meshes of components that went away are released (keys may be reused by new components).
  for (auto it = dynamicMeshes_.begin(); it != dynamicMeshes_.end();) {
    if (it->second.lastSeenFrame != frame_) {
      renderer_.DestroyMesh(it->second.mesh);
      it = dynamicMeshes_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform
