// The events inspector reads outside data: whatever its text columns hold (bytes that are not UTF-8,
// control characters, fields that are not JSON, a time beyond the calendar), it prints every row and
// exits 0; JSON lines stay JSON and terminal lines carry no control characters.
#include "app/App.h"
#include "app/AppTestSupport.h"
#include "app/EventsCommand.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace emberfrost::app::testing {
namespace {

namespace fs = std::filesystem;

// Four rows: plain; fields that are not JSON; session, sdk and fields with bytes that are not UTF-8
// and the time 1e300; an ESC sequence as the kind, U+202E as the fields and the time -1.
const fs::path kMixedRows = fs::path(EMBERFROST_SOURCE_DIR) / "fuzz" / "corpus" / "events" / "mixed-rows.db";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(EventsInspector, PrintsEveryRowOfAnEventsFileWithDamagedText) {
  TempDir data;
  fs::copy_file(kMixedRows, data / "events.db");
  Options options;
  options.dataDir = data.Path().string();

  options.json = true;
  std::ostringstream json, jsonErr;
  // Before the fix: an uncaught "invalid UTF-8 byte" error ended the program (status 134).
  ASSERT_EQ(RunEvents(options, json, jsonErr), 0) << jsonErr.str();
  const std::vector<std::string> jsonLines = Lines(json.str());
  ASSERT_EQ(jsonLines.size(), 4u) << json.str();
  std::vector<nlohmann::json> rows;
  for (const std::string& line : jsonLines) rows.push_back(nlohmann::json::parse(line));
  EXPECT_EQ(rows[0]["fields"]["progression01"], "Level_1");
  EXPECT_EQ(rows[1]["fields"], "not json");
  EXPECT_EQ(rows[2]["session"],
            "\xEF\xBF\xBD"
            "A");  // U+FFFD for the byte 0xff
  EXPECT_EQ(rows[2]["sdk"], "\xEF\xBF\xBD(");
  EXPECT_EQ(rows[2]["time"], "1e+300 s");
  EXPECT_EQ(rows[2]["fields"], "{\"a\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
  EXPECT_EQ(rows[3]["kind"], "\x1b[31m");  // JSON escapes it on output
  EXPECT_NE(jsonLines[3].find("\\u001b[31m"), std::string::npos) << jsonLines[3];

  options.json = false;
  std::ostringstream text, textErr;
  ASSERT_EQ(RunEvents(options, text, textErr), 0) << textErr.str();
  const std::vector<std::string> textLines = Lines(text.str());
  ASSERT_EQ(textLines.size(), 4u) << text.str();
  EXPECT_NE(textLines[2].find("\\xff"), std::string::npos) << textLines[2];
  EXPECT_NE(textLines[3].find("\\x1b[31m"), std::string::npos) << textLines[3];
  EXPECT_NE(textLines[3].find("\\u202e"), std::string::npos) << textLines[3];
  for (const std::string& line : textLines)
    for (const char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << line;
}

}  // namespace
}  // namespace emberfrost::app::testing
