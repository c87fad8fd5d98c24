#include "core/Looks.h"

#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

namespace emberfrost {

namespace {
platform::Shape ReadShape(const platform::JsonCursor& field) {
  const std::string s = field.As<std::string>(
      platform::OneOf({"box", "cylinder", "cone", "sphere", "capsule", "plane", "teardrop", "bell", "torus"}));
  if (s == "box") return platform::Shape::Box;
  if (s == "cylinder") return platform::Shape::Cylinder;
  if (s == "cone") return platform::Shape::Cone;
  if (s == "sphere") return platform::Shape::Sphere;
  if (s == "capsule") return platform::Shape::Capsule;
  if (s == "teardrop") return platform::Shape::Teardrop;
  if (s == "bell") return platform::Shape::Bell;
  if (s == "torus") return platform::Shape::Torus;
  return platform::Shape::Plane;
}
}  // namespace

PartSpec ReadPart(const platform::JsonCursor& json) {
  json.ExpectOnly({"name", "shape", "size", "offset", "rotation", "colour", "emissive", "shadow", "glow", "glowColour",
                   "unlit", "additive"});
  PartSpec p;
  p.name = json.GetOr<std::string>("name", "Part");
  p.shape = ReadShape(json["shape"]);
  p.size = json.GetOr<glm::vec3>("size", p.size);
  p.offset = json.GetOr<glm::vec3>("offset", p.offset);
  p.rotation = json.GetOr<glm::vec3>("rotation", p.rotation);
  p.colour = json.GetOr<glm::vec4>("colour", p.colour);
  p.emissive = json.GetOr<glm::vec3>("emissive", p.emissive);
  p.shadow = json.GetOr<float>("shadow", 0.0f, platform::NonNegative);
  p.glow = json.GetOr<float>("glow", 0.0f, platform::NonNegative);
  p.glowColour = json.GetOr<glm::vec4>("glowColour", p.glowColour);
  p.unlit = json.GetOr<bool>("unlit", false);
  p.additive = json.GetOr<bool>("additive", false);
  return p;
}

std::vector<PartSpec> ReadParts(const platform::JsonCursor& json) {
  std::vector<PartSpec> parts;
  for (const platform::JsonCursor& e : json.Elements()) parts.push_back(ReadPart(e));
  return parts;
}

platform::Renderable& AddPart(platform::GameObject& parent, const PartSpec& part) {
  platform::GameObject& o = parent.GetEngine().CreateObject(part.name, &parent.GetTransform());
  // The layer is handed down step by step: parent to group in AddParts, group to part here.
  o.SetLayer(parent.Layer());
  auto& r = o.AddComponent<platform::Renderable>();
  r.shape = part.shape;
  r.size = part.size;
  // Offset and rotation go on the Renderable, so the child's own transform stays as CreateObject
  // made it.
  r.offset = part.offset;
  r.rotation = platform::EulerDegrees(part.rotation);
  r.colour = part.colour;
  r.emissive = part.emissive;
  r.castsShadow = part.shadow > 0.0f;
  // One number carries both settings: 0.45 casts a blob of radius 0.45, while 0 casts none and
  // leaves shadowRadius at its default.
  if (r.castsShadow) r.shadowRadius = part.shadow;
  r.glowRadius = part.glow;
  r.glowColour = part.glowColour;
  r.unlit = part.unlit;
  r.additive = part.additive;
  return r;
}

platform::GameObject& AddParts(platform::GameObject& parent, const std::string& groupName,
                               const std::vector<PartSpec>& parts, std::vector<platform::Renderable*>* added) {
  platform::GameObject& group = parent.GetEngine().CreateObject(groupName, &parent.GetTransform());
  group.SetLayer(parent.Layer());
  for (const PartSpec& p : parts) {
    platform::Renderable& r = AddPart(group, p);
    // Appended in the order of parts, after whatever the caller's vector already holds.
    if (added) added->push_back(&r);
  }
  return group;
}

}  // namespace emberfrost
