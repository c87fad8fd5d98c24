#include "app/UrlOptions.h"

#include "platform/runtime/Printable.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace emberfrost::app {

namespace {

constexpr std::array<std::string_view, 5> kValued = {"level", "levels", "side", "seed", "ads"};
constexpr std::array<std::string_view, 2> kSwitches = {"autoplay", "dev"};
constexpr std::array<std::string_view, 3> kNumbers = {"level", "levels", "seed"};
// The options for testing: any of them puts the page on a throw-away profile.
constexpr std::array<std::string_view, 5> kTestOptions = {"autoplay", "level", "levels", "seed", "dev"};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form decoding: '+' is a space, %XX a byte.
std::optional<std::string> Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the text: "%4" has size 2 and fails as 0 + 2 >= 2, while "%41"
      // has size 3 and passes.
      if (i + 2 >= text.size()) return std::nullopt;
      const int h = HexDigit(text[i + 1]);
      const int l = HexDigit(text[i + 2]);
      if (h < 0 || l < 0) return std::nullopt;
      out += static_cast<char>(h * 16 + l);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which bytes above 127 can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

bool DecimalDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Quoted in a message: short, and without what a page cannot show.
std::string Quoted(std::string_view text) { return "'" + platform::Printable(text, 60) + "'"; }

template <size_t N>
bool Contains(const std::array<std::string_view, N>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

bool PageTakesDev() {
#ifdef EMBERFROST_DEV_PAGE
  return true;
#else
  return false;
#endif
}

std::optional<PageArguments> UrlQueryArguments(std::string_view query, std::string& error, bool devAllowed) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  PageArguments out;
  std::vector<std::string>& words = out.words;
  std::vector<std::string> seen;
  while (!query.empty()) {
    const size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    query.remove_prefix(std::min(end + 1, query.size()));
    if (pair.empty()) continue;  // "a=1&&b=2", a trailing '&'
    const size_t equals = pair.find('=');
    const auto key = Decode(pair.substr(0, equals));
    const auto value =
        equals == std::string_view::npos ? std::optional<std::string>("") : Decode(pair.substr(equals + 1));
    if (!key || !value) {
      error = "the page address has a broken %-escape in " + Quoted(pair);
      return std::nullopt;
    }
    if (HasControlCharacter(*key)) {
      error = "the page address has an option name with a control character in " + Quoted(pair);
      return std::nullopt;
    }
    if (!Contains(kValued, *key) && !Contains(kSwitches, *key)) {
      error = "the page address has an unknown option " + Quoted(*key) +
              " (known: level, levels, side, seed, autoplay, ads, dev)";
      return std::nullopt;
    }
    if (std::find(seen.begin(), seen.end(), *key) != seen.end()) {
      error = "the page address gives the option '" + *key + "' twice";
      return std::nullopt;
    }
    seen.push_back(*key);
    if (HasControlCharacter(*value)) {
      error = "the page address option '" + *key + "' has a control character in its value " + Quoted(*value);
      return std::nullopt;
    }
    if (Contains(kSwitches, *key)) {
      const std::string v = Lower(*value);
      const bool on = v == "1" || v == "true" || v == "yes" || (v.empty() && equals == std::string_view::npos);
      if (!on && v != "0" && v != "false" && v != "no") {
        error = "the page address option '" + *key + "' takes 1 or 0, got " + Quoted(*value);
        return std::nullopt;
      }
      if (on && *key == "dev" && !devAllowed) {
        out.devIgnored = true;
        continue;
      }
      if (on) {
        words.push_back("--" + *key);
        out.throwAwayProfile = true;
      }
      continue;
    }
    if (value->empty()) {
      error = "the page address option '" + *key + "' needs a value (e.g. " + *key + "=3)";
      return std::nullopt;
    }
    if (Contains(kNumbers, *key) && !DecimalDigits(*value)) {
      error = "the page address option '" + *key + "' takes a whole number in decimal digits, got " + Quoted(*value);
      return std::nullopt;
    }
    if (Contains(kTestOptions, *key)) out.throwAwayProfile = true;
    words.push_back("--" + *key);
    words.push_back(*value);
  }
  return out;
}

}  // namespace emberfrost::app
