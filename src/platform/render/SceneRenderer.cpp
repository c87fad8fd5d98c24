#include "platform/render/SceneRenderer.h"

#include "platform/fx/ParticleSystem.h"
#include "platform/render/Renderer3D.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Renderable.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace platform {

namespace {
// [m] half the largest extent under which a static round part takes the coarse shape: at the cameras'
// usual distance it then shows under the renderer's own threshold for coarse shapes.
constexpr float kStaticCoarseBelow = 0.3f;
// [m] the side of the ground squares static parts are merged by.
constexpr float kStaticSquare = 12.0f;

}  // namespace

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

SceneRenderer::SceneRenderer(Renderer3D& renderer) : renderer_(renderer) {}

SceneRenderer::~SceneRenderer() {
  for (auto& [key, mesh] : dynamicMeshes_) renderer_.DestroyMesh(mesh.mesh);
  for (const DrawItem& item : staticItems_) renderer_.DestroyMesh(item.mesh);
}

// One mesh per look (lit or not, light of its own) and square of ground: each part's unit shape placed in
// the world, its colour in the vertices. Small round parts take the coarse shapes, as they would drawn one
// by one from afar. Parts are laid in from near the usual camera (south, low z) to far, so the depth test
// rejects what they hide before it is shaded.
void SceneRenderer::MergeStatics() {
  ++merges_;
  for (const DrawItem& item : staticItems_) renderer_.DestroyMesh(item.mesh);
  staticItems_.clear();
  std::vector<const StaticPart*> order;
  order.reserve(statics_.size());
  for (const StaticPart& part : statics_) order.push_back(&part);
  std::stable_sort(order.begin(), order.end(),
                   [](const StaticPart* a, const StaticPart* b) { return a->model[3].z < b->model[3].z; });
  // Squares of the ground counted from the south-west corner of all the parts: the renderer leaves out
  // the meshes of squares out of view, and a small scene stays one square.
  glm::vec2 corner(0.0f);
  if (!order.empty()) corner = glm::vec2(order.front()->model[3].x, order.front()->model[3].z);
  for (const StaticPart* part : order) corner = glm::min(corner, glm::vec2(part->model[3].x, part->model[3].z));
  const auto squareOf = [corner](const StaticPart* part) {
    return glm::ivec2(glm::floor((glm::vec2(part->model[3].x, part->model[3].z) - corner) / kStaticSquare));
  };
  struct Group {
    bool unlit;
    glm::vec3 emissive;
    glm::ivec2 square;
    MeshData mesh;
  };
  std::vector<Group> groups;
  std::unordered_map<int, MeshData> shapes;  // unit shapes by (shape, detail)
  for (const StaticPart* part : order) {
    const glm::ivec2 square = squareOf(part);
    auto group = std::find_if(groups.begin(), groups.end(), [part, square](const Group& g) {
      return g.unlit == part->unlit && g.emissive == part->emissive && g.square == square;
    });
    if (group == groups.end()) group = groups.insert(groups.end(), Group{part->unlit, part->emissive, square, {}});
    const glm::mat3 linear(part->model);
    const float extent = std::max({glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])}) * 0.5f;
    const MeshShape shape = ToMeshShape(part->renderable->shape);
    const ShapeDetail detail = extent < kStaticCoarseBelow ? ShapeDetail::Coarse : ShapeDetail::Fine;
    const int key = static_cast<int>(shape) * 3 + static_cast<int>(detail);
    auto unit = shapes.find(key);
    if (unit == shapes.end()) unit = shapes.emplace(key, BuiltinShape(shape, detail)).first;
    const glm::mat3 normals = glm::inverseTranspose(linear);
    const bool mirrored = glm::determinant(linear) < 0.0f;
    MeshData& out = group->mesh;
    const auto base = static_cast<uint32_t>(out.vertices.size());
    for (MeshVertex v : unit->second.vertices) {
      v.position = glm::vec3(part->model * glm::vec4(v.position, 1.0f));
      v.normal = glm::normalize(normals * v.normal);
      v.outlineNormal = glm::normalize(normals * v.outlineNormal);
      v.colour *= part->colour;
      out.vertices.push_back(v);
    }
    const std::vector<uint32_t>& indices = unit->second.indices;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      // A mirroring placement turns the triangles inside out; their winding is turned back.
      out.indices.push_back(base + indices[i]);
      out.indices.push_back(base + indices[mirrored ? i + 2 : i + 1]);
      out.indices.push_back(base + indices[mirrored ? i + 1 : i + 2]);
    }
  }
  for (Group& group : groups) {
    DrawItem item;
    item.mesh = renderer_.CreateMesh(group.mesh);
    item.emissive = group.emissive;
    item.unlit = group.unlit;
    staticItems_.push_back(item);
  }
}

void SceneRenderer::Submit(Engine& engine) {
  ++frame_;
  staticsNow_.clear();
  for (Renderable* r : engine.FindObjectsOfType<Renderable>()) {
    if (!r->IsEnabled()) continue;
    DrawItem item;
    item.mesh = renderer_.Builtin(ToMeshShape(r->shape));
    item.model = r->GetTransform().LocalToWorld() * glm::translate(glm::mat4(1.0f), r->offset) *
                 glm::mat4_cast(r->rotation) * glm::scale(glm::mat4(1.0f), r->size);
    // Opaque, plain static parts go into the merged meshes; only their shadows are submitted one by one.
    const bool mergeable = r->isStatic && r->colour.w >= 0.999f && !r->additive && !r->groundPattern &&
                           r->outlineWidth <= 0.0f && r->glowRadius <= 0.0f && r->seenThroughColour.w <= 0.0f;
    if (mergeable) {
      staticsNow_.push_back({r, item.model, r->colour, r->emissive, r->unlit});
      if (r->castsShadow) {
        item.castsShadow = true;
        item.shadowRadius = r->shadowRadius;
        item.shadowExtent = r->shadowExtent;
        renderer_.SubmitShadow(item);
      }
      continue;
    }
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
    item.seenThroughColour = r->seenThroughColour;
    renderer_.Submit(item);
  }
  if (staticsNow_ != statics_) {
    statics_.swap(staticsNow_);
    MergeStatics();
  }
  for (const DrawItem& item : staticItems_) renderer_.Submit(item);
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
