#include "platform/indicators/SectorFan.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

using namespace platform;

namespace {

// Every triangle's normal (right-handed) points up.
void ExpectFacesUp(const std::vector<glm::vec3>& v, const std::vector<uint32_t>& tri) {
  for (size_t i = 0; i + 2 < tri.size(); i += 3) {
    const glm::vec3 n = glm::cross(v[tri[i + 1]] - v[tri[i]], v[tri[i + 2]] - v[tri[i]]);
    if (glm::length(n) < 1e-9f) continue;  // collapsed by an obstacle
    EXPECT_GT(n.y, 0.0f) << "triangle " << i / 3;
  }
}

}  // namespace

TEST(SectorFan, RayCountFollowsAngleAndPrecision) {
  struct Case {
    float angle;
    int precision;
    int rays;
  };
  const Case cases[] = {
      {30.0f, 60, 61},                                        // default sensor: 0.5 degree steps from -15 to +15
      {30.0f, 10, 11},       {90.0f, 3, 4}, {31.0f, 60, 62},  // half angle rounds to 16; steps of 31/60 degree
      {30.0f, 100000, 3001},                                  // the step stops at 0.01 degree
      {0.4f, 60, 1},                                          // rounds to no width: one ray, no triangles
  };
  for (const Case& c : cases) {
    SectorFanParams params;
    params.angle = c.angle;
    params.precision = c.precision;
    const SectorFan fan = BuildSectorFan(params, nullptr);
    EXPECT_EQ(fan.rayCount, c.rays) << c.angle << "/" << c.precision;
    EXPECT_EQ(fan.vertices.size(), static_cast<size_t>(c.rays) + 1) << c.angle << "/" << c.precision;
    EXPECT_EQ(fan.triangles.size(), static_cast<size_t>(c.rays - 1) * 3) << c.angle << "/" << c.precision;
    EXPECT_TRUE(fan.farVertices.empty());
  }
}

TEST(SectorFan, UnblockedFanSpansTheSectorAtFullRange) {
  SectorFanParams params;
  params.origin = {1, 0.5f, 2};
  params.forward = {0, -0.3f, 1};  // tilted: only its horizontal part counts
  params.angle = 30.0f;
  params.range = 5.0f;
  params.precision = 60;
  const SectorFan fan = BuildSectorFan(params, nullptr);
  EXPECT_EQ(fan.vertices[0], params.origin);
  for (size_t i = 1; i < fan.vertices.size(); ++i) {
    const glm::vec3 d = fan.vertices[i] - params.origin;
    EXPECT_NEAR(glm::length(d), 5.0f, 1e-4f);
    EXPECT_NEAR(d.y, 0.0f, 1e-6f);
  }
  // First ray 15 degrees to the left (-X), last 15 degrees to the right.
  const glm::vec3 first = glm::normalize(fan.vertices[1] - params.origin);
  const glm::vec3 last = glm::normalize(fan.vertices.back() - params.origin);
  EXPECT_NEAR(first.x, -std::sin(glm::radians(15.0f)), 1e-5f);
  EXPECT_NEAR(last.x, std::sin(glm::radians(15.0f)), 1e-5f);
  ExpectFacesUp(fan.vertices, fan.triangles);
}

TEST(SectorFan, ObstacleShortensTheRaysItBlocks) {
  // A wall on the right half, 2 m ahead: rays turned right stop on it.
  int casts = 0;
  const ObstacleCaster wall = [&](glm::vec3 origin, glm::vec3 dir, float maxDistance) -> std::optional<float> {
    ++casts;
    EXPECT_EQ(origin, glm::vec3(0.0f));
    if (dir.x <= 1e-4f || dir.z <= 0.0f) return std::nullopt;
    const float t = 2.0f / dir.z;
    return t <= maxDistance ? std::optional<float>(t) : std::nullopt;
  };
  SectorFanParams params;
  params.angle = 60.0f;
  params.range = 5.0f;
  params.precision = 6;  // rays at -30, -20, ... +30
  const SectorFan fan = BuildSectorFan(params, wall);
  ASSERT_EQ(fan.rayCount, 7);
  EXPECT_EQ(casts, 7);
  for (int i = 0; i < 7; ++i) {
    const glm::vec3 end = fan.vertices[static_cast<size_t>(i) + 1];
    if (i <= 3)
      EXPECT_NEAR(glm::length(end), 5.0f, 1e-4f) << "ray " << i;  // left half and centre: open
    else
      EXPECT_NEAR(end.z, 2.0f, 1e-4f) << "ray " << i;  // right half: on the wall
  }
  ExpectFacesUp(fan.vertices, fan.triangles);
}

TEST(SectorFan, TwoLevelsSplitAtNearRangeAndCollapseTheBandBehindCloseObstacles) {
  const ObstacleCaster wall = [](glm::vec3, glm::vec3 dir, float maxDistance) -> std::optional<float> {
    if (dir.x <= 1e-4f) return std::nullopt;
    return 2.0f <= maxDistance ? std::optional<float>(2.0f) : std::nullopt;
  };
  SectorFanParams params;
  params.angle = 20.0f;
  params.range = 10.0f;
  params.nearRange = 5.0f;
  params.precision = 2;  // rays at -10, 0, +10
  params.twoLevels = true;
  const SectorFan fan = BuildSectorFan(params, wall);
  ASSERT_EQ(fan.rayCount, 3);
  ASSERT_EQ(fan.farVertices.size(), 6u);
  EXPECT_EQ(fan.farTriangles.size(), 12u);
  for (int i = 0; i < 2; ++i) {  // open rays: near fan to 5, band from 5 to 10
    EXPECT_NEAR(glm::length(fan.vertices[static_cast<size_t>(i) + 1]), 5.0f, 1e-4f);
    EXPECT_NEAR(glm::length(fan.farVertices[2 * static_cast<size_t>(i)]), 5.0f, 1e-4f);
    EXPECT_NEAR(glm::length(fan.farVertices[2 * static_cast<size_t>(i) + 1]), 10.0f, 1e-4f);
  }
  // The blocked ray: the near fan stops at 2 and its band has no width.
  EXPECT_NEAR(glm::length(fan.vertices[3]), 2.0f, 1e-4f);
  EXPECT_NEAR(glm::length(fan.farVertices[4]), 2.0f, 1e-4f);
  EXPECT_NEAR(glm::length(fan.farVertices[5]), 2.0f, 1e-4f);
  ExpectFacesUp(fan.vertices, fan.triangles);
  ExpectFacesUp(fan.farVertices, fan.farTriangles);
}
