#include "platform/text/StringTable.h"

#include "platform/content/Content.h"
#include "platform/content/ContentReadCache.h"
#include "platform/runtime/Engine.h"
#include "platform/text/Utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cassert>
#include <optional>
#include <set>
#include <stdexcept>

namespace platform {

namespace {

// The placeholders of a text ("{level}") and its icons ("<sprite=0>"), or why they are broken.
struct TextShape {
  std::set<std::string> placeholders;
  std::vector<std::string> icons;  // sorted, one entry per occurrence
};

std::optional<std::string> ReadShape(std::string_view text, TextShape& shape) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '}') return "a '}' without its '{'";
    if (c == '{') {
      const size_t end = text.find_first_of("{}", i + 1);
      if (end == std::string_view::npos || text[end] == '{') return "a '{' without its '}'";
      const std::string_view name = text.substr(i + 1, end - i - 1);
      if (name.empty()) return "an empty placeholder \"{}\"";
      for (char n : name)
        if (!((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z') || (n >= '0' && n <= '9') || n == '_'))
          return "the placeholder \"{" + std::string(name) + "}\" may hold only letters, digits and '_'";
      shape.placeholders.emplace(name);
      i = end;
    } else if (text.compare(i, 8, "<sprite=") == 0) {
      const size_t end = text.find('>', i);
      if (end == std::string_view::npos) return "an icon \"<sprite=\" without its '>'";
      shape.icons.emplace_back(text.substr(i, end - i + 1));
      i = end;
    }
  }
  std::sort(shape.icons.begin(), shape.icons.end());
  return std::nullopt;
}

std::string Join(const std::set<std::string>& names) {
  if (names.empty()) return "none";
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "{" : ", {") + n + "}";
  return out;
}

std::string JoinIcons(const std::vector<std::string>& icons) {
  if (icons.empty()) return "none";
  std::string out;
  for (const std::string& i : icons) out += (out.empty() ? "" : " ") + i;
  return out;
}

std::string BaseLanguage(std::string_view tag) { return std::string(tag.substr(0, tag.find('-'))); }

// The categories a language's plural rule gives whole numbers; empty for a language without a rule.
std::set<std::string> Categories(std::string_view language) {
  const std::string base = BaseLanguage(language);
  if (base == "ru") return {"one", "few", "many"};
  if (base == "en" || base == "de" || base == "es" || base == "tr" || base == "fr" || base == "pt")
    return {"one", "other"};
  return {};
}

std::string JoinCategories(const std::set<std::string>& categories) {
  std::string out;
  for (const std::string& c : categories) out += (out.empty() ? "\"" : ", \"") + c + "\"";
  return out;
}

struct ReadEntry {
  std::string single;
  std::map<std::string, std::string, std::less<>> plural;
  std::map<std::string, TextShape, std::less<>> shapes;  // by form ("" for a single text)
};

TextShape CheckedShape(const JsonCursor& at, const std::string& text) {
  if (text.empty()) at.Fail("the text is empty");
  if (!IsValidUtf8(text)) at.Fail("the text is not valid UTF-8");
  TextShape shape;
  if (auto problem = ReadShape(text, shape)) at.Fail("broken placeholder: " + *problem);
  return shape;
}

// One language file, checked on its own (the comparison with English comes after).
std::pair<std::string, std::map<std::string, ReadEntry, std::less<>>> ReadFile(Content& content,
                                                                               const std::string& file,
                                                                               const std::string& tag) {
  const JsonCursor root = content.Load(file);
  root.ExpectOnly({"name", "texts"});
  std::string name = root.Get<std::string>("name", NotEmpty);
  const std::set<std::string> categories = Categories(tag);
  if (categories.empty())
    root.Fail("the game knows no plural rule for the language \"" + tag + "\" (the file's name is its tag)");
  std::map<std::string, ReadEntry, std::less<>> entries;
  for (const auto& [key, value] : root["texts"].Members()) {
    ReadEntry entry;
    if (value.IsObject()) {
      std::set<std::string> given;
      for (const auto& [form, text] : value.Members()) {
        if (!categories.count(form))
          text.Fail("\"" + form + "\" is no plural form of " + tag + " (its forms: " + JoinCategories(categories) +
                    ")");
        entry.plural[form] = text.As<std::string>();
        entry.shapes[form] = CheckedShape(text, entry.plural[form]);
        given.insert(form);
      }
      for (const std::string& form : categories)
        if (!given.count(form)) value.Fail("the plural form \"" + form + "\" is missing");
    } else {
      entry.single = value.As<std::string>();
      entry.shapes[""] = CheckedShape(value, entry.single);
    }
    entries.emplace(key, std::move(entry));
  }
  return {std::move(name), std::move(entries)};
}

std::string Pad(const std::string& text, size_t letters, bool upper) {
  static const char32_t kLower[] = U"éñğļíšĥ";
  static const char32_t kUpper[] = U"ÉÑĞĻÍŠĤ";
  const char32_t* cycle = upper ? kUpper : kLower;
  std::string out = text;
  for (size_t i = 0; i < letters; ++i) AppendUtf8(out, cycle[i % 7]);
  return out;
}

char32_t Accented(char32_t c) {
  static const std::u32string_view kPlain = U"ACDEGHIJKLNORSTUWYZacdeghijklnorstuwyz";
  static const std::u32string_view kAccent = U"ÁÇĎÉĞĤÍĴĶĽÑÖŔŠŤÜŴÝŽåçďéğĥíĵķľñöŕšťüŵýž";
  const size_t at = kPlain.find(c);
  return at == std::u32string_view::npos ? c : kAccent[at];
}

}  // namespace

