#pragma once
// The cosmetic catalogue (content/shop.json): the skins the shop sells and the trails found in levels,
// and the record of the progress towards the next skin.
//
// The catalogue is checked when it is loaded, against the looks the characters can actually wear: a skin
// ID that a model cannot show, or a trail ID without a trail effect, is a ContentError naming the entry.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Content;
class JsonCursor;
}  // namespace platform

namespace emberfrost {

// One skin. ID -1 is the default look (no skin parts shown).
struct SkinItemData {
  std::string sprite;                  // picture of the skin (shop tile, progress screen)
  int price = 0;                       // [gold] >= 0
  int ID = -1;                         // the skin ID the character dressing understands
  int level = 0;                       // unlocked for gold while the current level is greater; >= 0
  bool isOnlyForShopRewarded = false;  // only through the shop's rewarded advertisement
};

// One trail. The ID is also the position of its effect in a character's list of trail effects, so IDs run
// 0, 1, 2, ...; -1 means no trail.
struct TrailItemData {
  std::string sprite;  // picture of the trail
  int ID = -1;
};

struct ShopData {
  // The shop shows both lists in this order; the progress rule reads the skins by ascending level and
  // the trail offer scans the trails by position.
  std::vector<SkinItemData> skinItems;
  std::vector<TrailItemData> trailItems;
};

// Progress towards the next skin. The values are fractions in [0, 1] (1 = complete), not percentages.
struct LevelProgressData {
  SkinItemData item;         // the skin being worked towards
  float prevPercentage = 0;  // before the level just completed
  float currPercentage = 0;  // after it
};

// What the catalogue is checked against: the skin IDs each character model can wear and the number of
// trail effects a character carries.
struct ShopChecks {
  std::vector<int> fireSkinIds;
  std::vector<int> kingSkinIds;
  int trailEffectCount = 0;
};

// Reads a catalogue ({"skinItems": [...], "trailItems": [...]}) and checks it:
//  - at least one skin and one trail; skin IDs distinct;
//  - skin levels ascending through the list, and the levels of the skins that are not rewarded-only
//    strictly increasing (the progress rule measures each from the one before);
//  - every skin ID but -1 on both the fire and the king model; trail IDs 0, 1, 2, ... by position, each
//    with a trail effect.
ShopData ReadShopData(const platform::JsonCursor& root, const ShopChecks& checks);
// The catalogue file of the content folder.
inline constexpr std::string_view kShopFile = "shop.json";
ShopData LoadShopData(platform::Content& content, const ShopChecks& checks);

}  // namespace emberfrost
