// The program on hostile files and destinations: input and replay files that are not small regular
// files, recordings aimed at the files the game keeps, and recordings that cannot be written. Each is
// one message naming the file, status 2, and nothing the game keeps is touched.
#include "app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace emberfrost::app::testing {
namespace {

namespace fs = std::filesystem;

struct GameRun {
  int status = -1;
  std::string output;  // stdout and stderr
};

// The game headless for a few frames with these extra arguments (written for the shell), in `data`.
// Headless unless `window` (then in SDL's offscreen window: --screenshot is the window's own option).
GameRun Game(const TempDir& data, const std::string& arguments, bool window = false) {
  const emberfrost::testing::ShellRun shell = emberfrost::testing::RunShell(
      std::string(window ? "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " : "") + "timeout 60 '" +
      std::string(EMBERFROST_BINARY) + "'" + (window ? "" : " --headless") + " --log-level warn --data-dir '" +
      data.Path().string() + "' " + arguments + " 2>&1");
  return {shell.ExitCode(), shell.output};
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HostileRun, InputAndReplayFilesThatAreNotRegularFilesAreRefusedAtOnce) {
  TempDir data, files;
  const fs::path fifo = files / "pipe.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string option : {"--input", "--replay"}) {
    for (const std::string& file : {std::string("/dev/zero"), fifo.string()}) {
      SCOPED_TRACE(option + " " + file);
      // Before the fix: /dev/zero was read until memory ran out, and a FIFO blocked for ever (timeout: 124).
      const GameRun run = Game(data, option + " '" + file + "' --frames 5");
      EXPECT_EQ(run.status, 2) << run.output;
      EXPECT_NE(run.output.find("emberfrost: " + file + ": /: is not a regular file\n"), std::string::npos)
          << run.output;
    }
  }
}

