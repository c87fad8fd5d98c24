// Characters on their way through real levels: a seeded run of the autopilot's levels, every agent
// watched after every frame (tests/support/SteeringWatch.h). The long suite plays a thousand levels.
#include "support/SteeringWatch.h"

#include <gtest/gtest.h>

namespace emberfrost::testing {
namespace {

TEST(SteeringRun, NoCharacterLeavesTheMeshJumpsOrStandsInsideAnotherOverAFewLevels) {
  SteeringWatch watch;
  watch.Play(8, 11);
  ASSERT_EQ(watch.levels, 8);
  EXPECT_GT(watch.agentFrames, watch.frames * 4);  // the characters were there to be watched
  EXPECT_EQ(watch.offMesh, 0);
  EXPECT_EQ(watch.jumps, 0);
  EXPECT_EQ(watch.inside, 0);
  for (const std::string& fault : watch.faults) ADD_FAILURE() << fault;
  std::printf("[ steering ] %d levels, %lld frames: closest two agents %.2f of their radii apart\n", watch.levels,
              static_cast<long long>(watch.frames), watch.closest);
}

}  // namespace
}  // namespace emberfrost::testing
