#include "platform/content/Content.h"
#include "platform/text/LanguageChoice.h"
#include "platform/text/StringTable.h"
#include "platform/text/Utf8.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

using platform::StringTable;

// A content folder with strings/ files of the given texts.
class StringsFolder {
 public:
  explicit StringsFolder(const std::map<std::string, std::string>& files) {
    std::filesystem::create_directories(dir / "strings");
    for (const auto& [name, text] : files) std::ofstream(dir / "strings" / name) << text;
  }
  StringTable Load(std::string_view language = "en") {
    platform::Content content(dir.Path());
    return StringTable::Load(content, language);
  }
  // The message of the ContentError loading throws (the folder's path left out), or "" when it loads.
  std::string Error() {
    try {
      Load();
    } catch (const platform::ContentError& e) {
      std::string message = e.what();
      const std::string folder = dir.Path().string() + "/";
      if (message.rfind(folder, 0) == 0) message.erase(0, folder.size());
      return message;
    }
    return "";
  }
  emberfrost::testing::TempDir dir{"emberfrost-strings"};
};

const std::string kEnglish = R"({"name": "English", "texts": {
  "hud.level": "Level {level}",
  "shop.buy": "BUY <sprite=0>{price}",
  "ad.reward_in": {"one": "Reward in {count} second", "other": "Reward in {count} seconds"}
}})";

std::string German(const std::string& texts) { return R"({"name": "Deutsch", "texts": {)" + texts + "}}"; }

const std::string kGoodGerman = R"("hud.level": "Level {level}", "shop.buy": "KAUFEN <sprite=0>{price}",
  "ad.reward_in": {"one": "Belohnung in {count} Sekunde", "other": "Belohnung in {count} Sekunden"})";

TEST(StringTable, FillsPlaceholdersAndPicksThePluralFormOfTheShownLanguage) {
  StringsFolder folder({{"en.json", kEnglish}, {"de.json", German(kGoodGerman)}});
  StringTable table = folder.Load("de");
  EXPECT_EQ(table.Language(), "de");
  EXPECT_EQ(table.Text("shop.buy", {{"price", 40}}), "KAUFEN <sprite=0>40");
  EXPECT_EQ(table.Text("ad.reward_in", {{"count", 1}}), "Belohnung in 1 Sekunde");
  EXPECT_EQ(table.Text("ad.reward_in", {{"count", 0}}), "Belohnung in 0 Sekunden");
  table.SetLanguage("fr");
  EXPECT_EQ(table.Language(), "en") << "a language the table does not have shows English";
  EXPECT_EQ(table.Text("hud.level", {{"level", 12}}), "Level 12");
  ASSERT_EQ(table.Languages().size(), 2u);
  EXPECT_EQ(table.Languages()[1].name, "Deutsch");
}

