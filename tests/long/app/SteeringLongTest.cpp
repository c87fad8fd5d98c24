// A thousand levels of one seeded autopilot run, every navigation agent watched after every frame: none
// off the walkable area, none jumping (through a wall), no two one inside the other
// (tests/support/SteeringWatch.h). EMBERFROST_STEERING_LEVELS sets another count.
#include "support/SteeringWatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace emberfrost::testing {
namespace {

TEST(SteeringLongTest, AThousandLevelsKeepEveryCharacterOnTheMeshAndOutOfTheOthers) {
  const char* count = std::getenv("EMBERFROST_STEERING_LEVELS");
  const int levels = count ? std::atoi(count) : 1000;
  SteeringWatch watch;
  watch.Play(levels, 20270103);
  ASSERT_EQ(watch.levels, levels);
  EXPECT_EQ(watch.offMesh, 0);
  EXPECT_EQ(watch.jumps, 0);
  EXPECT_EQ(watch.inside, 0);
  for (const std::string& fault : watch.faults) ADD_FAILURE() << fault;
  std::printf("[ steering ] %d levels, %lld frames, %lld agent frames: closest two agents %.2f of their radii apart\n",
              watch.levels, static_cast<long long>(watch.frames), static_cast<long long>(watch.agentFrames),
              watch.closest);
}

}  // namespace
}  // namespace emberfrost::testing
