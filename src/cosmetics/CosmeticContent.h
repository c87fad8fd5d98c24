#pragma once
// Everything cosmetic that is read from content, loaded and checked together: the skin looks and which
// model wears which (skins.json), the trail effects (trails.json) and the catalogue (shop.json), checked
// against the other two so that every skin on sale can be worn and every trail has an effect.
#include "characters/SkinData.h"
#include "cosmetics/ShopData.h"
#include "cosmetics/TrailEffect.h"

#include <vector>

namespace platform {
class Content;
class Engine;
}

namespace emberfrost {

struct CosmeticContent {
  SkinWardrobe wardrobe;
  std::vector<TrailLook> trails;
  ShopData shop;
};

CosmeticContent LoadCosmeticContent(platform::Content& content);

// Loads it and keeps it as an engine service for the whole run, so that the catalogue outlives every
// gameplay scene: a CosmeticShopHelper without a catalogue of its own uses this one.
CosmeticContent& InstallCosmeticContent(platform::Engine& engine, platform::Content& content);

}  // namespace emberfrost
