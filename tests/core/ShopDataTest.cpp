#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cosmetics/CosmeticContent.h"
#include "core/ShopData.h"
#include "cosmetics/CosmeticShopHelper.h"
#include "platform/content/Content.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Engine.h"

namespace emberfrost {
namespace {

// What a catalogue is checked against: skin IDs 0 to 3 exist on both models and there are two
// trail effects. A skin ID of 9 or a third trail therefore has nothing to refer to.
ShopChecks Checks() {
  ShopChecks checks;
  checks.fireSkinIds = {0, 1, 2, 3};
  checks.kingSkinIds = {0, 1, 2, 3};
  checks.trailEffectCount = 2;
  return checks;
}

// The message of the ContentError that reading `text` as a catalogue throws, or "" when it reads.
std::string ErrorOf(const std::string& text, const ShopChecks& checks = Checks()) {
  // Parsed outside the try, so text that is not JSON at all escapes as a parse error and fails the
  // test instead of being taken for a catalogue error.
  const nlohmann::json json = nlohmann::json::parse(text);
  try {
    ReadShopData(platform::JsonCursor(json, std::make_shared<const std::string>("shop.json"), ""), checks);
  } catch (const platform::ContentError& error) {
    return error.what();
  }
  return "";
}

// Two valid trails, as many as trailEffectCount in Checks(), with IDs equal to their positions.
const char* kTrails = R"("trailItems": [{"sprite": "t0", "ID": 0}, {"sprite": "t1", "ID": 1}])";
const char* kSkins = R"("skinItems": [{"sprite": "s", "price": 5, "ID": 0, "level": 2}])";

std::string WithSkins(const std::string& skins) { return "{\"skinItems\": [" + skins + "], " + kTrails + "}"; }
std::string WithTrails(const std::string& trails) {
  return std::string("{") + kSkins + ", \"trailItems\": [" + trails + "]}";
}

TEST(ShopDataTest, ReadsEveryField) {
  const nlohmann::json json = nlohmann::json::parse(WithSkins(
      R"({"sprite": "def", "price": 0, "ID": -1, "level": 0},
         {"sprite": "hat", "price": 40, "ID": 2, "level": 3, "isOnlyForShopRewarded": true})"));
  const ShopData shop =
      ReadShopData(platform::JsonCursor(json, std::make_shared<const std::string>("shop.json"), ""), Checks());
  ASSERT_EQ(shop.skinItems.size(), 2u);
  EXPECT_EQ(shop.skinItems[0].ID, -1);  // the default look needs no model entry
  // The flag is left out of the first entry and reads as false.
  EXPECT_FALSE(shop.skinItems[0].isOnlyForShopRewarded);
  EXPECT_EQ(shop.skinItems[1].sprite, "hat");
  EXPECT_EQ(shop.skinItems[1].price, 40);
  EXPECT_EQ(shop.skinItems[1].level, 3);
  EXPECT_TRUE(shop.skinItems[1].isOnlyForShopRewarded);
  ASSERT_EQ(shop.trailItems.size(), 2u);
  EXPECT_EQ(shop.trailItems[1].sprite, "t1");
  EXPECT_EQ(shop.trailItems[1].ID, 1);
}

struct BadCatalogue {
  const char* name;
  std::string text;
  std::string error;
};

class BadCatalogueTest : public ::testing::TestWithParam<BadCatalogue> {};

// Compares the whole message, so the file, the path to the field, the numbers and the wording are
// all pinned; rewording an error means changing its case too.
TEST_P(BadCatalogueTest, IsAContentErrorNamingTheEntry) { EXPECT_EQ(ErrorOf(GetParam().text), GetParam().error); }

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCatalogueTest,
    ::testing::Values(
        BadCatalogue{"NoSkins", WithSkins(""), "shop.json: /skinItems: expected at least one skin"},
        BadCatalogue{"NoTrails", WithTrails(""), "shop.json: /trailItems: expected at least one trail"},
        BadCatalogue{"LevelsDescend", WithSkins(R"({"sprite": "a", "price": 1, "ID": 0, "level": 5},
                                  {"sprite": "b", "price": 1, "ID": 1, "level": 4, "isOnlyForShopRewarded": true})"),
                     "shop.json: /skinItems/1/level: skin levels must ascend through the list: 4 comes after 5"},
        BadCatalogue{"EarnedSkinsShareALevel", WithSkins(R"({"sprite": "a", "price": 1, "ID": 0, "level": 5},
                                  {"sprite": "r", "price": 0, "ID": 2, "level": 6, "isOnlyForShopRewarded": true},
                                  {"sprite": "b", "price": 1, "ID": 1, "level": 5})"),
                     "shop.json: /skinItems/2/level: skin levels must ascend through the list: 5 comes after 6"},
        BadCatalogue{"EarnedSkinsNotStrictlyIncreasing", WithSkins(R"({"sprite": "a", "price": 1, "ID": 0, "level": 5},
                                  {"sprite": "b", "price": 1, "ID": 1, "level": 5})"),
                     "shop.json: /skinItems/1/level: the skins that are not rewarded-only need strictly increasing "
                     "levels: 5 comes after 5 (skin 0)"},
        BadCatalogue{"SkinNotOnTheFireModel", WithSkins(R"({"sprite": "a", "price": 1, "ID": 9, "level": 5})"),
                     "shop.json: /skinItems/0/ID: skin 9 is not in the fire character's skin list"},
        BadCatalogue{"SkinListedTwice", WithSkins(R"({"sprite": "a", "price": 1, "ID": 1, "level": 5},
                                  {"sprite": "b", "price": 1, "ID": 1, "level": 6})"),
                     "shop.json: /skinItems/1/ID: skin ID 1 is listed twice"},
        BadCatalogue{"NegativePrice", WithSkins(R"({"sprite": "a", "price": -3, "ID": 1, "level": 5})"),
                     "shop.json: /skinItems/0/price: expected a value >= 0, found -3"},
        BadCatalogue{
            "MisspeltField",
            WithSkins(R"({"sprite": "a", "price": 3, "ID": 1, "level": 5, "isOnlyForShopReward": true})"),
            "shop.json: /skinItems/0/isOnlyForShopReward: unknown field (known fields: sprite, price, ID, level, "
            "isOnlyForShopRewarded)"},
        BadCatalogue{"TrailIdNotItsPosition", WithTrails(R"({"sprite": "t", "ID": 1})"),
                     "shop.json: /trailItems/0/ID: trail IDs are their positions in the list: expected 0, found 1"},
        BadCatalogue{"TrailWithoutEffect",
                     WithTrails(R"({"sprite": "t", "ID": 0}, {"sprite": "t", "ID": 1}, {"sprite": "t", "ID": 2})"),
                     "shop.json: /trailItems/2/ID: trail 2 has no trail effect (there are 2)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShopDataTest, KingNeedsEverySkinToo) {
  ShopChecks checks = Checks();
  // Skin 3 stays in the fire list but is missing from the king's, so being on one model is not
  // enough.
  checks.kingSkinIds = {0, 1};
  EXPECT_EQ(ErrorOf(WithSkins(R"({"sprite": "a", "price": 1, "ID": 3, "level": 5})"), checks),
            "shop.json: /skinItems/0/ID: skin 3 is not in the ice king's skin list");
}

TEST(ShopDataTest, ShippedCatalogueMakesASensibleEconomy) {
  platform::Content content(EMBERFROST_SOURCE_DIR "/content");
  const CosmeticContent cosmetics = LoadCosmeticContent(content);
  const ShopData& shop = cosmetics.shop;
  // Fatal, because front() and back() below need a list that is not empty.
  ASSERT_GE(shop.skinItems.size(), 4u);
  ASSERT_GE(shop.trailItems.size(), 3u);
  EXPECT_EQ(shop.trailItems.size(), cosmetics.trails.size());
  // The default look comes first and is free; something is always there to work towards up to level 40,
  // and every skin sold for gold costs more than the one before.
  EXPECT_EQ(shop.skinItems.front().ID, -1);
  EXPECT_EQ(shop.skinItems.front().price, 0);
  // Starting from 0 makes the first skin sold for gold cost at least 1. Rewarded-only skins and
  // the default look are passed over, so lastPrice moves on only with the skins compared.
  int lastPrice = 0;
  int rewardedOnly = 0;
  for (const SkinItemData& skin : shop.skinItems) {
    if (skin.isOnlyForShopRewarded) {
      ++rewardedOnly;
      continue;
    }
    if (skin.ID == -1) continue;
    EXPECT_GT(skin.price, lastPrice) << "skin " << skin.ID;
    lastPrice = skin.price;
  }
  EXPECT_GE(rewardedOnly, 1);
  EXPECT_EQ(shop.skinItems.back().level, 40);
}

TEST(ShopDataTest, InstalledCatalogueServesEveryGameplayScene) {
  platform::Content content(EMBERFROST_SOURCE_DIR "/content");
  platform::Engine engine;
  engine.AddService(platform::PrefsStore::InMemory());
  const CosmeticContent& installed = InstallCosmeticContent(engine, content);
  EXPECT_EQ(engine.GetService<CosmeticContent>(), &installed);
  // shopData is not set here, so the helper has to find the catalogue among the engine's services.
  auto& helper = engine.CreateObject("Match").AddComponent<CosmeticShopHelper>();
  // Equal addresses show that the helper hands out the installed lists themselves and not copies.
  EXPECT_EQ(&helper.GetSkinItems(), &installed.shop.skinItems);
  EXPECT_EQ(&helper.GetTrailItems(), &installed.shop.trailItems);
}

}  // namespace
}  // namespace emberfrost
