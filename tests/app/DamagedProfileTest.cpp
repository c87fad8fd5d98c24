// The program on a damaged profile: whatever is found where the profile should be, the game starts,
// reaches the menu, says what it found and what it did, and never crashes.
#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::PrefsStore;
using platform::testing::TempDir;

// Runs the executable headless for a second of game time; returns its exit status, with stdout and
// stderr in `output`. `asUser` runs it through runuser (file modes bind only an unprivileged user).
int RunGame(const std::string& arguments, std::string& output, const std::string& asUser = {},
            const std::string& program = EMBERFROST_BINARY) {
  std::string command = program + " --headless --frames 60 --log-level info " + arguments + " 2>&1";
  if (!asUser.empty()) command = "runuser -u " + asUser + " -- " + command;
  const emberfrost::testing::ShellRun run = emberfrost::testing::RunShell(command);
  output += run.output;
  return run.ExitCode();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A real store with a few values, as the game leaves it.
void WriteStore(const fs::path& file) {
  PrefsStore::OpenReport report;
  auto store = PrefsStore::Open(file, report);
  for (int i = 0; i < 200; ++i) store->SetInt("Key" + std::to_string(i), i);
  store->SetInt("Level", 7);
}

struct DamageCase {
  const char* name;
  std::function<void(const fs::path& file)> damage;
};

class DamagedProfile : public ::testing::TestWithParam<DamageCase> {};

// A damaged file is moved aside and a fresh profile starts; the next start opens that profile quietly.
TEST_P(DamagedProfile, IsMovedAsideAndTheGameStartsOnAFreshProfile) {
  TempDir dir;
  const fs::path file = dir / PrefsStore::kFileName;
  GetParam().damage(file);

  std::string output;
  EXPECT_EQ(RunGame("--data-dir " + dir.Path().string(), output), 0) << output;
  EXPECT_NE(output.find("is not a valid profile"), std::string::npos) << output;
  EXPECT_NE(output.find("moved it to"), std::string::npos) << output;
  EXPECT_NE(output.find("started a fresh profile"), std::string::npos) << output;
  EXPECT_NE(output.find("level 1 ready"), std::string::npos) << output;
  int movedAside = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.Path()))
    if (e.path().filename().string().rfind(std::string(PrefsStore::kFileName) + ".broken-", 0) == 0) ++movedAside;
  EXPECT_EQ(movedAside, 1);

  std::string again;
  EXPECT_EQ(RunGame("--data-dir " + dir.Path().string(), again), 0) << again;
  EXPECT_EQ(again.find("[warning]"), std::string::npos) << again;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedProfile,
    ::testing::Values(DamageCase{"Truncated",
                                 [](const fs::path& file) {
                                   WriteStore(file);
                                   fs::resize_file(file, 3000);
                                 }},
                      DamageCase{"HeaderOnly",
                                 [](const fs::path& file) {
                                   WriteStore(file);
                                   fs::resize_file(file, 100);
                                 }},
                      DamageCase{"RandomBytes",
                                 [](const fs::path& file) {
                                   std::mt19937 random(14);
                                   std::string bytes(8192, '\0');
                                   for (char& c : bytes) c = static_cast<char>(random());
                                   WriteBytes(file, bytes);
                                 }},
                      DamageCase{"OtherSqliteTables",
                                 [](const fs::path& file) {
                                   ASSERT_EQ(std::system(("sqlite3 " + file.string() +
                                                          " 'CREATE TABLE scores(name TEXT, points INTEGER);"
                                                          " INSERT INTO scores VALUES (\"a\", 3);'")
                                                             .c_str()),
                                             0);
                                 }},
                      DamageCase{"DirectoryInItsPlace",
                                 [](const fs::path& file) { fs::create_directories(file / "inside"); }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// No profile can be written: the game plays without saving and says so.
TEST(UnusableDataDirectory, AFileInThePlaceOfTheFolderMeansPlayingWithoutSaving) {
  TempDir dir;
  WriteBytes(dir / "not-a-folder", "x");
  std::string output;
  EXPECT_EQ(RunGame("--data-dir " + (dir / "not-a-folder" / "emberfrost").string(), output), 0) << output;
  EXPECT_NE(output.find("playing without saving"), std::string::npos) << output;
  EXPECT_NE(output.find("level 1 ready"), std::string::npos) << output;
}

TEST(UnusableDataDirectory, AReadOnlyFolderMeansPlayingWithoutSaving) {
  TempDir dir;
  const fs::path data = dir / "data";
  fs::create_directories(data);
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  // Root ignores file modes: run the game as an unprivileged user then. That user may not reach the
  // build (a checkout in root's 0700 home is the usual case on a fresh machine), so it runs a copy of the
  // program and its content from the scratch folder, which it can reach.
  std::string user;
  std::string program = EMBERFROST_BINARY;
  std::string contentArg;
  if (::geteuid() == 0) {
    if (std::system("command -v runuser >/dev/null 2>&1") != 0) GTEST_SKIP() << "runuser is not installed";
    user = "nobody";
    fs::permissions(dir.Path(), fs::perms::all);  // the temp folder itself is 0700
    const fs::path copy = dir / "emberfrost";
    std::error_code linked;
    fs::create_hard_link(EMBERFROST_BINARY, copy, linked);
    if (linked) fs::copy_file(EMBERFROST_BINARY, copy);
    fs::copy(fs::path(EMBERFROST_SOURCE_DIR) / "content", dir / "content", fs::copy_options::recursive);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir / "content"))
      fs::permissions(e.path(), e.is_directory() ? fs::perms::all : fs::perms::others_read, fs::perm_options::add);
    fs::permissions(dir / "content", fs::perms::all, fs::perm_options::add);
    program = copy.string();
    contentArg = " --content " + (dir / "content").string();
  }
  std::string output;
  EXPECT_EQ(RunGame("--data-dir " + data.string() + contentArg, output, user, program), 0) << output;
  EXPECT_NE(output.find("playing without saving"), std::string::npos) << output;
  EXPECT_NE(output.find("level 1 ready"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(data / PrefsStore::kFileName));
}

}  // namespace
