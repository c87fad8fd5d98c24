// A thousand SIGKILLs of a process writing the profile: the file always opens and no acknowledged write
// is lost.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/prefs/PrefsTestSupport.h"
#include "platform/runtime/Log.h"

namespace platform {
namespace {

TEST(PrefsStoreLong, ThousandKillsNeverLoseAnAcknowledgedWrite) {
  SetLogLevel(LogLevel::Warn);
  testing::TempDir dir;
  const auto result = testing::RunKillLoop(dir / PrefsStore::kFileName, 1000, 1000);
  EXPECT_EQ(result.kills, 1000);
  EXPECT_GT(result.acknowledged, 1000);
  for (const std::string& failure : result.failures) ADD_FAILURE() << failure;
  std::printf("kills %d, acknowledged writes %d\n", result.kills, result.acknowledged);
}

}  // namespace
}  // namespace platform
