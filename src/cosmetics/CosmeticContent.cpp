/*
 * Reads the skin looks, the trail looks and the catalogue into one value, the catalogue last
 * because its checks are taken from the other two. Loads go through a cache shared by the whole
 * process, and the engine service is built from what such a load returns. The dressing hook needs
 * the wardrobe alone.
 */
#include "cosmetics/CosmeticContent.h"

#include "characters/Actor.h"
#include "characters/ActorSkinHelper.h"
#include "platform/content/Content.h"
#include "platform/content/ContentReadCache.h"
#include "platform/runtime/Engine.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace emberfrost {

namespace {

CosmeticContent ReadCosmeticContent(platform::Content& content) {
  CosmeticContent cosmetics;
  cosmetics.wardrobe = LoadSkinWardrobe(content);
  cosmetics.trails = LoadTrailLooks(content);
  ShopChecks checks;
  checks.fireSkinIds = cosmetics.wardrobe.fire.skinIds;
  checks.kingSkinIds = cosmetics.wardrobe.king.skinIds;
  checks.trailEffectCount = static_cast<int>(cosmetics.trails.size());
  cosmetics.shop = LoadShopData(content, checks);
  return cosmetics;
}

// Cosmetic content read so far in this process (see ContentReadCache).
platform::ContentReadCache<CosmeticContent>& ReadCosmetics() {
  // Being a function-local static, the cache is built on the first load and not at program start.
  static platform::ContentReadCache<CosmeticContent> read(4);
  return read;
}

}  // namespace

CosmeticContent LoadCosmeticContent(platform::Content& content) {
  return ReadCosmetics().Load(content, "", [](platform::Content& c) { return ReadCosmeticContent(c); });
}

CosmeticContent& InstallCosmeticContent(platform::Engine& engine, platform::Content& content) {
  // A second call returns the service already there and ignores `content`, so references into the
  // installed wardrobe and catalogue stay good.
  if (CosmeticContent* installed = engine.GetService<CosmeticContent>()) return *installed;
  return engine.AddService(std::make_unique<CosmeticContent>(LoadCosmeticContent(content)));
}

std::function<void(platform::GameObject& model, Actor& actor, bool isKing)> MakeModelDresser(
    const SkinWardrobe& wardrobe) {
  return [&wardrobe](platform::GameObject& model, Actor& actor, bool isKing) {
    actor.actorSkinHelper = &DressModel(model, wardrobe, isKing ? wardrobe.king : wardrobe.fire);
  };
}

}  // namespace emberfrost
