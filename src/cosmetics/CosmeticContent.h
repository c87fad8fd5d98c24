#pragma once
// Everything cosmetic that is read from content, loaded and checked together: the skin looks and which
// model wears which (skins.json), the trail effects (trails.json) and the catalogue (shop.json), checked
// against the other two so that every skin on sale can be worn and every trail has an effect.
#include "characters/SkinData.h"
#include "cosmetics/CosmeticPictures.h"
#include "core/ShopData.h"
#include "characters/TrailEffect.h"

#include <functional>
#include <vector>

namespace platform {
class Content;
class Engine;
class GameObject;
}  // namespace platform

namespace emberfrost {

class Actor;

struct CosmeticContent {
  SkinWardrobe wardrobe;
  std::vector<TrailLook> trails;
  ShopData shop;
  CosmeticPictures pictures;  // of the catalogue's entries; its body is set with the character templates
};

CosmeticContent LoadCosmeticContent(platform::Content& content);

// The engine's cosmetic content, loaded on first use and kept as an engine service for the whole run, so
// that the catalogue and the looks outlive every gameplay scene. A CosmeticShopHelper without a catalogue
// of its own uses this one.
CosmeticContent& InstallCosmeticContent(platform::Engine& engine, platform::Content& content);

// The character templates' dressing hook (ModelDresser): builds the skins of the fire or king model and
// hands the model's ActorSkinHelper to the character. `wardrobe` must outlive every character built.
std::function<void(platform::GameObject& model, Actor& actor, bool isKing)> MakeModelDresser(
    const SkinWardrobe& wardrobe);

}  // namespace emberfrost
