// The command line: values outside an option's range, empty folders and options that a replay would
// silently override are refused with one message and status 2; what is accepted means what it says.
#include "app/App.h"
#include "app/Frames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace emberfrost::app {
namespace {

// An empty status means that parsing succeeded and the program may go on; a value is the exit
// status to stop with.
struct Parsed {
  std::optional<int> status;
  std::string err;
  Options options;
};

// Takes the arguments by value because argv points into these very strings. The program name must
// go in before the pointers are collected, since an insertion can move the strings. The closing
// null pointer follows the convention of main and is not counted in the size passed on.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "emberfrost");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed p;
  ::testing::internal::CaptureStderr();
  p.status = ParseOptions(static_cast<int>(args.size()), argv.data(), p.options);
  p.err = ::testing::internal::GetCapturedStderr();
  return p;
}

struct RefusedCase {
  std::vector<std::string> args;
  const char* says;  // part of the one message
};

TEST(Options, RefusesValuesOutsideTheirRangeAndConflictingOptions) {
  const RefusedCase cases[] = {
      {{"--headless", "--seconds", "inf"}, "from 0.0167 (one frame) to 1000000"},
      {{"--headless", "--seconds", "1e300"}, "got '1e300'"},
      {{"--headless", "--seconds", "1.6e17"}, "(one frame)"},
      {{"--headless", "--seconds", "0.001"}, "(one frame)"},
      {{"--headless", "--seconds", "nan"}, "(one frame)"},
      {{"--headless", "--frames", "60000001"}, "--frames"},
      {{"--headless", "--frames", "0"}, "--frames"},
      {{"--headless", "--frames", "2147483647", "--seconds", "1"}, "not in range 1 to 60000000"},
      {{"--headless", "--frames", "600", "--seconds", "1"}, "excludes"},
      {{"--headless", "--seed", "-1"}, "expected a whole number from 0 to 18446744073709551615, got '-1'"},
      {{"--headless", "--seed", "99999999999999999999999"}, "got '99999999999999999999999'"},
      {{"--headless", "--seed", "12x"}, "got '12x'"},
      {{"--headless", "--seed", ""}, "expected a whole number"},
      {{"sim", "--seed", "-3"}, "got '-3'"},
      {{"--headless", "--data-dir", ""}, "expected a folder"},
      {{"events", "--data-dir", ""}, "expected a folder"},
      {{"--headless", "--content", ""}, "expected a folder"},
      // The message quotes the argument: escaped, so it stays one line and cannot drive the terminal.
      {{"--headless", "--side", "ice\n\x1b[2J"}, "ice\\n\\x1b[2J"},
      {{"--headless", "--level", std::string(100000, '7')}, "characters cut"},
      // Options that would do nothing in the mode asked for.
      {{"--headless", "--frames", "10", "--screenshot", "out.png"},
       "--screenshot is about the window, and --headless opens none"},
      {{"--headless", "--frame-stats"}, "--frame-stats is about the window"},
      {{"--headless", "--levels", "3"}, "--levels requires --autoplay"},
      {{"--levels", "3"}, "--levels requires --autoplay"},
      {{"--headless", "--side", "ice"}, "--side requires --autoplay"},
      {{"--headless", "--skill", "novice"}, "--skill requires --autoplay"},
  };
  for (const RefusedCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "'" + a + "' ";
    SCOPED_TRACE(shown);
    const Parsed p = Parse(c.args);
    EXPECT_EQ(p.status, std::optional<int>(2));
    EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
    EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 2) << "one message and the help hint: " << p.err;
  }
}

