// Every screen of the gallery in every language the game ships, and in the pseudo-language (accented and
// 40 % longer than English): no text may be wider or taller than its box, reach past the picture's edge or
// hold a character the fonts cannot draw.
#include "app/App.h"
#include "app/GalleryCommand.h"
#include "platform/content/Content.h"
#include "platform/text/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string ContentDir() { return (std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content").string(); }

std::vector<std::string> LanguagesToCheck() {
  platform::Content content{std::filesystem::path(ContentDir())};
  std::vector<std::string> tags;
  const platform::StringTable table = platform::StringTable::Load(content);
  for (const auto& info : table.Languages()) tags.push_back(info.tag);
  tags.emplace_back(platform::StringTable::kPseudo);
  return tags;
}

class TextFit : public ::testing::TestWithParam<std::string> {};

TEST_P(TextFit, EveryScreenShowsEveryTextWhole) {
  emberfrost::app::Options options;
  options.contentDir = ContentDir();
  options.language = GetParam();
  const std::vector<std::string> faults = emberfrost::app::GalleryTextFaults(options);
  std::string listed;
  for (const std::string& fault : faults) listed += "\n  " + fault;
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts do not show whole in " << GetParam() << ":" << listed;
}

// The same screens laid out for a landscape phone and a 16:9 desktop window, in the pseudo-language (the
// longest texts) and in Russian (the widest letters).
TEST(TextFitLandscape, EveryScreenShowsEveryTextWholeOnScreensWiderThanTall) {
  struct Case {
    std::string language;
    const char* size;
  };
  const std::string pseudo(platform::StringTable::kPseudo);
  for (const Case& c : {Case{pseudo, "844x390"}, Case{pseudo, "1280x720"}, Case{"ru", "844x390"}}) {
    emberfrost::app::Options options;
    options.contentDir = ContentDir();
    options.language = c.language;
    options.gallerySize = c.size;
    const std::vector<std::string> faults = emberfrost::app::GalleryTextFaults(options);
    std::string listed;
    for (const std::string& fault : faults) listed += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts do not show whole in " << c.language << " at " << c.size
                                << ":" << listed;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit, ::testing::ValuesIn(LanguagesToCheck()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