// Each broken file is refused with its file, the key and what is wrong.
TEST(StringTable, RefusesALanguageFileThatDoesNotMatchEnglishNamingFileAndKey) {
  struct Case {
    const char* what;
    std::string texts;
    std::string expected;  // the whole message
  };
  const std::string reward = R"("ad.reward_in": {"one": "in {count} Sekunde", "other": "in {count} Sekunden"})";
  const Case cases[] = {
      {"a missing key", R"("hud.level": "Level {level}", )" + reward,
       "strings/de.json: /texts: the text \"shop.buy\" is missing (every key of strings/en.json is needed)"},
      {"an unknown key", kGoodGerman + R"(, "hud.levle": "Level")",
       "strings/de.json: /texts/hud.levle: unknown key \"hud.levle\" (strings/en.json has no such text)"},
      {"an unclosed placeholder", R"("hud.level": "Level {level", "shop.buy": "KAUFEN <sprite=0>{price}", )" + reward,
       "strings/de.json: /texts/hud.level: broken placeholder: a '{' without its '}'"},
      {"a renamed placeholder", R"("hud.level": "Level {lvl}", "shop.buy": "KAUFEN <sprite=0>{price}", )" + reward,
       "strings/de.json: /texts/hud.level: broken placeholder: the text has {lvl}, strings/en.json has {level}"},
      {"a dropped placeholder", R"("hud.level": "Level", "shop.buy": "KAUFEN <sprite=0>{price}", )" + reward,
       "strings/de.json: /texts/hud.level: broken placeholder: the text has none, strings/en.json has {level}"},
      {"a dropped icon", R"("hud.level": "Level {level}", "shop.buy": "KAUFEN {price}", )" + reward,
       "strings/de.json: /texts/shop.buy: the icons differ: the text has none, strings/en.json has <sprite=0>"},
      {"a plural form missing",
       R"("hud.level": "Level {level}", "shop.buy": "KAUFEN <sprite=0>{price}", "ad.reward_in": {"other": "in {count}"})",
       "strings/de.json: /texts/ad.reward_in: the plural form \"one\" is missing"},
      {"a form the language has not",
       R"("hud.level": "Level {level}", "shop.buy": "KAUFEN <sprite=0>{price}", "ad.reward_in": {"one": "{count}", "few": "{count}", "other": "{count}"})",
       "strings/de.json: /texts/ad.reward_in/few: \"few\" is no plural form of de (its forms: \"one\", \"other\")"},
      {"one text for a plural",
       R"("hud.level": "Level {level}", "shop.buy": "KAUFEN <sprite=0>{price}", "ad.reward_in": "in {count} s")",
       "strings/de.json: /texts/ad.reward_in: expected plural forms (an object), as in strings/en.json"},
      {"an empty text", R"("hud.level": "", "shop.buy": "KAUFEN <sprite=0>{price}", )" + reward,
       "strings/de.json: /texts/hud.level: the text is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StringsFolder folder({{"en.json", kEnglish}, {"de.json", German(c.texts)}});
    EXPECT_EQ(folder.Error(), c.expected);
  }
}

TEST(StringTable, RefusesFilesItCannotReadRight) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::string expected;
  };
  const Case cases[] = {
      {"no English",
       {{"de.json", German(kGoodGerman)}},
       "strings/en.json: the English texts are missing (every language is checked against them)"},
      {"a language without a plural rule",
       {{"en.json", kEnglish}, {"xx.json", German(kGoodGerman)}},
       "strings/xx.json: /: the game knows no plural rule for the language \"xx\" (the file's name is its tag)"},
      {"a field besides name and texts",
       {{"en.json", R"({"name": "English", "texts": {}, "extra": 1})"}},
       "strings/en.json: /extra: unknown field (known fields: name, texts)"},
      {"a '}' alone in English",
       {{"en.json", R"({"name": "English", "texts": {"a": "x}"}})"}},
       "strings/en.json: /texts/a: broken placeholder: a '}' without its '{'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StringsFolder folder(c.files);
    EXPECT_EQ(folder.Error(), c.expected);
  }
}

TEST(StringTable, PluralCategoriesOfWholeNumbers) {
  struct Case {
    const char* language;
    std::int64_t n;
    const char* category;
  };
  const Case cases[] = {
      {"en", 0, "other"}, {"en", 1, "one"},   {"en", 2, "other"}, {"de", 1, "one"},    {"tr", 21, "other"},
      {"fr", 0, "one"},   {"fr", 1, "one"},   {"fr", 2, "other"}, {"pt-BR", 0, "one"}, {"pt-BR", 2, "other"},
      {"ru", 1, "one"},   {"ru", 21, "one"},  {"ru", 11, "many"}, {"ru", 2, "few"},    {"ru", 24, "few"},
      {"ru", 12, "many"}, {"ru", 14, "many"}, {"ru", 5, "many"},  {"ru", 0, "many"},   {"ru", 111, "many"},
      {"ru", 101, "one"}, {"es", 1, "one"},   {"xx", 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StringTable::PluralCategory(c.language, c.n), c.category) << c.language << " " << c.n;
}

// The pseudo-language: every letter it can accent is accented, placeholders and icons are kept, and a
// text gains 40 % more characters (rounded up) in its own case.
TEST(StringTable, PseudoTextsAreAccentedFortyPercentLongerAndKeepTheirMarkup) {
  const auto length = [](const std::string& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n) platform::DecodeUtf8(text, i);
    return n;
  };
  EXPECT_EQ(StringTable::Pseudo("Level {level}"), "Ľévéľ {level}éñğ");
  EXPECT_EQ(StringTable::Pseudo("SHOP"), "ŠĤÖPÉÑ");
  EXPECT_EQ(StringTable::Pseudo("<sprite=2> Get"), "<sprite=2> Ğéťéñ");
  const std::string english = "Choose your side";
  EXPECT_EQ(length(StringTable::Pseudo(english)), english.size() + 7);
  StringsFolder folder({{"en.json", kEnglish}});
  StringTable table = folder.Load("pseudo");
  EXPECT_EQ(table.Language(), "pseudo");
  EXPECT_EQ(table.Text("shop.buy", {{"price", 40}}), "BÜÝ <sprite=0>40ÉÑ");
  EXPECT_EQ(table.Text("ad.reward_in", {{"count", 1}}), "Ŕéŵåŕď íñ 1 šéçöñďéñğļíšĥ");
}

