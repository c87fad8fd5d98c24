#include "platform/render/Meshes.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace platform {
namespace {

using Cell = std::tuple<long, long, long>;
// Welds vertices by rounding each coordinate to a ten-thousandth: 0.49996 and 0.5 both become
// 5000. Points closer than one step can still round apart, as 0.00004 gives 0 and 0.00006 gives 1,
// so builders must put shared corners at practically equal positions.
Cell CellOf(const glm::vec3& p) { return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; }

// Counts, per undirected edge between welded positions, how many triangles use it. A closed surface uses
// every edge exactly twice, once in each direction.
bool IsClosed(const MeshData& mesh, std::string& why) {
  std::map<std::pair<Cell, Cell>, int> directed;
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      const Cell a = CellOf(mesh.vertices[mesh.indices[t + e]].position);
      const Cell b = CellOf(mesh.vertices[mesh.indices[t + (e + 1) % 3]].position);
      ++directed[{a, b}];
    }
  }
  for (const auto& [edge, count] : directed) {
    const auto reverse = directed.find({edge.second, edge.first});
    if (count != 1 || reverse == directed.end() || reverse->second != 1) {
      why = "edge used " + std::to_string(count) + " times, reverse " +
            std::to_string(reverse == directed.end() ? 0 : reverse->second);
      return false;
    }
  }
  return true;
}

