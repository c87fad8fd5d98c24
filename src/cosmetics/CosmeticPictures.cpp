#include "cosmetics/CosmeticPictures.h"

#include "platform/runtime/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace emberfrost {

namespace {

glm::mat4 Place(glm::vec3 position, glm::vec3 rotationDegrees, glm::vec3 size) {
  return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(platform::EulerDegrees(rotationDegrees)) *
         glm::scale(glm::mat4(1.0f), size);
}

// The skins' pictures are seen a little from the side and above; a skin worn mostly on the back (capes,
// crests, wings) over the shoulder from behind, where it shows.
constexpr float kSkinYaw = 28.0f;       // [deg]
constexpr float kSkinBackYaw = 135.0f;  // [deg]
constexpr float kSkinPitch = 12.0f;     // [deg]
constexpr float kBackDepth = -0.15f;    // [m] mean depth of the parts from the head top that makes a skin a back one
// The trail's sweep: how fast the character that leaves it runs, and how the path bends.
constexpr float kTrailSpeed = 5.5f;  // [m/s] the length of a ribbon is its lifetime at this speed
constexpr int kTrailPoints = 40;

}  // namespace

platform::ModelPicture MakeSkinPicture(const std::vector<PartSpec>& body, const SkinWardrobe& wardrobe,
                                       const ModelSkins& looks, int skinId) {
  platform::ModelPicture picture;
  picture.key = "skin " + std::to_string(skinId) + " on " + looks.name;
  picture.yaw = kSkinYaw;
  picture.pitch = kSkinPitch;
  for (const PartSpec& part : body) {
    platform::PicturePart p;
    p.shape = part.shape;
    p.model = Place(part.offset, part.rotation, part.size);
    p.colour = part.colour;
    p.emissive = part.emissive;
    p.unlit = part.unlit;
    p.additive = part.additive;
    p.glowRadius = part.glow;
    p.glowColour = part.glowColour;
    picture.parts.push_back(p);
    picture.groundShadow = std::max(picture.groundShadow, part.shadow);
  }
  const bool wears = std::find(looks.skinIds.begin(), looks.skinIds.end(), skinId) != looks.skinIds.end();
  const SkinLook* look = wears ? wardrobe.Find(skinId) : nullptr;
  // A king shows his crown with the default look only, as the dressing does.
  const std::vector<PartLook>* extra =
      look ? &look->parts : (skinId == -1 && !looks.crown.empty() ? &looks.crown : nullptr);
  if (look && !look->parts.empty()) {
    float depth = 0.0f;
    for (const PartLook& part : look->parts) depth += part.offset.z;
    if (depth / static_cast<float>(look->parts.size()) < kBackDepth) picture.yaw = kSkinBackYaw;
  }
  if (extra) {
    for (const PartLook& part : *extra) {
      platform::PicturePart p;
      p.shape = part.shape;
      p.model = Place(looks.headTop + part.offset * looks.scale, part.rotation, part.size * looks.scale);
      p.colour = part.colour;
      p.emissive = part.emissive;
      p.unlit = part.unlit;
      p.glowRadius = part.glowRadius * looks.scale;
      p.glowColour = part.glowColour;
      picture.parts.push_back(p);
    }
  }
  return picture;
}

platform::ModelPicture MakeTrailPicture(const TrailLook& trail) {
  platform::ModelPicture picture;
  picture.key = "trail " + std::to_string(trail.id) + " " + trail.name;
  picture.yaw = 0.0f;
  picture.pitch = 58.0f;
  picture.margin = 0.04f;
  // The head runs off to the upper right; behind it the path swings in an S, as a character weaving
  // between candles would leave it. Each ribbon is as long as it lives and narrows towards its tail.
  float longest = 0.0f;
  for (const RibbonLook& ribbon : trail.ribbons) longest = std::max(longest, ribbon.lifetime);
  const float pathLength = longest * kTrailSpeed;
  const auto along = [pathLength](float s) {  // s = 0 at the head, 1 at the far tail
    const float x = 0.55f * pathLength * std::sin(s * 5.2f) * (0.45f + 0.55f * s);
    const float z = pathLength * (s - 0.5f) * 0.8f;
    return glm::vec3(x, 0.0f, z);
  };
  for (const RibbonLook& ribbon : trail.ribbons) {
    platform::PictureRibbon strip;
    strip.additive = ribbon.additive;
    const float share = ribbon.lifetime / std::max(1e-3f, longest);
    for (int i = 0; i < kTrailPoints; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(kTrailPoints - 1);  // along this ribbon
      platform::PictureRibbon::Point point;
      point.position = along(t * share) + glm::vec3(0.0f, 0.5f + ribbon.height, 0.0f);
      point.width = std::max(0.02f, ribbon.width * (1.0f - t));
      point.colour = ribbon.colour;
      point.colour.w *= 1.0f - 0.6f * t * t;
      strip.points.push_back(point);
    }
    // Tail first: the strip's winding does not matter (both sides are drawn), its order keeps the fade.
    std::reverse(strip.points.begin(), strip.points.end());
    picture.ribbons.push_back(std::move(strip));
  }
  return picture;
}

std::shared_ptr<const platform::ModelPicture> CosmeticPictures::Skin(const SkinWardrobe& wardrobe, int skinId) {
  if (body.empty()) return nullptr;
  auto& slot = skins_[skinId];
  if (!slot)
    slot = std::make_shared<const platform::ModelPicture>(MakeSkinPicture(body, wardrobe, wardrobe.fire, skinId));
  return slot;
}

std::shared_ptr<const platform::ModelPicture> CosmeticPictures::Trail(const std::vector<TrailLook>& trails,
                                                                      int trailId) {
  const auto look =
      std::find_if(trails.begin(), trails.end(), [trailId](const TrailLook& t) { return t.id == trailId; });
  if (look == trails.end() || look->ribbons.empty()) return nullptr;
  auto& slot = trails_[trailId];
  if (!slot) slot = std::make_shared<const platform::ModelPicture>(MakeTrailPicture(*look));
  return slot;
}

}  // namespace emberfrost
