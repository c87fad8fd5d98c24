#include "core/ShopData.h"

#include "platform/content/Content.h"

#include <algorithm>
#include <set>

namespace emberfrost {

namespace {

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

SkinItemData ReadSkin(const platform::JsonCursor& entry) {
  entry.ExpectOnly({"sprite", "price", "ID", "level", "isOnlyForShopRewarded"});
  SkinItemData skin;
  skin.sprite = entry.Get<std::string>("sprite", platform::NotEmpty);
  skin.price = entry.Get<int>("price", platform::NonNegative);
  // No range is given for the ID here because -1 is legal; ReadShopData checks the others against
  // the skin lists.
  skin.ID = entry.Get<int>("ID");
  skin.level = entry.Get<int>("level", platform::NonNegative);
  skin.isOnlyForShopRewarded = entry.GetOr("isOnlyForShopRewarded", false);
  return skin;
}

TrailItemData ReadTrail(const platform::JsonCursor& entry) {
  entry.ExpectOnly({"sprite", "ID"});
  TrailItemData trail;
  trail.sprite = entry.Get<std::string>("sprite", platform::NotEmpty);
  trail.ID = entry.Get<int>("ID");
  return trail;
}

}  // namespace

ShopData ReadShopData(const platform::JsonCursor& root, const ShopChecks& checks) {
  root.ExpectOnly({"skinItems", "trailItems"});
  ShopData shop;

  const platform::JsonCursor skins = root["skinItems"];
  if (skins.Size() == 0) skins.Fail("expected at least one skin");
  std::set<int> seenSkins;
  const SkinItemData* previous = nullptr;
  const SkinItemData* previousEarned = nullptr;  // the last skin that is not rewarded-only
  shop.skinItems.reserve(skins.Size());
  for (size_t i = 0; i < skins.Size(); ++i) {
    const platform::JsonCursor entry = skins.At(i);
    shop.skinItems.push_back(ReadSkin(entry));
    const SkinItemData& skin = shop.skinItems.back();
    const std::string id = std::to_string(skin.ID);
    if (!seenSkins.insert(skin.ID).second) entry["ID"].Fail("skin ID " + id + " is listed twice");
    if (previous && skin.level < previous->level)
      entry["level"].Fail("skin levels must ascend through the list: " + std::to_string(skin.level) + " comes after " +
                          std::to_string(previous->level));
    if (!skin.isOnlyForShopRewarded) {
      if (previousEarned && skin.level <= previousEarned->level)
        entry["level"].Fail("the skins that are not rewarded-only need strictly increasing levels: " +
                            std::to_string(skin.level) + " comes after " + std::to_string(previousEarned->level) +
                            " (skin " + std::to_string(previousEarned->ID) + ")");
      previousEarned = &skin;
    }
    // -1 is the default look: every model wears it by showing no skin parts.
    if (skin.ID != -1) {
      if (!Contains(checks.fireSkinIds, skin.ID))
        entry["ID"].Fail("skin " + id + " is not in the fire character's skin list");
      if (!Contains(checks.kingSkinIds, skin.ID))
        entry["ID"].Fail("skin " + id + " is not in the ice king's skin list");
    }
    previous = &skin;
  }

  const platform::JsonCursor trails = root["trailItems"];
  if (trails.Size() == 0) trails.Fail("expected at least one trail");
  shop.trailItems.reserve(trails.Size());
  for (size_t i = 0; i < trails.Size(); ++i) {
    const platform::JsonCursor entry = trails.At(i);
    shop.trailItems.push_back(ReadTrail(entry));
    const int id = shop.trailItems.back().ID;
    if (id != static_cast<int>(i))
      entry["ID"].Fail("trail IDs are their positions in the list: expected " + std::to_string(i) + ", found " +
                       std::to_string(id));
    if (id >= checks.trailEffectCount)
      entry["ID"].Fail("trail " + std::to_string(id) + " has no trail effect (there are " +
                       std::to_string(checks.trailEffectCount) + ")");
  }
  return shop;
}

ShopData LoadShopData(platform::Content& content, const ShopChecks& checks) {
  return ReadShopData(content.Load(kShopFile), checks);
}

}  // namespace emberfrost
