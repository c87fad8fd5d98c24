#pragma once
// The texts a player reads, by key, in every language the game ships: content/strings/<tag>.json, one file
// per language named by its language tag ("en", "de", "pt-BR"). English (en.json) is the reference: every
// other file must give exactly its keys, with the same placeholders and icons in each text.
//
//   {
//     "name": "Deutsch",                                  the language's own name, for the language list
//     "texts": {
//       "menu.choose_side": "Wähle deine Seite",
//       "hud.level": "Level {level}",                      placeholders: {name}, letters, digits and '_'
//       "ad.reward_in": {"one": "...", "other": "..."}     plural forms: the categories of the language
//     }
//   }
//
// Plural categories follow the language's rule for whole numbers: "one"/"other" (en, de, es, tr; fr and
// pt count 0 as "one" too), "one"/"few"/"many" (ru). A text keeps the "<sprite=N>" icons of its English
// form, each as often. Every problem is a ContentError naming the file, the key and what is wrong.
//
// Besides the files there is a pseudo-language, "pseudo": English with every letter accented and every
// text made 40 % longer, to show where a translation would overflow or meet a glyph the font lacks.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Content;
class Engine;

// One value put into a text's placeholder.
struct TextArg {
  std::string_view name;
  std::variant<std::int64_t, std::string> value;
  TextArg(std::string_view n, std::int64_t v) : name(n), value(v) {}
  TextArg(std::string_view n, int v) : name(n), value(static_cast<std::int64_t>(v)) {}
  TextArg(std::string_view n, std::string v) : name(n), value(std::move(v)) {}
  TextArg(std::string_view n, const char* v) : name(n), value(std::string(v)) {}
};

class StringTable {
 public:
  static constexpr std::string_view kFolder = "strings";
  static constexpr std::string_view kReference = "en";
  static constexpr std::string_view kPseudo = "pseudo";

  struct LanguageInfo {
    std::string tag;   // "pt-BR"
    std::string name;  // "Português (Brasil)"
  };

  // Reads and checks every file of strings/ (a ContentError at the first problem) and shows `language`
  // (a tag of the files or "pseudo"); an unknown tag shows English.
  static StringTable Load(Content& content, std::string_view language = kReference);

  // The language shown, and switching to another one of the table (an unknown tag shows English).
  const std::string& Language() const { return language_; }
  void SetLanguage(std::string_view tag);
  bool HasLanguage(std::string_view tag) const;
  // The shipped languages, English first, then by tag; the pseudo-language is not listed.
  const std::vector<LanguageInfo>& Languages() const { return info_; }

  // The text of `key` in the shown language with its placeholders filled; for a plural text, the form
  // of the argument named "count". An unknown key or a missing argument is a programmer error: it
  // asserts, and in a build without asserts shows the key.
  std::string Text(std::string_view key, std::initializer_list<TextArg> args = {}) const;
  bool HasKey(std::string_view key) const;

  // Every code point used by any language's texts (the pseudo-language's included), sorted, for the font.
  std::vector<char32_t> Glyphs() const;

  // The plural category ("one", "few", "many", "other") of a whole number in a language (by its tag's
  // first part); empty when the game knows no rule for that language.
  static std::string_view PluralCategory(std::string_view language, std::int64_t n);

  // What the pseudo-language makes of one English text.
  static std::string Pseudo(std::string_view english);

 private:
  // A text as stored: one form, or one per plural category.
  struct Entry {
    std::string single;
    std::map<std::string, std::string, std::less<>> plural;
  };
  using Table = std::map<std::string, Entry, std::less<>>;

  const Table& Shown() const;
  static StringTable ReadAll(Content& content);  // Load without the read-once cache

  std::map<std::string, Table, std::less<>> tables_;
  std::vector<LanguageInfo> info_;
  std::string language_;
};

// The engine's string table (an engine service), English until the game chooses. An engine without one
// gets the table of its content service, or without that of the content beside the program.
StringTable& Texts(Engine& engine);
// Shorthand for Texts(engine).Text(key, args).
std::string Tr(Engine& engine, std::string_view key, std::initializer_list<TextArg> args = {});

}  // namespace platform