TEST(StringTable, GlyphsCoverEveryLanguageAndThePseudoTexts) {
  StringsFolder folder({{"en.json", kEnglish}, {"de.json", German(kGoodGerman)}});
  const std::vector<char32_t> glyphs = folder.Load().Glyphs();
  for (char32_t c : {U'K', U'S', U'ñ', U'Ľ', U'{', U'<'})
    EXPECT_TRUE(std::binary_search(glyphs.begin(), glyphs.end(), c)) << static_cast<std::uint32_t>(c);
  EXPECT_TRUE(std::is_sorted(glyphs.begin(), glyphs.end()));
}

TEST(LanguageChoice, NormalisesLocaleNamesToTags) {
  const std::pair<const char*, const char*> cases[] = {
      {"de_DE.UTF-8", "de-DE"},      {"pt_BR", "pt-BR"}, {"pt-br", "pt-BR"}, {"EN", "en"},    {"ru_RU.KOI8-R", "ru-RU"},
      {"de_DE.UTF-8@euro", "de-DE"}, {"C", ""},          {"POSIX", ""},      {"C.UTF-8", ""}, {"", ""},
      {"zh-Hant-TW", "zh-hant-TW"},  {"_DE", ""},        {"12", ""},         {"de__DE", ""},
  };
  for (const auto& [name, tag] : cases) EXPECT_EQ(platform::NormaliseLanguageTag(name), tag) << name;
}

TEST(LanguageChoice, PicksTheFirstPreferenceTheGameHasElseEnglish) {
  const std::vector<std::string> shipped = {"de", "en", "es", "fr", "pt-BR", "ru", "tr"};
  struct Case {
    std::vector<std::string> preferences;
    const char* picked;
  };
  const Case cases[] = {
      {{"de-AT", "en"}, "de"}, {{"pt-PT"}, "pt-BR"}, {{"pt"}, "pt-BR"},       {{"ja", "fr-CA"}, "fr"},
      {{"ja", "ko"}, "en"},    {{}, "en"},           {{"tr_TR.UTF-8"}, "tr"}, {{"C", "ru"}, "ru"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::PickLanguage(c.preferences, shipped), c.picked);
}

TEST(LanguageChoice, DesktopPreferencesFollowTheLocaleVariablesAsGettextDoes) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::vector<std::string> preferences;
  };
  const Case cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"fr_FR.UTF-8"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "es_ES"}}, {"es_ES"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}}, {"de_DE.UTF-8"}},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ru:tr"}}, {"ru", "tr", "en_US.UTF-8"}},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "ru"}}, {"en"}},  // a "C" locale shows untranslated messages
      {{{"LANGUAGE", "ru"}}, {}},                           // no locale at all is the "C" locale
      {{}, {}},
  };
  for (const Case& c : cases) {
    const auto env = [&](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(platform::DesktopLanguagePreferences(env), c.preferences);
  }
}

}  // namespace
