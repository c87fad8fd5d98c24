#pragma once
// The browser build's options come from the page's address ("index.html?autoplay=1&levels=3&seed=5"):
// the gameplay options of the command line that make sense on a page, turned into the same words the
// command line takes so that they are checked the same way.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emberfrost::app {

// Keys: level, levels, side, seed, ads (with a value), autoplay, dev (1/true/yes or 0/false/no).
// Returns the command-line words (without the program name), or nullopt with one message in `error`
// naming the key and what is wrong (an unknown or repeated key, a missing value, a bad switch value,
// broken %-escapes). Values themselves are checked by ParseOptions.
std::optional<std::vector<std::string>> UrlQueryArguments(std::string_view query, std::string& error);

}  // namespace emberfrost::app
