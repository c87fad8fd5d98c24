// `emberfrost gallery DIR` refuses a DIR it cannot write into, with one message naming it.
#include "platform/prefs/PrefsTestSupport.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>

namespace emberfrost {
namespace {

TEST(GalleryCommandTest, AFolderThatCannotBeMadeIsReportedByName) {
  platform::testing::TempDir dir;
  const std::filesystem::path file = dir.Path() / "not-a-folder";
  std::ofstream(file) << "x";
  const testing::ShellRun run = testing::RunProgram("gallery '" + (file / "pictures").string() + "'");
  EXPECT_EQ(run.ExitCode(), 2);
  EXPECT_NE(run.output.find("gallery: cannot make the folder"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("not-a-folder"), std::string::npos) << run.output;
}

TEST(GalleryCommandTest, TheFolderIsRequired) {
  const testing::ShellRun run = testing::RunProgram("gallery");
  EXPECT_EQ(run.ExitCode(), 2);
  EXPECT_NE(run.output.find("DIR"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace emberfrost
