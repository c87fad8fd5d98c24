#pragma once
// Which of the game's languages to show: the device's preferred languages, best first, matched against
// the languages the game has. On the desktop the preferences come from the locale variables as gettext
// reads them; in the browser from navigator.languages.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A locale name or language tag in the tag form the string files use: "de_DE.UTF-8@euro" -> "de-DE",
// "pt-br" -> "pt-BR", "EN" -> "en". Empty for "C", "POSIX" and what names no language.
std::string NormaliseLanguageTag(std::string_view name);

// The first preference the game has a language for: the same tag ("pt-BR"), else one of the same base
// language ("de-AT" -> "de", "pt-PT" or "pt" -> "pt-BR"). "en" when no preference fits.
std::string PickLanguage(const std::vector<std::string>& preferences, const std::vector<std::string>& available);

// The desktop's preferences, as gettext finds the language of messages: the locale is the first set and
// non-empty of LC_ALL, LC_MESSAGES and LANG; unless that locale is "C" or "POSIX", the colon-separated
// list in LANGUAGE comes before it.
std::vector<std::string> DesktopLanguagePreferences(const std::function<std::optional<std::string>(const char*)>& env);

// This device's preferences: the browser's navigator.languages in the browser, else the desktop's.
std::vector<std::string> DeviceLanguagePreferences();

}  // namespace platform