struct ShapeCase {
  const char* name;
  std::function<MeshData()> make;
  glm::vec3 boundsMin;
  glm::vec3 boundsMax;
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, IsClosedOutwardFacingAndSizedAsDocumented) {
  const ShapeCase& shape = GetParam();
  const MeshData mesh = shape.make();
  ASSERT_GT(mesh.TriangleCount(), 0u);
  ASSERT_EQ(mesh.indices.size() % 3, 0u);

  const glm::vec3 lo = mesh.BoundsMin(), hi = mesh.BoundsMax();
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(lo[axis], shape.boundsMin[axis], 1e-4f) << "axis " << axis;
    EXPECT_NEAR(hi[axis], shape.boundsMax[axis], 1e-4f) << "axis " << axis;
  }
  std::string why;
  EXPECT_TRUE(IsClosed(mesh, why)) << why;

  // Every shape is convex around its centre, so a front face must point away from it.
  const glm::vec3 centre = (lo + hi) * 0.5f;
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    const auto& a = mesh.vertices[mesh.indices[t]];
    const auto& b = mesh.vertices[mesh.indices[t + 1]];
    const auto& c = mesh.vertices[mesh.indices[t + 2]];
    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    const glm::vec3 mid = (a.position + b.position + c.position) / 3.0f;
    ASSERT_GT(glm::dot(face, mid - centre), 0.0f) << "triangle " << t / 3 << " faces inwards";
  }
  for (const auto& v : mesh.vertices) {
    ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    ASSERT_NEAR(glm::length(v.outlineNormal), 1.0f, 1e-4f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    BuiltinShapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"Box",
                  [] {
                    return MakeBox({2.0f, 1.0f, 0.5f});
                  },
                  {-1.0f, -0.5f, -0.25f},
                  {1.0f, 0.5f, 0.25f}},
        ShapeCase{"Cylinder", [] { return MakeCylinder(0.5f, 2.0f, 12); }, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        ShapeCase{"Cone", [] { return MakeCone(0.5f, 1.0f, 8); }, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        ShapeCase{"Sphere", [] { return MakeSphere(0.5f, 16, 10); }, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        ShapeCase{"Capsule", [] { return MakeCapsule(0.5f, 2.0f, 16, 4); }, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        ShapeCase{"SquatCapsuleBecomesSphere",
                  [] { return MakeCapsule(0.5f, 0.2f, 12, 3); },
                  {-0.5f, -0.5f, -0.5f},
                  {0.5f, 0.5f, 0.5f}},
        ShapeCase{"Teardrop", [] { return MakeTeardrop(16, 12); }, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        ShapeCase{"Bell", [] { return MakeBell(16, 8); }, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(MeshesTest, TorusIsAClosedRingOfTheGivenTubeWithNormalsAwayFromItsCore) {
  const float tube = 0.1f;
  const MeshData mesh = MakeTorus(tube, 24, 8);
  std::string why;
  EXPECT_TRUE(IsClosed(mesh, why)) << why;
  EXPECT_NEAR(mesh.BoundsMax().x, 0.5f, 1e-4f);
  EXPECT_NEAR(mesh.BoundsMax().y, tube, 1e-4f);
  EXPECT_NEAR(mesh.BoundsMin().y, -tube, 1e-4f);
  for (const auto& v : mesh.vertices) {
    // The nearest point of the tube's core circle, and the normal pointing from it through the vertex.
    const glm::vec3 flat(v.position.x, 0.0f, v.position.z);
    const glm::vec3 core = glm::normalize(flat) * (0.5f - tube);
    EXPECT_NEAR(glm::length(v.position - core), tube, 1e-4f);
    EXPECT_GT(glm::dot(v.normal, v.position - core), 0.0f);
  }
}

TEST(MeshesTest, PlaneFacesUpAndIsOneQuad) {
  const MeshData plane = MakePlane(4.0f, 2.0f);
  ASSERT_EQ(plane.TriangleCount(), 2u);
  for (std::size_t t = 0; t < plane.indices.size(); t += 3) {
    const glm::vec3 a = plane.vertices[plane.indices[t]].position;
    const glm::vec3 face = glm::cross(plane.vertices[plane.indices[t + 1]].position - a,
                                      plane.vertices[plane.indices[t + 2]].position - a);
    EXPECT_GT(face.y, 0.0f);
  }
  EXPECT_FLOAT_EQ(plane.BoundsMax().x, 2.0f);
  EXPECT_FLOAT_EQ(plane.BoundsMax().z, 1.0f);
}

TEST(MeshesTest, BoxCornerSilhouetteNormalPointsDiagonally) {
  const MeshData box = MakeBox();
  for (const auto& v : box.vertices) {
    // Every box vertex is a corner: its silhouette normal is the corner's diagonal.
    EXPECT_NEAR(glm::dot(v.outlineNormal, glm::normalize(v.position)), 1.0f, 1e-4f);
    // The shading normal stays the face normal (flat faces).
    EXPECT_NEAR(std::abs(v.normal.x) + std::abs(v.normal.y) + std::abs(v.normal.z), 1.0f, 1e-6f);
  }
}

TEST(MeshesTest, FanTrianglesFaceUpWhateverTheirWindingAndBadIndicesAreDropped) {
  const std::vector<glm::vec3> vertices{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  const std::vector<std::uint32_t> triangles{0, 1, 2,  // clockwise seen from above
                                             0, 3, 2,  // counter-clockwise seen from above
                                             0, 1, 9,  // index out of range
                                             1, 2};    // incomplete
  const MeshData fan = MakeFan(vertices, triangles);
  ASSERT_EQ(fan.TriangleCount(), 2u);
  for (std::size_t t = 0; t < fan.indices.size(); t += 3) {
    const glm::vec3 a = fan.vertices[fan.indices[t]].position;
    const glm::vec3 face =
        glm::cross(fan.vertices[fan.indices[t + 1]].position - a, fan.vertices[fan.indices[t + 2]].position - a);
    EXPECT_GT(face.y, 0.0f) << "triangle " << t / 3;
  }
}

TEST(MeshesTest, RibbonHasTheGivenWidthsAndCarriesColoursAlong) {
  const std::vector<RibbonPoint> points{{{0, 0, 0}, 0.4f, {1, 0, 0, 1}},
                                        {{0, 0, 0}, 0.4f, {1, 0, 0, 1}},  // repeated point is skipped
                                        {{1, 0, 0}, 0.2f, {1, 0, 0, 0.5f}},
                                        {{2, 0, 0}, 0.0f, {1, 0, 0, 0}}};
  const MeshData ribbon = MakeRibbon(points, {0, 1, 0});
  ASSERT_EQ(ribbon.vertices.size(), 6u);
  EXPECT_EQ(ribbon.TriangleCount(), 3u);  // the zero-width tip collapses one of the four
  EXPECT_NEAR(glm::distance(ribbon.vertices[0].position, ribbon.vertices[1].position), 0.4f, 1e-5f);
  EXPECT_NEAR(glm::distance(ribbon.vertices[2].position, ribbon.vertices[3].position), 0.2f, 1e-5f);
  EXPECT_FLOAT_EQ(ribbon.vertices[3].colour.w, 0.5f);
  // Lying flat: the strip spreads across z for a path along x facing up.
  EXPECT_NEAR(std::abs(ribbon.vertices[0].position.z), 0.2f, 1e-5f);
  EXPECT_FLOAT_EQ(ribbon.vertices[0].position.y, 0.0f);
}

TEST(MeshesTest, RibbonNeedsTwoDistinctPoints) {
  const std::vector<RibbonPoint> one{{{1, 2, 3}, 0.3f, {1, 1, 1, 1}}, {{1, 2, 3}, 0.3f, {1, 1, 1, 1}}};
  EXPECT_TRUE(MakeRibbon(one).vertices.empty());
  EXPECT_TRUE(MakeRibbon({}).vertices.empty());
}

}  // namespace
}  // namespace platform
