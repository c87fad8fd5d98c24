#pragma once
// Inline icon markup in interface texts: "<sprite=N>" stands for icon N of the icon set
// (0 the gold coin, 2 the video, 6 the selected/boost mark). A text is split into runs of plain
// text, icons and line breaks; anything that is not a well-formed "<sprite=N>" (N one to four
// decimal digits) stays as it was written, so "<sprite=x>" reads as those ten characters.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TextRun {
  enum class Kind { Text, Icon, LineBreak };
  Kind kind = Kind::Text;
  std::string text;  // Kind::Text only
  int icon = -1;     // Kind::Icon only, >= 0

  bool operator==(const TextRun&) const = default;
};

std::vector<TextRun> ParseMarkup(std::string_view text);

// The text with icons and line breaks dropped (for logs and tests).
std::string PlainText(const std::vector<TextRun>& runs);

}  // namespace platform
