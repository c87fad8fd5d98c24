#include "platform/text/LanguageChoice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/web/Page.h"

namespace platform {

std::string NormaliseLanguageTag(std::string_view name) {
  // Drop the encoding and modifier of a locale name ("de_DE.UTF-8@euro").
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return {};
  std::string out;
  size_t part = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '_' && name[i] != '-') continue;
    const std::string_view piece = name.substr(part, i - part);
    if (piece.empty()) return {};
    for (char c : piece)
      if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    const bool first = part == 0;
    if (!first) out += '-';
    // The language in lower case, a two-letter region in upper case, anything else as lower case.
    const bool region = !first && piece.size() == 2;
    for (char c : piece)
      out += static_cast<char>(region ? std::toupper(static_cast<unsigned char>(c))
                                      : std::tolower(static_cast<unsigned char>(c)));
    part = i + 1;
  }
  for (char c : out.substr(0, out.find('-')))
    if (!std::isalpha(static_cast<unsigned char>(c))) return {};
  return out;
}

std::string PickLanguage(const std::vector<std::string>& preferences, const std::vector<std::string>& available) {
  const auto base = [](std::string_view tag) { return std::string(tag.substr(0, tag.find('-'))); };
  for (const std::string& preference : preferences) {
    const std::string tag = NormaliseLanguageTag(preference);
    if (tag.empty()) continue;
    for (const std::string& a : available)
      if (a == tag) return a;
    for (const std::string& a : available)
      if (base(a) == base(tag)) return a;
  }
  return "en";
}

std::vector<std::string> DesktopLanguagePreferences(const std::function<std::optional<std::string>(const char*)>& env) {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const auto value = env(name); value && !value->empty()) {
      locale = *value;
      break;
    }
  }
  std::vector<std::string> out;
  const std::string tag = NormaliseLanguageTag(locale);
  if (tag.empty() && !locale.empty()) return {"en"};  // "C" or "POSIX": untranslated messages
  if (!locale.empty()) {
    if (const auto list = env("LANGUAGE"); list && !list->empty()) {
      size_t start = 0;
      while (start <= list->size()) {
        const size_t end = std::min(list->find(':', start), list->size());
        if (end > start) out.push_back(list->substr(start, end - start));
        start = end + 1;
      }
    }
  }
  if (!tag.empty()) out.push_back(locale);
  return out;
}

std::vector<std::string> DeviceLanguagePreferences() {
#ifdef __EMSCRIPTEN__
  return BrowserLanguages();
#else
  return DesktopLanguagePreferences([](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  });
#endif
}

}  // namespace platform
