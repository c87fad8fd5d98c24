#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cosmetics/CosmeticContent.h"
#include "platform/content/Content.h"
#include "support/TempDir.h"

namespace emberfrost {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::trunc) << text; }

// A later engine's content that holds the same text in every cosmetic file gets what was read before; an
// edit of any one of them is read and checked anew, and a broken edit is reported as on a first read.
TEST(CosmeticContent, ALaterLoadOfTheSameTextGivesTheSameContentAndAnEditIsReadAnew) {
  testing::TempDir scratch("emberfrost-cosmetics");
  fs::copy(EMBERFROST_SOURCE_DIR "/content", scratch.Path(), fs::copy_options::recursive);
  platform::Content first(scratch.Path());
  const CosmeticContent read = LoadCosmeticContent(first);
  ASSERT_GE(read.shop.skinItems.size(), 2u);
  const int price = read.shop.skinItems[1].price;

  platform::Content later(scratch.Path());
  const CosmeticContent again = LoadCosmeticContent(later);
  ASSERT_EQ(again.shop.skinItems.size(), read.shop.skinItems.size());
  EXPECT_EQ(again.shop.skinItems[1].price, price);
  EXPECT_EQ(again.trails.size(), read.trails.size());

  const fs::path shop = scratch / "shop.json";
  const std::string text = ReadText(shop);
  const std::string field = "\"price\": " + std::to_string(price);
  const size_t at = text.find(field);
  ASSERT_NE(at, std::string::npos) << "the second skin's price as written in shop.json";
  std::string edited = text;
  edited.replace(at, field.size(), "\"price\": " + std::to_string(price + 7));
  WriteText(shop, edited);
  platform::Content afterEdit(scratch.Path());
  EXPECT_EQ(LoadCosmeticContent(afterEdit).shop.skinItems[1].price, price + 7);

  // The skins file is checked against the catalogue: one that no longer parses is refused again.
  WriteText(scratch / "skins.json", "{");
  platform::Content broken(scratch.Path());
  EXPECT_THROW(LoadCosmeticContent(broken), platform::ContentError);
}

}  // namespace
}  // namespace emberfrost
