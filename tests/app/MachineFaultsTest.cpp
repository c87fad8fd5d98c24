// The program on a machine that lacks something: no sound device, no way to open a GL window, no content
// folder. Each gives one clear message; only the missing window and content stop the program.
#include "platform/prefs/PrefsTestSupport.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using platform::testing::TempDir;

// Puts the environment assignments before the program's path, so the shell applies them to this
// one run, and folds stderr into stdout so that both streams are counted together. The output is
// appended, not replaced: a caller that counts messages must pass an empty string for each run.
int RunGame(const std::string& environment, const std::string& arguments, std::string& output) {
  const emberfrost::testing::ShellRun run =
      emberfrost::testing::RunShell(environment + " " + std::string(EMBERFROST_BINARY) + " " + arguments + " 2>&1");
  output += run.output;
  return run.ExitCode();
}

// Moves on by one character after each hit, so overlapping matches count too: "aa" in "aaa" gives
// 2.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Counts newline characters, so a result of 1 also means that the message ended its line.
int Lines(const std::string& text) { return Count(text, "\n"); }

TEST(MachineFaults, NoWayToOpenAWindowIsOneMessageWithTheHeadlessHintAndStatus2) {
  TempDir dir;
  std::string output;
  // SDL knows no video driver of this name, so the window fails to open even on a machine with a
  // display.
  EXPECT_EQ(RunGame("SDL_VIDEODRIVER=no-such-driver", "--frames 5 --data-dir " + dir.Path().string(), output), 2);
  EXPECT_EQ(Count(output, "emberfrost: cannot open the game window"), 1) << output;
  EXPECT_EQ(Count(output, "--headless"), 1) << output;
  EXPECT_EQ(Lines(output), 1) << output;
}

// No display at all and no video driver chosen: the window cannot open anywhere, and the game says so at
// once (rather than waiting for a window nobody sees) and leaves no profile behind.
TEST(MachineFaults, NoDisplayAndNoVideoDriverChosenIsOneMessageAndStatus2) {
  TempDir dir;
  std::string output;
  EXPECT_EQ(RunGame("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                    "--frames 5 --data-dir " + dir.Path().string(), output),
            2);
  EXPECT_EQ(Count(output, "emberfrost: there is no display"), 1) << output;
  EXPECT_EQ(Count(output, "--headless"), 1) << output;
  EXPECT_EQ(Lines(output), 1) << output;
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "the refused run made files";
  // A display, or a driver chosen by name, is not refused.
  output.clear();
  EXPECT_EQ(RunGame("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                    "--frames 5 --log-level error --data-dir " + dir.Path().string(), output),
            0)
      << output;
}

// Names a run is given that turn out wrong are refused before the run makes anything: the data folder
// stays empty (no profile, event log or device id).
TEST(MachineFaults, WrongNamesAreRefusedBeforeTheProfileIsMade) {
  TempDir dir;
  const std::filesystem::path data = dir / "data";
  std::filesystem::create_directories(data);
  const std::filesystem::path script = dir / "input.json";
  FILE* file = std::fopen(script.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("{\"events\": [", file);  // cut short
  std::fclose(file);
  struct Case {
    std::string arguments;
    std::string says;
  } const cases[] = {
      {"--scene Nowhere", "there is no scene named 'Nowhere'"},
      {"--content /nonexistent/emberfrost-content", "/nonexistent/emberfrost-content"},
      {"--input " + script.string(), script.string()},
  };
  for (const Case& c : cases) {
    for (const char* host : {"--headless --frames 5", "--frames 5"}) {
      std::string output;
      const std::string arguments = std::string(host) + " " + c.arguments + " --data-dir " + data.string();
      SCOPED_TRACE(arguments);
      EXPECT_EQ(RunGame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", arguments, output), 2);
      EXPECT_EQ(Count(output, c.says), 1) << output;
      EXPECT_EQ(Lines(output), 1) << output;
      EXPECT_TRUE(std::filesystem::is_empty(data)) << "the refused run made files";
    }
  }
}

TEST(MachineFaults, NoSoundDevicePlaysSilentlyWithOneWarning) {
  TempDir dir;
  std::string output;
  // The offscreen video driver lets the windowed path run without a display, which leaves sound as
  // the missing part.
  EXPECT_EQ(RunGame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=no-such-driver",
                    "--frames 30 --log-level warn --data-dir " + dir.Path().string(), output),
            0)
      << output;
  EXPECT_EQ(Count(output, "no sound device"), 1) << output;
  EXPECT_NE(output.find("playing silently"), std::string::npos) << output;
}

TEST(MachineFaults, AMissingContentFolderIsOneMessageNamingIt) {
  TempDir dir;
  const std::string missing = (dir / "no-content-here").string();
  for (const char* host : {"--headless --frames 5", "--frames 5"}) {
    std::string output;
    EXPECT_EQ(
        RunGame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                std::string(host) + " --log-level warn --content " + missing + " --data-dir " + dir.Path().string(),
                output),
        2)
        << host;
    EXPECT_EQ(Count(output, missing), 1) << host << ": " << output;
    EXPECT_EQ(Lines(output), 1) << host << ": " << output;
  }
}

}  // namespace
