// Outside text on a terminal line: control characters, bidirectional overrides and broken UTF-8 are
// escaped; overlong text keeps its start and end; printable text is left as it is.
#include "platform/runtime/Printable.h"

#include "platform/content/Content.h"
#include "platform/input/InputScript.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

// True when the text still holds a raw control byte below 0x20, DEL or U+202E. The cast to
// unsigned char matters: where char is signed, UTF-8 bytes such as 0xE2 are negative and would
// count as below 0x20. Newline and tab count too, so a message has to be a single line to pass.
bool HasTerminalControl(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return text.find("\xE2\x80\xAE") != std::string::npos;  // U+202E
}

TEST(Printable, EscapesWhatATerminalWouldActOn) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain text, ünïcödé and ❄", "plain text, ünïcödé and ❄"},
      {"bell\a and \x1b[2J", "bell\\x07 and \\x1b[2J"},
      {"two\nlines\tand\rback", "two\\nlines\\tand\\rback"},
      {"del \x7f c1 \xC2\x9B", "del \\x7f c1 \\x9b"},
      {"evil \xE2\x80\xAE"
       "txt.exe \xE2\x81\xA6 \xE2\x80\xA8",
       "evil \\u202etxt.exe \\u2066 \\u2028"},
      {"bad \xff\xfe, cut \xE2\x9D, overlong \xC0\xAF, surrogate \xED\xA0\x80",
       "bad \\xff\\xfe, cut \\xe2\\x9d, overlong \\xc0\\xaf, surrogate \\xed\\xa0\\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(c.in), c.out);
    EXPECT_EQ(Printable(Printable(c.in)), c.out) << "escaping twice changes nothing more";
  }
}

TEST(Printable, OverlongTextKeepsItsStartAndEndWithinTheLimit) {
  // The ESC sits in the part that must be kept. It grows from one byte to four characters, so the
  // limit has to be measured on the escaped text.
  const std::string name = "start-" + std::string(1'000'000, 'n') + "\x1b-end";
  const std::string shown = Printable(name, 200);
  EXPECT_LE(shown.size(), 200u);
  EXPECT_EQ(shown.rfind("start-", 0), 0u) << shown;
  EXPECT_NE(shown.find("\\x1b-end"), std::string::npos) << shown;
  EXPECT_NE(shown.find("characters cut"), std::string::npos) << shown;
  // The cut text already fits in 200, so a second pass must not cut it again.
  EXPECT_EQ(Printable(shown, 200), shown);
  // Never inside a character.
  const std::string snow = Printable(std::string(3000, 'a') + std::string(1000, '\0') + "❄❄❄❄❄❄❄❄", 101);
  // A flake is three bytes long; a cut through one would leave stray bytes, which would show as \x
  // escapes.
  EXPECT_NE(snow.find("❄❄"), std::string::npos) << snow;
}

// The loaders' messages quote content: a huge or hostile name reaches the terminal cut and escaped.
TEST(Printable, LoaderMessagesQuoteContentCutAndEscaped) {
  namespace fs = std::filesystem;
  const emberfrost::testing::TempDir scratch("emberfrost-printable");
  const fs::path dir = scratch.Path();
  // As JSON text: an OSC sequence (sets the terminal's title), 400,000 letters, U+202E (twice in the
  // file, which stays within a content file's limit).
  const std::string hostile = "\\u001b]0;owned\\u0007" + std::string(400'000, 'x') + "\\u202e";
  std::ofstream(dir / "level.json") << R"({"look": ")" << hostile << R"(", ")" << hostile << R"(": 1})";
  std::ofstream(dir / "input.json") << R"({"events":[{"frame":1,"key":")" << hostile << R"("}]})";

  Content content(dir);
  try {
    const JsonCursor level = content.Load("level.json");
    level.Get<std::string>("look", OneOf({"rock", "wall"}));
    ADD_FAILURE() << "accepted";
  } catch (const ContentError& e) {
    const std::string what = e.what();
    EXPECT_LT(what.size(), 1500u);
    EXPECT_FALSE(HasTerminalControl(what)) << what.substr(0, 300);
    EXPECT_NE(what.find("expected one of \"rock\", \"wall\", found \"\\x1b]0;owned\\x07xxx"), std::string::npos)
        << what.substr(0, 300);
    EXPECT_GT(e.Reason().size(), 400'000u) << "the error itself keeps the whole reason";
  }
  try {
    content.Load("level.json").ExpectOnly({"look"});
    ADD_FAILURE() << "accepted";
  } catch (const ContentError& e) {
    EXPECT_LT(std::string(e.what()).size(), 1500u);
    EXPECT_FALSE(HasTerminalControl(e.what()));
  }
  try {
    (void)InputScript::Load(dir / "input.json");
    ADD_FAILURE() << "accepted";
  } catch (const InputScriptError& e) {
    EXPECT_LT(std::string(e.what()).size(), 1500u);
    EXPECT_FALSE(HasTerminalControl(e.what()));
  }
}

}  // namespace
}  // namespace platform