std::string StringTable::Pseudo(std::string_view english) {
  std::string out;
  size_t visible = 0;
  bool anyLower = false, anyUpper = false;
  for (size_t i = 0; i < english.size();) {
    // Placeholders and icons stay as they are.
    if (english[i] == '{' || english.compare(i, 8, "<sprite=") == 0) {
      const size_t end = english.find(english[i] == '{' ? '}' : '>', i);
      const size_t stop = end == std::string_view::npos ? english.size() : end + 1;
      out.append(english.substr(i, stop - i));
      i = stop;
      continue;
    }
    const char32_t c = DecodeUtf8(english, i);
    anyLower = anyLower || (c >= 'a' && c <= 'z');
    anyUpper = anyUpper || (c >= 'A' && c <= 'Z');
    AppendUtf8(out, Accented(c));
    ++visible;
  }
  // 40 % more characters, rounded up, in the case the text is written in.
  return Pad(out, (visible * 4 + 9) / 10, anyUpper && !anyLower);
}

// Tables read so far in this process (see ContentReadCache): every engine of a sim worker or a test
// loads the same files.
ContentReadCache<StringTable>& ReadTables() {
  static ContentReadCache<StringTable> read(4);
  return read;
}

StringTable StringTable::Load(Content& content, std::string_view language) {
  // The files the folder holds are part of the key: a language added or removed is read anew.
  std::string key(kFolder);
  for (const std::string& file : content.List(kFolder, ".json")) key += "|" + file;
  StringTable table = ReadTables().Load(content, key, [](Content& c) { return ReadAll(c); });
  table.SetLanguage(language);
  return table;
}

StringTable StringTable::ReadAll(Content& content) {
  const std::string folder(kFolder);
  const std::string referenceFile = folder + "/" + std::string(kReference) + ".json";
  if (!content.Exists(referenceFile))
    throw ContentError(referenceFile, "", "the English texts are missing (every language is checked against them)");
  StringTable table;
  auto [englishName, english] = ReadFile(content, referenceFile, std::string(kReference));
  table.info_.push_back({std::string(kReference), englishName});

  auto toTable = [](const std::map<std::string, ReadEntry, std::less<>>& entries) {
    Table out;
    for (const auto& [key, e] : entries) out.emplace(key, Entry{e.single, e.plural});
    return out;
  };

  for (const std::string& file : content.List(folder, ".json")) {
    if (file == referenceFile) continue;
    const std::string tag = std::filesystem::path(file).stem().string();
    auto [name, entries] = ReadFile(content, file, tag);
    const JsonCursor texts = content.Load(file)["texts"];
    for (const auto& [key, reference] : english)
      if (!entries.count(key))
        texts.Fail("the text \"" + key + "\" is missing (every key of " + referenceFile + " is needed)");
    for (const auto& [key, entry] : entries) {
      const JsonCursor at = texts[key];
      const auto ref = english.find(key);
      if (ref == english.end()) at.Fail("unknown key \"" + key + "\" (" + referenceFile + " has no such text)");
      const bool refPlural = !ref->second.plural.empty();
      if (refPlural != !entry.plural.empty())
        at.Fail(refPlural ? "expected plural forms (an object), as in " + referenceFile
                          : "expected one text (a string), as in " + referenceFile);
      // Every form keeps the placeholders and icons of English (its "other" form for plurals).
      const TextShape& want = ref->second.shapes.at(refPlural ? "other" : "");
      for (const auto& [form, shape] : entry.shapes) {
        const JsonCursor formAt = form.empty() ? at : at[form];
        if (shape.placeholders != want.placeholders)
          formAt.Fail("broken placeholder: the text has " + Join(shape.placeholders) + ", " + referenceFile + " has " +
                      Join(want.placeholders));
        if (shape.icons != want.icons)
          formAt.Fail("the icons differ: the text has " + JoinIcons(shape.icons) + ", " + referenceFile + " has " +
                      JoinIcons(want.icons));
      }
    }
    table.tables_.emplace(tag, toTable(entries));
    table.info_.push_back({tag, name});
  }
  std::sort(table.info_.begin() + 1, table.info_.end(),
            [](const LanguageInfo& a, const LanguageInfo& b) { return a.tag < b.tag; });

  Table pseudo;
  for (const auto& [key, e] : english) {
    Entry p;
    if (!e.single.empty()) p.single = Pseudo(e.single);
    for (const auto& [form, text] : e.plural) p.plural[form] = Pseudo(text);
    pseudo.emplace(key, std::move(p));
  }
  table.tables_.emplace(std::string(kPseudo), std::move(pseudo));
  table.tables_.emplace(std::string(kReference), toTable(english));
  table.SetLanguage(kReference);
  return table;
}

