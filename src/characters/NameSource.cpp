#include "characters/NameSource.h"

#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>

namespace emberfrost {

namespace {
std::vector<std::string>& Storage() {
  static std::vector<std::string> names;
  return names;
}

// Words that tie a name to one side. A name is shown over fire characters and ice kings alike, so a
// frosty name over a flame (or a fiery one over the king) reads wrong.
constexpr std::array<std::string_view, 40> kSideWords = {
    "fire",  "flame",  "blaze", "ember", "cinder", "spark",  "torch",    "candle", "wick",    "lantern",
    "burn",  "lava",   "smoke", "soot",  "coal",   "scorch", "ash",      "heat",   "hot",     "pyro",
    "frost", "frosty", "snow",  "ice",   "icy",    "icicle", "freeze",   "frozen", "glacier", "winter",
    "chill", "sleet",  "hail",  "polar", "arctic", "cold",   "blizzard", "yule",   "flurry",  "kindle"};

// The words of a name, lower case: split at spaces, digits and a capital after a small letter
// ("BlazeRunner" is "blaze", "runner"); a trailing "s" is dropped ("sparks" is "spark").
std::vector<std::string> Words(const std::string& name) {
  std::vector<std::string> words(1);
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = std::isalpha(static_cast<unsigned char>(c)) != 0;
    const bool capitalAfterSmall =
        i > 0 && std::isupper(static_cast<unsigned char>(c)) && std::islower(static_cast<unsigned char>(name[i - 1]));
    if ((!letter || capitalAfterSmall) && !words.back().empty()) words.emplace_back();
    if (letter) words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (words.back().empty()) words.pop_back();
  for (std::string& w : words)
    if (w.size() > 3 && w.back() == 's') w.pop_back();
  return words;
}

std::optional<std::string> NameProblem(const std::string& name) {
  if (name.size() < 3 || name.size() > 26)
    return "expected 3 to 26 characters, found " + std::to_string(name.size()) + " in \"" + name + "\"";
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
    if (!ok) return "expected only letters, digits and spaces in \"" + name + "\"";
  }
  for (const std::string& word : Words(name))
    if (std::find(kSideWords.begin(), kSideWords.end(), word) != kSideWords.end())
      return "expected a name that suits both sides, but \"" + name + "\" has the word \"" + word + "\"";
  return std::nullopt;
}
}  // namespace

std::optional<std::string> NameSource::Problem(const std::vector<std::string>& names) {
  if (static_cast<int>(names.size()) != kNameCount)
    return "expected " + std::to_string(kNameCount) + " names, found " + std::to_string(names.size());
  std::set<std::string> seen;
  for (const std::string& n : names) {
    if (auto p = NameProblem(n)) return p;
    // Inserting into the set fails for a name already there; the comparison is exact, so "Ash" and
    // "ash" count as two names.
    if (!seen.insert(n).second) return "the name \"" + n + "\" is given twice";
  }
  return std::nullopt;
}

void NameSource::Load(platform::Content& content) {
  const platform::JsonCursor root = content.Load(kFile);
  root.ExpectOnly({"names"});
  const platform::JsonCursor list = root["names"];
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (size_t i = 0; i < list.Size(); ++i) {
    const platform::JsonCursor entry = list.At(i);
    std::string name = entry.As<std::string>();
    // Failing through the entry's own cursor ties the error to that entry; Problem() can only
    // return text.
    if (auto p = NameProblem(name)) entry.Fail(*p);
    if (!seen.insert(name).second) entry.Fail("the name \"" + name + "\" is given twice");
    // The set above keeps its own copy, so the string can be moved from here.
    names.push_back(std::move(name));
  }
  if (static_cast<int>(names.size()) != kNameCount)
    list.Fail("expected " + std::to_string(kNameCount) + " names, found " + std::to_string(names.size()));
  Storage() = std::move(names);
}

// An empty list can stand for "not loaded" because Load accepts only a list of kNameCount names.
bool NameSource::IsLoaded() { return !Storage().empty(); }

const std::vector<std::string>& NameSource::Names() { return Storage(); }

std::string NameSource::GetName(platform::Random& random) {
  assert(IsLoaded() && "NameSource: the name list is not loaded");
  const auto& names = Storage();
  // The upper bound is exclusive, so the index runs from 0 to 80. Draws are independent and names
  // can repeat.
  return names[static_cast<size_t>(random.Range(0, kNameCount))];
}

namespace {
// The names not yet given in the scene the engine has now: a level deals its names without putting them
// back, so no two characters of one level share a name. A scene load (a new level) starts a full deck.
struct NameDeck {
  uint64_t sceneLoad = 0;
  bool dealt = false;
  std::vector<size_t> left;  // indexes into the list, in list order
};
}  // namespace

std::string NameSource::GetName(platform::Engine& engine) {
  if (!IsLoaded()) {
    platform::Content* content = engine.GetService<platform::Content>();
    if (!content) throw std::logic_error("NameSource: the engine has no content service");
    Load(*content);
  }
  NameDeck* deck = engine.GetService<NameDeck>();
  if (!deck) deck = &engine.AddService(std::make_unique<NameDeck>());
  const auto& names = Storage();
  // A new scene, or more characters than names (then the deck starts over and names repeat).
  if (!deck->dealt || deck->sceneLoad != engine.SceneLoadCount() || deck->left.empty()) {
    deck->left.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) deck->left[i] = i;
    deck->sceneLoad = engine.SceneLoadCount();
    deck->dealt = true;
  }
  const auto pick = static_cast<size_t>(engine.GetRandom().Range(0, static_cast<int>(deck->left.size())));
  const size_t index = deck->left[pick];
  deck->left.erase(deck->left.begin() + static_cast<std::ptrdiff_t>(pick));
  return names[index];
}

}  // namespace emberfrost
