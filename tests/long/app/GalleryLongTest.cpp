// The gallery written twice by the same build: every picture of the fixed set, 540x960, each one
// different from the others, and the two runs byte for byte the same.
#include "app/GalleryCommand.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/render/Screenshot.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace emberfrost {
namespace {

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GalleryLongTest, WritesTheSameFixedSetOfPicturesTwice) {
  platform::testing::TempDir first, second;
  for (const auto* dir : {&first, &second}) {
    const testing::ShellRun run = testing::RunProgram("--log-level warn gallery '" + dir->Path().string() + "'");
    ASSERT_EQ(run.ExitCode(), 0) << run.output;
  }
  std::set<std::string> distinct;
  for (const std::string& name : app::GalleryShotNames()) {
    const std::filesystem::path a = first.Path() / (name + ".png"), b = second.Path() / (name + ".png");
    const std::optional<platform::Image> image = platform::LoadPng(a.string());
    ASSERT_TRUE(image) << name;
    EXPECT_EQ(image->width, 540) << name;
    EXPECT_EQ(image->height, 960) << name;
    const std::string bytes = Bytes(a);
    EXPECT_EQ(bytes, Bytes(b)) << name << " differs between two runs of the same build";
    EXPECT_TRUE(distinct.insert(bytes).second) << name << " is the same picture as an earlier one";
  }
  // Nothing else is left behind (the shots' throw-away profiles are removed).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(first.Path()), std::filesystem::directory_iterator()),
            static_cast<std::ptrdiff_t>(app::GalleryShotNames().size()));
}

}  // namespace
}  // namespace emberfrost
