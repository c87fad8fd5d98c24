/*
 * Holds one list of names for the whole process and draws from it at random. Loading checks every
 * entry while building a local list, which replaces the stored one only after the count is right
 * as well, so a rejected file leaves the earlier list in place. The engine overload of GetName
 * loads on first need, then shares the draw with the other overload.
 */
#include "characters/NameSource.h"

#include "platform/content/Content.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"

#include <cassert>
#include <set>
#include <stdexcept>

namespace emberfrost {

namespace {
std::vector<std::string>& Storage() {
  static std::vector<std::string> names;
  return names;
}

std::optional<std::string> NameProblem(const std::string& name) {
  // The size is in bytes, which equals characters for an accepted name because the loop below
  // admits only ASCII.
  if (name.size() < 3 || name.size() > 26)
    return "expected 3 to 26 characters, found " + std::to_string(name.size()) + " in \"" + name + "\"";
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
    if (!ok) return "expected only letters, digits and spaces in \"" + name + "\"";
  }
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

std::string NameSource::GetName(platform::Engine& engine) {
  if (!IsLoaded()) {
    platform::Content* content = engine.GetService<platform::Content>();
    if (!content) throw std::logic_error("NameSource: the engine has no content service");
    Load(*content);
  }
  return GetName(engine.GetRandom());
}

}  // namespace emberfrost
