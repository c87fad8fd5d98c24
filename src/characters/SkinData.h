#pragma once
// Skins as a character model wears them: which of the model's objects make up each skin (SkinData), and
// the looks those objects are built from (content/skins.json).
//
// A skin's parts are simple shapes (hats, capes, horns, halos) placed on the model. The looks are authored
// once, for a character whose head top is at (0, 1, 0) with a head about 0.56 m across, facing +Z; each
// model says where its head top really is and how much bigger it is, and every part is placed and scaled
// by that.
#include "platform/scene/Renderable.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Content;
class GameObject;
class JsonCursor;
}  // namespace platform

namespace emberfrost {

class ActorSkinHelper;

// The objects of one model that make up one skin.
struct SkinData {
  int id = -1;
  std::vector<platform::GameObject*> parts;
};

// One part: a unit shape, in the space of the reference character (head top at (0, 1, 0)).
struct PartLook {
  std::string name;
  platform::Shape shape = platform::Shape::Box;
  glm::vec3 size{1.0f};
  glm::vec3 offset{0.0f};    // [m] from the head top
  glm::vec3 rotation{0.0f};  // [deg] about X, Y and Z (applied Y, then X, then Z)
  glm::vec4 colour{1.0f};
  glm::vec3 emissive{0.0f};
  float glowRadius = 0.0f;  // [m] >= 0
  glm::vec4 glowColour{1.0f, 0.9f, 0.5f, 0.7f};
  bool unlit = false;
};

struct SkinLook {
  int id = -1;
  std::string name;
  std::vector<PartLook> parts;
};

// How one character model wears the skins.
struct ModelSkins {
  std::string name;             // "fire" or "king"
  glm::vec3 headTop{0, 1, 0};   // [m] in the model's space
  float scale = 1.0f;           // > 0, size of the model against the reference character
  std::vector<int> skinIds;     // the skins this model can wear, in this order (not empty)
  std::vector<PartLook> crown;  // the crown, shown with the default look (kings only)
  std::string sourceFile;       // where the skin list was read, for error messages
  std::string sourcePath;
};

struct SkinWardrobe {
  std::vector<SkinLook> skins;  // every skin look, by ID
  ModelSkins fire;
  ModelSkins king;

  const SkinLook* Find(int id) const;
};

// Reads {"skins": [...], "models": {"fire": {...}, "king": {...}}}. Checks that every model lists at least
// one skin, only skins that have a look, and none twice; that skin IDs are distinct and not -1 (the
// default look has no parts); that the king has a crown and the fire character none.
SkinWardrobe ReadSkinWardrobe(const platform::JsonCursor& root);
inline constexpr std::string_view kSkinsFile = "skins.json";
SkinWardrobe LoadSkinWardrobe(platform::Content& content);

// Builds the skin parts (and the crown of a king) as children of `model`, adds an ActorSkinHelper to it
// holding them, and dresses the model in the default look.
ActorSkinHelper& DressModel(platform::GameObject& model, const SkinWardrobe& wardrobe, const ModelSkins& looks);

// Adds one part's renderable object under `parent`, placed for a model of the given head top and scale.
platform::GameObject& BuildPart(platform::GameObject& parent, const PartLook& look, glm::vec3 headTop, float scale);

}  // namespace emberfrost
