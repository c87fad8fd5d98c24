#pragma once
// The browser build's options come from the page's address ("index.html?autoplay=1&levels=3&seed=5"):
// the gameplay options of the command line that make sense on a page, turned into the same words the
// command line takes so that they are checked the same way.
//
// A link must not change a player's game: the test options (autoplay, level, levels, seed, dev) make
// the page play on a throw-away profile of its own, in memory, that never reads or writes the player's.
// A page built for release ignores dev (its tuning panel and short advertisement waits are for
// developers).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emberfrost::app {

struct PageArguments {
  std::vector<std::string> words;  // the command-line words, without the program name
  bool throwAwayProfile = false;   // a test option was given
  bool devIgnored = false;         // dev was asked for on a page that does not take it
};

// Keys: level, levels, side, seed, ads (with a value), autoplay, dev (1/true/yes or 0/false/no).
// level, levels and seed take decimal digits only ("0x10" and "4.5" are refused here, not read as 16
// or 4); no key or value may hold a control character (a "%00" would cut the word short). Returns
// nullopt with one message in `error` naming the key and what is wrong (an unknown or repeated key, a
// missing value, a bad switch value, broken %-escapes). Values themselves are checked by ParseOptions.
std::optional<PageArguments> UrlQueryArguments(std::string_view query, std::string& error, bool devAllowed);

// Whether this build's page takes dev (a build for development: EMBERFROST_DEV_PAGE).
bool PageTakesDev();

}  // namespace emberfrost::app
