// The program on a machine that lacks something: no sound device, no way to open a GL window, no content
// folder. Each gives one clear message; only the missing window and content stop the program.
#include "platform/prefs/PrefsTestSupport.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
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
  // Both the headless and the windowed start must refuse. The output string is made anew inside
  // the loop, so the counts of one start do not add to the other's.
  for (const char* host : {"--headless --frames 5", "--frames 5"}) {
    std::string output;
    EXPECT_EQ(RunGame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                      std::string(host) + " --log-level warn --content " + missing + " --data-dir " + dir.Path().string(), output),
              2)
        << host;
    EXPECT_EQ(Count(output, missing), 1) << host << ": " << output;
    EXPECT_EQ(Lines(output), 1) << host << ": " << output;
  }
}

}  // namespace
