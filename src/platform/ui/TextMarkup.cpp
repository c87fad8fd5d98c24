/*
 * Splits a text into text, icon and line-break runs in one pass. ParseMarkup gathers plain
 * characters in a pending string and flushes it before each icon or break, so runs keep reading
 * order and no text run is empty. MatchSprite tries a tag at each '<'; on a miss the '<' becomes
 * ordinary text.
 */
#include "platform/ui/TextMarkup.h"

#include <cctype>

namespace platform {

namespace {

constexpr std::string_view kOpen = "<sprite=";
constexpr size_t kMaxDigits = 4;  // icon indices are small; longer numbers are not markup

// Parses "<sprite=N>" at the start of text; returns its length, or 0 when it is not that tag.
size_t MatchSprite(std::string_view text, int& icon) {
  // The shortest tag is the 8-character prefix, one digit and '>', 10 characters in all.
  if (text.size() < kOpen.size() + 2) return 0;
  for (size_t i = 0; i < kOpen.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != kOpen[i]) return 0;
  size_t i = kOpen.size();
  int value = 0;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    if (++digits > kMaxDigits) return 0;
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (digits == 0 || i >= text.size() || text[i] != '>') return 0;
  icon = value;
  return i + 1;
}

}  // namespace

std::vector<TextRun> ParseMarkup(std::string_view text) {
  std::vector<TextRun> runs;
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    runs.push_back({TextRun::Kind::Text, std::move(pending), -1});
    // A moved-from string has unspecified content, so it is emptied before reuse.
    pending.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      flush();
      runs.push_back({TextRun::Kind::LineBreak, {}, -1});
      ++i;
      continue;
    }
    if (c == '<') {
      int icon = -1;
      if (const size_t length = MatchSprite(text.substr(i), icon)) {
        flush();
        runs.push_back({TextRun::Kind::Icon, {}, icon});
        i += length;
        continue;
      }
    }
    // Dropping '\r' makes "\r\n" a single line break.
    if (c != '\r') pending += c;
    ++i;
  }
  flush();
  return runs;
}

std::string PlainText(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& run : runs)
    if (run.kind == TextRun::Kind::Text) out += run.text;
  return out;
}

}  // namespace platform