TEST(Options, AReplayRefusesTheOptionsItWouldOverrideAndNamesThem) {
  const std::string replay = std::string(EMBERFROST_SOURCE_DIR) + "/content/game_data.json";  // any existing file
  const Parsed p = Parse({"--headless", "--replay", replay, "--seed", "4", "--autoplay", "--levels", "3", "--input",
                          replay, "--level", "5", "--side", "ice", "--ads", "skip", "--dev"});
  EXPECT_EQ(p.status, std::optional<int>(2));
  // The message lists the options in its own order, not that of the command line: --input was
  // given before --level but is named last.
  EXPECT_NE(p.err.find("cannot be combined with --seed, --autoplay, --level, --levels, --side, --ads, --dev, --input"),
            std::string::npos)
      << p.err;

  // The run's length and the folders are the command line's own.
  const Parsed fine = Parse({"--headless", "--replay", replay, "--frames", "30", "--data-dir", "/tmp/x"});
  // No status: these options are accepted beside a replay.
  EXPECT_EQ(fine.status, std::nullopt) << fine.err;
  EXPECT_EQ(fine.options.frames, 30);
}

TEST(Options, TheAutopilotsOptionsAndTheWindowsOwnAreAcceptedInTheirModes) {
  const std::vector<std::vector<std::string>> accepted = {
      {"--headless", "--autoplay", "--levels", "3", "--side", "ice", "--skill", "novice"},
      {"--autoplay", "--levels", "2", "--frame-stats"},
      {"--frames", "10", "--screenshot", "out.png"},
      {"sim", "--side", "both", "--skill", "casual"},
  };
  for (const std::vector<std::string>& args : accepted) {
    const Parsed p = Parse(args);
    EXPECT_EQ(p.status, std::nullopt) << args.front() << ": " << p.err;
  }
}

// --version names the commit the program was built from; --help ends with what each exit status means.
TEST(Options, VersionNamesTheCommitAndHelpListsTheExitStatuses) {
  ::testing::internal::CaptureStdout();
  const Parsed version = Parse({"--version"});
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(version.status, std::optional<int>(0));
  EXPECT_THAT(printed, ::testing::MatchesRegex(
                           "emberfrost [0-9]+\\.[0-9]+\\.[0-9]+ \\(commit ([0-9a-f]{7,40}(-dirty)?|unknown)\\)\n"));

  ::testing::internal::CaptureStdout();
  const Parsed help = Parse({"--help"});
  const std::string text = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(help.status, std::optional<int>(0));
  for (const char* status : {"\n  0  ", "\n  1  ", "\n  2  "}) EXPECT_NE(text.find(status), std::string::npos) << text;
  EXPECT_NE(text.find("no display"), std::string::npos);
}

TEST(Options, AcceptedLengthsAndSeedsMeanWhatTheySay) {
  const Parsed oneFrame = Parse({"--headless", "--seconds", "0.0167"});
  ASSERT_EQ(oneFrame.status, std::nullopt) << oneFrame.err;
  // 0.0167 s at 60 frames a second is 1.002 frames, which must come out as 1 and not as 0 or 2.
  EXPECT_EQ(FrameBudgetFor(oneFrame.options, 60.0).frames, 1);

  const Parsed longest = Parse({"--headless", "--seconds", "1000000"});
  ASSERT_EQ(longest.status, std::nullopt) << longest.err;
  // 1000000 s at 60 frames a second are 60000000 frames, exactly the limit, so the longest time
  // and the largest frame count agree.
  EXPECT_EQ(FrameBudgetFor(longest.options, 60.0).frames, kMaxRunFrames);

  const Parsed seed = Parse({"--headless", "--seed", "18446744073709551615"});
  ASSERT_EQ(seed.status, std::nullopt) << seed.err;
  // The largest unsigned 64-bit number: a detour through a signed integer or a double would not
  // keep it exactly.
  EXPECT_EQ(seed.options.seed, 18446744073709551615ull);
  // Zero is a seed like any other and must not be refused as a missing value.
  const Parsed zero = Parse({"sim", "--seed", "0"});
  ASSERT_EQ(zero.status, std::nullopt) << zero.err;
  EXPECT_EQ(zero.options.seed, 0u);
}

}  // namespace
}  // namespace emberfrost::app
