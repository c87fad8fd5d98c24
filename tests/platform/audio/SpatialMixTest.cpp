#include <gtest/gtest.h>

#include "platform/audio/AudioBackend.h"

namespace platform {
namespace {

TEST(SpatialMix, DirectionIsMeasuredClockwiseFromTheListenersForward) {
  const SpatialSettings spatial{2.0f, 12.0f};
  struct Case {
    glm::vec3 forward;
    glm::vec3 source;
    float angle;
  };
  for (const Case& c :
       {Case{{0, 0, -1}, {0, 0, -5}, 0.0f}, Case{{0, 0, -1}, {5, 0, 0}, 90.0f}, Case{{0, 0, -1}, {0, 0, 5}, 180.0f},
        Case{{0, 0, -1}, {-5, 0, 0}, 270.0f}, Case{{1, 0, 0}, {0, 0, 5}, 90.0f}, Case{{0, 0, -2}, {5, 0, -5}, 45.0f},
        Case{{0, 1, 0}, {5, 0, 0}, 90.0f},     // looking straight down counts as -z
        Case{{0, 0, -1}, {0, 9, 0}, 0.0f}}) {  // straight above: ahead
    EXPECT_NEAR(ComputeSpatialMix({0, 0, 0}, c.forward, c.source, spatial).angle, c.angle, 1e-3f)
        << c.source.x << "," << c.source.z;
  }
}

TEST(SpatialMix, FadesLinearlyBetweenMinAndMaxDistance) {
  const SpatialSettings spatial{2.0f, 12.0f};
  const glm::vec3 listener(10, 0, 10);
  EXPECT_FLOAT_EQ(ComputeSpatialMix(listener, {0, 0, -1}, listener, spatial).attenuation, 0.0f);
  EXPECT_FLOAT_EQ(ComputeSpatialMix(listener, {0, 0, -1}, listener + glm::vec3(2, 0, 0), spatial).attenuation, 0.0f);
  // Seven units away is halfway between 2 and 12: (7 - 2) / 10 = 0.5.
  EXPECT_FLOAT_EQ(ComputeSpatialMix(listener, {0, 0, -1}, listener + glm::vec3(0, 0, 7), spatial).attenuation, 0.5f);
  // Straight up still counts as distance, so 12 units of height reach the full attenuation.
  EXPECT_FLOAT_EQ(ComputeSpatialMix(listener, {0, 0, -1}, listener + glm::vec3(0, 12, 0), spatial).attenuation, 1.0f);
  EXPECT_FLOAT_EQ(ComputeSpatialMix(listener, {0, 0, -1}, listener + glm::vec3(90, 0, 0), spatial).attenuation, 1.0f);
}

}  // namespace
}  // namespace platform
