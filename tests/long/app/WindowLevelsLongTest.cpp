// The window host ends an autoplay run after --levels levels, as the headless host does (it used to
// play on), and says so with one report line per level.
#include "platform/prefs/PrefsTestSupport.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace emberfrost {
namespace {

TEST(WindowLevelsLongTest, AnAutoplayWindowStopsAfterItsLevels) {
  platform::testing::TempDir dir;
  // A fixed step and no frame limiter (--frames): as fast as the machine draws; the budget is far more
  // than two levels need, so only --levels can end the run early.
  const testing::ShellRun run =
      testing::RunShell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(EMBERFROST_BINARY) +
                        " --autoplay --levels 2 --level 4 --json --frames 60000 --log-level warn --data-dir '" +
                        dir.Path().string() + "' 2>&1");
  ASSERT_EQ(run.ExitCode(), 0) << run.output;
  int reports = 0;
  for (size_t at = run.output.find("{\"level\""); at != std::string::npos; at = run.output.find("{\"level\"", at + 1))
    ++reports;
  EXPECT_EQ(reports, 2) << run.output;
}

}  // namespace
}  // namespace emberfrost
