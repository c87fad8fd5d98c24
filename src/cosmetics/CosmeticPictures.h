#pragma once
// The pictures of the catalogue's entries, drawn from the models themselves: a skin is the fire character
// dressed in it (the default look is the character as it is), a trail its ribbons swept along a curve the
// way a running character leaves them. These are descriptions only; the window draws them into textures
// the first time a tile or offer shows them.
#include "characters/SkinData.h"
#include "characters/TrailEffect.h"
#include "core/Looks.h"
#include "platform/scene/ModelPicture.h"

#include <map>
#include <memory>
#include <vector>

namespace emberfrost {

// The character `body` (its parts as a character template lists them) wearing skin `skinId` as `looks`
// places it; -1 or an ID the model has no look for shows the body alone.
platform::ModelPicture MakeSkinPicture(const std::vector<PartSpec>& body, const SkinWardrobe& wardrobe,
                                       const ModelSkins& looks, int skinId);
platform::ModelPicture MakeTrailPicture(const TrailLook& trail);

// The pictures of one run, made once on first use and shared by every scene's tiles and offers.
class CosmeticPictures {
 public:
  std::vector<PartSpec> body;  // the model the skin pictures dress (the fire character's)

  // Null when there is nothing to draw (no body for the skins, no such trail).
  std::shared_ptr<const platform::ModelPicture> Skin(const SkinWardrobe& wardrobe, int skinId);
  std::shared_ptr<const platform::ModelPicture> Trail(const std::vector<TrailLook>& trails, int trailId);

 private:
  std::map<int, std::shared_ptr<const platform::ModelPicture>> skins_;
  std::map<int, std::shared_ptr<const platform::ModelPicture>> trails_;
};

}  // namespace emberfrost
