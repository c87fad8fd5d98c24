#include "characters/SkinData.h"

#include "characters/ActorSkinHelper.h"
#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Transform.h"

#include <algorithm>
#include <optional>
#include <set>

namespace emberfrost {

namespace {

constexpr float kMaxPartSize = 10.0f;  // [m] a part bigger than this is a typing slip

platform::Shape ReadShape(const platform::JsonCursor& field) {
  static constexpr std::string_view kNames[] = {"Box", "Cylinder", "Cone", "Sphere", "Capsule", "Plane"};
  const std::string name =
      field.As<std::string>(platform::OneOf({"Box", "Cylinder", "Cone", "Sphere", "Capsule", "Plane"}));
  const auto found = std::find(std::begin(kNames), std::end(kNames), name);
  return static_cast<platform::Shape>(found - std::begin(kNames));
}

std::optional<std::string> CheckColour(const glm::vec4& c) {
  for (int i = 0; i < 4; ++i)
    if (c[i] < 0.0f || c[i] > 1.0f) return "expected colour channels in [0, 1]";
  return std::nullopt;
}

// Each of the three sizes must be above zero, also for a flat shape: 10 passes, 0 and 10.5 do not.
std::optional<std::string> CheckSize(const glm::vec3& s) {
  for (int i = 0; i < 3; ++i)
    if (s[i] <= 0.0f || s[i] > kMaxPartSize) return "expected sizes in (0, 10] m";
  return std::nullopt;
}

PartLook ReadPart(const platform::JsonCursor& entry) {
  entry.ExpectOnly(
      {"name", "shape", "size", "offset", "rotation", "colour", "emissive", "glowRadius", "glowColour", "unlit"});
  PartLook part;
  part.name = entry.Get<std::string>("name", platform::NotEmpty);
  part.shape = ReadShape(entry["shape"]);
  part.size = entry.Get<glm::vec3>("size", CheckSize);
  part.offset = entry.GetOr("offset", part.offset);
  part.rotation = entry.GetOr("rotation", part.rotation);
  part.colour = entry.Get<glm::vec4>("colour", CheckColour);
  part.emissive = entry.GetOr("emissive", part.emissive);
  part.glowRadius = entry.GetOr("glowRadius", part.glowRadius, platform::InRange(0.0, 5.0));
  part.glowColour = entry.GetOr("glowColour", part.glowColour, CheckColour);
  part.unlit = entry.GetOr("unlit", part.unlit);
  return part;
}

std::vector<PartLook> ReadParts(const platform::JsonCursor& list) {
  std::vector<PartLook> parts;
  for (const platform::JsonCursor& entry : list.Elements()) parts.push_back(ReadPart(entry));
  return parts;
}

// Needs the complete list of skin looks, because each listed ID is looked up in it. The order of
// the IDs in the file is kept in skinIds.
ModelSkins ReadModel(const platform::JsonCursor& entry, std::string name, const std::vector<SkinLook>& skins,
                     bool isKing) {
  entry.ExpectOnly({"headTop", "scale", "skins", "crown"});
  ModelSkins model;
  model.name = std::move(name);
  // File and path are stored so that errors found later can still point at this model's skin list.
  model.sourceFile = entry.File();
  model.sourcePath = entry.Path() + "/skins";
  model.headTop = entry.Get<glm::vec3>("headTop");
  model.scale = entry.Get<float>("scale", platform::InRange(0.05, 20.0));
  const platform::JsonCursor ids = entry["skins"];
  // Random skins draw from this list, and the catalogue's skins must all be in it.
  if (ids.Size() == 0) ids.Fail("expected at least one skin");
  for (size_t i = 0; i < ids.Size(); ++i) {
    const int id = ids.At(i).As<int>();
    if (std::none_of(skins.begin(), skins.end(), [&](const SkinLook& s) { return s.id == id; }))
      ids.At(i).Fail("skin " + std::to_string(id) + " has no look in /skins");
    if (std::find(model.skinIds.begin(), model.skinIds.end(), id) != model.skinIds.end())
      ids.At(i).Fail("skin " + std::to_string(id) + " is listed twice");
    model.skinIds.push_back(id);
  }
  // The crown must have parts for the king and must be absent otherwise, since DressModel tells a
  // king from the fire character just by whether crown is empty.
  if (isKing) {
    const platform::JsonCursor crown = entry["crown"];
    if (crown.Size() == 0) crown.Fail("expected the crown's parts");
    model.crown = ReadParts(crown);
  } else if (entry.Has("crown")) {
    entry["crown"].Fail("only the ice king wears a crown");
  }
  return model;
}

}  // namespace

// Returns a pointer into the skins vector, or null for an unknown ID; changing the vector can
// leave the pointer dangling.
const SkinLook* SkinWardrobe::Find(int id) const {
  for (const SkinLook& skin : skins)
    if (skin.id == id) return &skin;
  return nullptr;
}

SkinWardrobe ReadSkinWardrobe(const platform::JsonCursor& root) {
  root.ExpectOnly({"skins", "models"});
  SkinWardrobe wardrobe;
  const platform::JsonCursor skins = root["skins"];
  std::set<int> seen;
  for (const platform::JsonCursor& entry : skins.Elements()) {
    entry.ExpectOnly({"id", "name", "parts"});
    SkinLook look;
    look.id = entry.Get<int>("id");
    // -1 is what DressModel passes to SetSkin for the default look, so a real skin with that ID
    // could not be told apart from it.
    if (look.id == -1) entry["id"].Fail("-1 is the default look, which has no parts");
    // insert reports whether the ID was new, so one call both records it and detects a duplicate.
    if (!seen.insert(look.id).second) entry["id"].Fail("skin " + std::to_string(look.id) + " is listed twice");
    look.name = entry.Get<std::string>("name", platform::NotEmpty);
    const platform::JsonCursor parts = entry["parts"];
    if (parts.Size() == 0) parts.Fail("expected at least one part");
    look.parts = ReadParts(parts);
    wardrobe.skins.push_back(std::move(look));
  }
  const platform::JsonCursor models = root["models"];
  models.ExpectOnly({"fire", "king"});
  // Has to come after the loop above: with wardrobe.skins still empty, every skin ID of a model
  // would be refused.
  wardrobe.fire = ReadModel(models["fire"], "fire", wardrobe.skins, false);
  wardrobe.king = ReadModel(models["king"], "king", wardrobe.skins, true);
  return wardrobe;
}

SkinWardrobe LoadSkinWardrobe(platform::Content& content) { return ReadSkinWardrobe(content.Load(kSkinsFile)); }

platform::GameObject& BuildPart(platform::GameObject& parent, const PartLook& look, glm::vec3 headTop, float scale) {
  platform::GameObject& part = parent.GetEngine().CreateObject(look.name, &parent.GetTransform());
  // The offset is scaled but the head top is not, as it is already given in the model's own space.
  // With headTop (0, 2, 0), offset (0, 0.1, 0) and scale 2 the part sits at (0, 2.2, 0), and a
  // size of 0.5 becomes 1.
  part.GetTransform().SetLocalPosition(headTop + look.offset * scale);
  part.GetTransform().SetLocalRotation(platform::EulerDegrees(look.rotation));
  auto& shape = part.AddComponent<platform::Renderable>();
  shape.shape = look.shape;
  shape.size = look.size * scale;
  shape.colour = look.colour;
  shape.emissive = look.emissive;
  shape.glowRadius = look.glowRadius * scale;
  shape.glowColour = look.glowColour;
  shape.unlit = look.unlit;
  return part;
}

ActorSkinHelper& DressModel(platform::GameObject& model, const SkinWardrobe& wardrobe, const ModelSkins& looks) {
  platform::Engine& engine = model.GetEngine();
  platform::GameObject& holder = engine.CreateObject("Skins", &model.GetTransform());
  auto& helper = model.AddComponent<ActorSkinHelper>();
  helper.sourceFile = looks.sourceFile;
  helper.sourcePath = looks.sourcePath;
  helper.isKing = !looks.crown.empty();
  for (int id : looks.skinIds) {
    const SkinLook* look = wardrobe.Find(id);
    if (!look) continue;  // the loader refuses such lists; a hand-made one just lacks the skin
    SkinData entry;
    entry.id = id;
    for (const PartLook& part : look->parts)
      entry.parts.push_back(&BuildPart(holder, part, looks.headTop, looks.scale));
    helper.skinData.push_back(std::move(entry));
  }
  if (helper.isKing) {
    platform::GameObject& crown = engine.CreateObject("Crown", &model.GetTransform());
    for (const PartLook& part : looks.crown) BuildPart(crown, part, looks.headTop, looks.scale);
    helper.iceKingCrown = &crown;
  }
  helper.SetSkin(-1);
  return helper;
}

}  // namespace emberfrost