TEST(HostileRun, ARecordingNeverReplacesTheProfileTheEventLogOrTheFilePlayed) {
  TempDir data, files;
  // A profile and an event log with the player's progress in them.
  const GameRun first = Game(data, "--autoplay --levels 1 --seed 3");
  ASSERT_EQ(first.status, 0) << first.output;
  const fs::path profile = data / "profile.sqlite";
  const fs::path events = data / "events.db";
  ASSERT_TRUE(fs::exists(profile));
  ASSERT_TRUE(fs::exists(events));
  const fs::path recording = files / "run.json";
  ASSERT_EQ(Game(data, "--frames 30 --record '" + recording.string() + "'").status, 0);
  const fs::path link = files / "profile-link";
  fs::create_symlink(profile, link);
  const fs::path sub = data / "sub";
  fs::create_directories(sub);

  const std::string profileBytes = ReadAll(profile), eventBytes = ReadAll(events), recordingBytes = ReadAll(recording);
  struct Case {
    std::string arguments;
    const char* says;
  };
  const Case cases[] = {
      {"--frames 5 --record '" + profile.string() + "'", "is the profile"},
      {"--frames 5 --record '" + (sub / ".." / "profile.sqlite").string() + "'", "is the profile"},
      {"--frames 5 --record '" + link.string() + "'", "is the profile"},
      {"--frames 5 --record '" + events.string() + "'", "is the event log"},
      {"--frames 5 --record '" + (data / "profile.sqlite-wal").string() + "'", "is the profile"},
      {"--replay '" + recording.string() + "' --record '" + recording.string() + "'", "is the replay being played"},
      {"--frames 5 --input '" + recording.string() + "' --record '" + recording.string() + "'",
       "is the input script being played"},
      {"--frames 5 --record '" + files.Path().string() + "'", "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const GameRun run = Game(data, c.arguments);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
  EXPECT_EQ(ReadAll(profile), profileBytes);
  EXPECT_EQ(ReadAll(events), eventBytes);
  EXPECT_EQ(ReadAll(recording), recordingBytes);
}

TEST(HostileRun, NoFileWrittenOnRequestReplacesAFileTheGameKeeps) {
  TempDir data, files;
  const GameRun first = Game(data, "--autoplay --levels 1 --seed 3");
  ASSERT_EQ(first.status, 0) << first.output;
  const fs::path profile = data / "profile.sqlite", events = data / "events.db", device = data / "device-id";
  for (const fs::path& f : {profile, events, device}) ASSERT_TRUE(fs::exists(f)) << f;
  const std::string before[] = {ReadAll(profile), ReadAll(events), ReadAll(device)};
  const std::string shot = (files / "shot.png").string();
  struct Case {
    std::string arguments;
    std::string says;
  };
  const Case cases[] = {
      // Before the fix both overwrote the profile without a word; the next start moved it aside.
      {"--frames 5 --screenshot '" + profile.string() + "'", "--screenshot: " + profile.string() + " is the profile"},
      {"sim --from 1 --to 1 --runs 1 --jobs 1 --reports '" + profile.string() + "'",
       "sim --reports: " + profile.string() + " is the profile"},
      {"sim --from 1 --to 1 --runs 1 --jobs 1 --reports '" + (data / "events.db-journal").string() + "'",
       "is the event log"},
      {"--frames 5 --screenshot '" + device.string() + "'", "is the device id"},
      {"--frames 5 --screenshot '" + files.Path().string() + "'",
       "--screenshot: " + files.Path().string() + " is a folder"},
      {"--frames 5 --record '" + shot + "' --screenshot '" + shot + "'", "is also the file of --record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const GameRun run = Game(data, c.arguments, c.arguments.find("--screenshot") != std::string::npos);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
  EXPECT_EQ(ReadAll(profile), before[0]);
  EXPECT_EQ(ReadAll(events), before[1]);
  EXPECT_EQ(ReadAll(device), before[2]);
  EXPECT_FALSE(fs::exists(shot));
}

TEST(HostileRun, ARecordingThatFailsLeavesTheRecordingItWasReplacing) {
  TempDir data, files;
  // A recording of 300 stick moves (about 10 KB), then the same run again on a disk that takes no more
  // than 4 KB of a file (a file size limit stands in for a full disk).
  std::string script = R"({"screen":[540,960],"events":[)";
  for (int i = 0; i < 300; ++i)
    script += (i ? "," : "") + std::string(R"({"frame":)") + std::to_string(i + 2) + R"(,"stick":[0.5,)" +
              (i % 2 ? "0.25" : "-0.25") + "]}";
  script += "]}";
  const fs::path input = files / "input.json", recording = files / "run.json";
  std::ofstream(input) << script;
  const GameRun first =
      Game(data, "--frames 400 --input '" + input.string() + "' --record '" + recording.string() + "'");
  ASSERT_EQ(first.status, 0) << first.output;
  const std::string kept = ReadAll(recording);
  ASSERT_GT(kept.size(), 8000u);

  const emberfrost::testing::ShellRun shell = emberfrost::testing::RunShell(
      "trap '' XFSZ; ulimit -f 4; timeout 60 '" + std::string(EMBERFROST_BINARY) +
      "' --headless --log-level warn --data-dir '" + data.Path().string() + "' --frames 400 --seed 9 --input '" +
      input.string() + "' --record '" + recording.string() + "' 2>&1");
  EXPECT_EQ(shell.ExitCode(), 2) << shell.output;
  EXPECT_NE(shell.output.find(recording.string() + ": could not write the recording"), std::string::npos)
      << shell.output;
  // Before the fix the old recording was cut to the 4 KB written.
  EXPECT_EQ(ReadAll(recording), kept);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(files.Path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"input.json", "run.json"})) << "no temporary file is left";

  // A recording that succeeds replaces the old one whole, through a link to it too.
  const fs::path link = files / "latest.json";
  fs::create_symlink(recording, link);
  const GameRun again = Game(data, "--frames 30 --record '" + link.string() + "'");
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(ReadAll(recording), kept);
  EXPECT_EQ(ReadAll(recording).find(R"("stick")"), std::string::npos);
}

TEST(HostileRun, OneGamePerDataFolder) {
  TempDir data, other;
  const std::string game = "'" + std::string(EMBERFROST_BINARY) + "' --headless --log-level warn --data-dir ";
  const std::string folder = "'" + data.Path().string() + "'";
  // A first game that keeps running, a second one on its folder, one on another folder, then the first
  // killed with SIGKILL (no chance to let go of anything) and a third one on its folder.
  const emberfrost::testing::ShellRun shell =
      emberfrost::testing::RunShell(game + folder +
                                    " --frames 60000000 >/dev/null 2>&1 & first=$!\n"
                                    "for i in $(seq 400); do [ -e " +
                                    folder +
                                    "/profile.sqlite ] && break; sleep 0.05; done\n"
                                    "timeout 60 " +
                                    game + folder +
                                    " --autoplay --levels 1 2>&1; echo \"second: $?\"\n"
                                    "timeout 60 " +
                                    game + "'" + other.Path().string() +
                                    "' --frames 5 >/dev/null 2>&1; echo \"elsewhere: $?\"\n"
                                    "kill -9 $first; wait $first 2>/dev/null\n"
                                    "timeout 60 " +
                                    game + folder + " --autoplay --levels 1 >/dev/null 2>&1; echo \"third: $?\"\n");
  const std::string& out = shell.output;
  // Before the fix both games played and the last to write kept its gold.
  EXPECT_NE(out.find("emberfrost: another game is running with the data folder " + data.Path().string()),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("second: 2\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("level 1"), std::string::npos) << "the second game does not play: " << out;
  EXPECT_NE(out.find("elsewhere: 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("third: 0\n"), std::string::npos) << out;
}

TEST(HostileRun, ARecordingThatCannotBeWrittenFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir data;
  // Before the fix the short recording sat in the stream's buffer when it was checked: exit 0.
  const GameRun run = Game(data, "--frames 30 --record /dev/full");
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("/dev/full: could not write the recording"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace emberfrost::app::testing