bool StringTable::HasLanguage(std::string_view tag) const { return tables_.find(tag) != tables_.end(); }

void StringTable::SetLanguage(std::string_view tag) {
  language_ = HasLanguage(tag) ? std::string(tag) : std::string(kReference);
}

const StringTable::Table& StringTable::Shown() const { return tables_.find(language_)->second; }

bool StringTable::HasKey(std::string_view key) const { return Shown().count(key) > 0; }

std::string_view StringTable::PluralCategory(std::string_view language, std::int64_t n) {
  const std::string base = BaseLanguage(language);
  const std::int64_t a = n < 0 ? -n : n;
  if (base == "ru") {
    if (a % 10 == 1 && a % 100 != 11) return "one";
    if (a % 10 >= 2 && a % 10 <= 4 && (a % 100 < 12 || a % 100 > 14)) return "few";
    return "many";
  }
  if (base == "fr" || base == "pt") return a <= 1 ? "one" : "other";
  if (base == "en" || base == "de" || base == "es" || base == "tr") return a == 1 ? "one" : "other";
  return {};
}

std::string StringTable::Text(std::string_view key, std::initializer_list<TextArg> args) const {
  const Table& table = Shown();
  const auto entry = table.find(key);
  assert(entry != table.end() && "StringTable: no text of that key");
  if (entry == table.end()) return std::string(key);
  const std::string* pattern = &entry->second.single;
  if (!entry->second.plural.empty()) {
    const TextArg* count = nullptr;
    for (const TextArg& a : args)
      if (a.name == "count") count = &a;
    assert(count && std::holds_alternative<std::int64_t>(count->value) && "StringTable: a plural text needs a count");
    const std::int64_t n = count ? std::get<std::int64_t>(count->value) : 0;
    // The pseudo-language counts as English does.
    const std::string_view rules = language_ == kPseudo ? kReference : std::string_view(language_);
    const auto form = entry->second.plural.find(PluralCategory(rules, n));
    pattern = form != entry->second.plural.end() ? &form->second : &entry->second.plural.begin()->second;
  }
  std::string out;
  out.reserve(pattern->size() + 16);
  for (size_t i = 0; i < pattern->size(); ++i) {
    if ((*pattern)[i] != '{') {
      out += (*pattern)[i];
      continue;
    }
    const size_t end = pattern->find('}', i);
    const std::string_view name(pattern->data() + i + 1, end - i - 1);
    const TextArg* arg = nullptr;
    for (const TextArg& a : args)
      if (a.name == name) arg = &a;
    assert(arg && "StringTable: a placeholder without its argument");
    if (!arg)
      out.append(*pattern, i, end - i + 1);
    else if (const auto* number = std::get_if<std::int64_t>(&arg->value))
      out += std::to_string(*number);
    else
      out += std::get<std::string>(arg->value);
    i = end;
  }
  return out;
}

std::vector<char32_t> StringTable::Glyphs() const {
  std::set<char32_t> glyphs;
  auto add = [&](const std::string& text) {
    for (size_t i = 0; i < text.size();) glyphs.insert(DecodeUtf8(text, i));
  };
  for (const auto& [tag, table] : tables_)
    for (const auto& [key, entry] : table) {
      add(entry.single);
      for (const auto& [form, text] : entry.plural) add(text);
    }
  for (const LanguageInfo& info : info_) add(info.name);
  return {glyphs.begin(), glyphs.end()};
}

StringTable& Texts(Engine& engine) {
  if (StringTable* table = engine.GetService<StringTable>()) return *table;
  if (Content* content = engine.GetService<Content>())
    return engine.AddService(std::make_unique<StringTable>(StringTable::Load(*content)));
  // An engine set up without content (a test's bare engine) reads the content beside the program.
  Content local(Content::ResolveRoot(std::nullopt));
  return engine.AddService(std::make_unique<StringTable>(StringTable::Load(local)));
}

std::string Tr(Engine& engine, std::string_view key, std::initializer_list<TextArg> args) {
  return Texts(engine).Text(key, args);
}

}  // namespace platform
