// The navigation mesh: what is walkable after a rebuild, and the path queries on it.
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/runtime/Log.h"
#include "platform/nav/NavTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace platform;
using namespace navtest;

namespace {

bool Walkable(const NavigationWorld& world, glm::vec3 p) { return world.SamplePosition(p, 0.05f).has_value(); }

// The smallest distance (x-z plane) from the segment to the rectangle [minX, maxX] x [minZ, maxZ].
float Clearance(glm::vec3 a, glm::vec3 b, float minX, float minZ, float maxX, float maxZ) {
  float closest = 1e9f;
  for (int i = 0; i <= 400; ++i) {
    const glm::vec3 p = a + (b - a) * (static_cast<float>(i) / 400.0f);
    const float dx = std::max({minX - p.x, 0.0f, p.x - maxX});
    const float dz = std::max({minZ - p.z, 0.0f, p.z - maxZ});
    closest = std::min(closest, std::sqrt(dx * dx + dz * dz));
  }
  return closest;
}

}  // namespace

TEST(NavigationWorld, PathGoesRoundTheWall) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(WallArena()));
  const std::vector<glm::vec3> path = nav.world.FindPath({5, 0, 5}, {15, 0, 5});
  ASSERT_GE(path.size(), 3u);
  EXPECT_NEAR(path.front().x, 5.0f, 0.05f);
  EXPECT_NEAR(path.back().x, 15.0f, 0.05f);
  EXPECT_NEAR(path.back().z, 5.0f, 0.05f);
  float length = 0.0f;
  bool passesEnd = false;
  for (size_t i = 1; i < path.size(); ++i) {
    // Never through the wall, nor closer to it than the agent radius (0.5 m).
    EXPECT_GE(Clearance(path[i - 1], path[i], 9.0f, 0.0f, 11.0f, 15.0f), 0.5f - 0.01f) << "segment " << i;
    length += glm::distance(path[i - 1], path[i]);
    passesEnd = passesEnd || path[i].z > 15.0f;
  }
  EXPECT_TRUE(passesEnd);
  // Up past the wall's end (z = 15.5), across its 2 m and 1 m of radius, and back down: ~25 m.
  EXPECT_GT(length, 24.5f);
  EXPECT_LT(length, 25.5f);
}

TEST(NavigationWorld, WallsAndEdgesAreCutOutByTheAgentRadius) {
  NavEngine nav;
  NavBuildInput in = WallArena();
  in.settings.agentRadius = 0.5f;
  ASSERT_TRUE(nav.world.Rebuild(in));
  struct Case {
    glm::vec3 point;
    bool walkable;
  } cases[] = {
      {{10, 0, 5}, false},                         // inside the wall
      {{8.7f, 0, 5}, false},                       // within the radius of its face
      {{8.0f, 0, 5}, true},                        // a radius and more away
      {{5, 0, 0.2f}, false},                       // within the radius of the floor's edge
      {{5, 0, 1.0f}, true},  {{10, 0, 17}, true},  // round the end of the wall
  };
  for (const Case& c : cases) EXPECT_EQ(Walkable(nav.world, c.point), c.walkable) << c.point.x << ", " << c.point.z;
}

TEST(NavigationWorld, ObstaclesLowerThanAStepAndTurnedObstaclesAreCutOut) {
  NavEngine nav;
  NavBuildInput in = OpenArena();
  in.settings.agentClimb = 0.4f;
  in.obstacles.push_back(Wall(-6, -1, -4, 1, 0.2f));            // a kerb an agent could step on
  in.obstacles.push_back(Box({5, 1, 0}, {4, 2, 0.5f}, 45.0f));  // a wall turned by 45 degrees
  ASSERT_TRUE(nav.world.Rebuild(in));
  EXPECT_FALSE(Walkable(nav.world, {-5, 0, 0}));
  // Along the turned wall's diagonal it blocks; where the unturned wall would be it does not.
  EXPECT_FALSE(Walkable(nav.world, {5 + 1.2f, 0, -1.2f}));
  EXPECT_FALSE(Walkable(nav.world, {5 - 1.2f, 0, 1.2f}));
  EXPECT_TRUE(Walkable(nav.world, {5 + 1.8f, 0, 0}));
  EXPECT_TRUE(Walkable(nav.world, {5 - 1.8f, 0, 0}));
}

TEST(NavigationWorld, BadInputIsReportedOnceAndKeepsThePreviousMesh) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(WallArena()));
  const int polygons = nav.world.Mesh()->PolygonCount();
  struct Case {
    const char* name;
    NavBuildInput input;
    const char* message;
  };
  std::vector<Case> cases;
  cases.push_back({"negative radius", WallArena(), "agentRadius"});
  cases.back().input.settings.agentRadius = -1.0f;
  cases.push_back({"zero cell size", WallArena(), "cellSize"});
  cases.back().input.settings.cellSize = 0.0f;
  cases.push_back({"slope of 90", WallArena(), "maxSlope"});
  cases.back().input.settings.maxSlope = 90.0f;
  cases.push_back({"no floor", NavBuildInput{}, "no walkable box"});
  cases.push_back({"flat obstacle", WallArena(), "obstacle box 0"});
  cases.back().input.obstacles[0].halfExtents.y = 0.0f;
  cases.push_back({"floor narrower than an agent", NavBuildInput{}, "nothing walkable"});
  cases.back().input.walkable.push_back(Floor(0, 0, 0.8f, 10));
  cases.push_back({"huge floor", NavBuildInput{}, "too large"});
  cases.back().input.walkable.push_back(Floor(0, 0, 5000, 10));
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(nav.world.Rebuild(c.input)) << c.name;
    EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 1) << c.name;
    EXPECT_TRUE(log.Contains(c.message)) << c.name;
    ASSERT_TRUE(nav.world.HasMesh());
    EXPECT_EQ(nav.world.Mesh()->PolygonCount(), polygons) << c.name;
  }
  EXPECT_EQ(nav.world.BuildCount(), 1u);
}

TEST(NavigationWorld, RebuildIsDeterministic) {
  NavEngine a, b;
  NavBuildInput in = WallArena();
  in.obstacles.push_back(Box({4, 1, 16}, {1.5f, 2, 1.5f}, 30.0f));
  ASSERT_TRUE(a.world.Rebuild(in));
  NavMeshCache::Clear();  // b builds its own mesh from the same input
  ASSERT_TRUE(b.world.Rebuild(in));
  ASSERT_NE(a.world.Mesh(), b.world.Mesh());
  ASSERT_TRUE(a.world.Rebuild(in));
  EXPECT_EQ(a.world.Mesh()->PolygonCount(), b.world.Mesh()->PolygonCount());
  EXPECT_EQ(a.world.Mesh()->VertexCount(), b.world.Mesh()->VertexCount());
  const auto pa = a.world.FindPath({2, 0, 2}, {18, 0, 3});
  const auto pb = b.world.FindPath({2, 0, 2}, {18, 0, 3});
  ASSERT_EQ(pa.size(), pb.size());
  for (size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i], pb[i]);
}

TEST(NavigationWorld, TheSameGeometryReusesItsMeshAndAnyChangeBuildsAnew) {
  NavMeshCache::Clear();
  NavBuildInput in = WallArena();
  NavEngine first;
  const uint64_t builds = NavMeshCache::Builds();
  ASSERT_TRUE(first.world.Rebuild(in));
  EXPECT_EQ(NavMeshCache::Builds(), builds + 1);
  {
    // A later engine (the next run of a worker) loading the same layout takes the same mesh.
    NavEngine later;
    ASSERT_TRUE(later.world.Rebuild(in));
    EXPECT_EQ(later.world.Mesh(), first.world.Mesh());
    EXPECT_EQ(later.world.BuildCount(), 1u);
  }
  EXPECT_EQ(NavMeshCache::Builds(), builds + 1);
  // The mesh outlives the engine that went away, and still answers the first one's queries.
  EXPECT_GE(first.world.FindPath({5, 0, 5}, {15, 0, 5}).size(), 3u);

  struct Edit {
    const char* name;
    void (*apply)(NavBuildInput&);
  } edits[] = {
      {"wall moved a millimetre", [](NavBuildInput& i) { i.obstacles[0].world[3][0] += 0.001f; }},
      {"wall made taller", [](NavBuildInput& i) { i.obstacles[0].halfExtents.y += 0.5f; }},
      {"a second wall", [](NavBuildInput& i) { i.obstacles.push_back(Wall(2, 2, 3, 3, 2.0f)); }},
      {"a wider agent", [](NavBuildInput& i) { i.settings.agentRadius = 0.6f; }},
      {"the wall as a floor",
       [](NavBuildInput& i) {
         i.walkable.push_back(i.obstacles.back());
         i.obstacles.pop_back();
       }},
  };
  for (const Edit& e : edits) {
    NavBuildInput edited = WallArena();
    e.apply(edited);
    NavEngine nav;
    const uint64_t before = NavMeshCache::Builds();
    ASSERT_TRUE(nav.world.Rebuild(edited)) << e.name;
    EXPECT_EQ(NavMeshCache::Builds(), before + 1) << e.name;
    EXPECT_NE(nav.world.Mesh(), first.world.Mesh()) << e.name;
  }
  // Failed builds are not kept: the same bad input is reported again.
  NavBuildInput bad = WallArena();
  bad.settings.cellSize = 0.0f;
  for (int i = 0; i < 2; ++i) {
    LogCapture log;
    EXPECT_FALSE(first.world.Rebuild(bad));
    EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 1);
  }
  EXPECT_LE(NavMeshCache::Size(), NavMeshCache::kCapacity);
}

TEST(NavigationWorld, QueriesTakeOffMeshPointsToTheNearestMeshPoint) {
  NavEngine nav;
  EXPECT_TRUE(nav.world.FindPath({0, 0, 0}, {1, 0, 1}).empty());  // no mesh yet
  EXPECT_FALSE(nav.world.SamplePosition({0, 0, 0}, 1.0f).has_value());
  ASSERT_TRUE(nav.world.Rebuild(OpenArena()));

  // Beyond the arena's corner: the path ends at the corner of the walkable area (15 - radius).
  const auto path = nav.world.FindPath({0, 0, 0}, {40, 0, 40});
  ASSERT_GE(path.size(), 2u);
  EXPECT_NEAR(path.back().x, 14.5f, 0.2f);
  EXPECT_NEAR(path.back().z, 14.5f, 0.2f);

  const auto near = nav.world.SamplePosition({16, 0, 0}, 2.0f);
  ASSERT_TRUE(near.has_value());
  EXPECT_NEAR(near->x, 14.5f, 0.2f);
  EXPECT_NEAR(near->z, 0.0f, 0.05f);
  EXPECT_FALSE(nav.world.SamplePosition({16, 0, 0}, 1.0f).has_value());
}

TEST(NavigationWorld, RaycastStopsAtTheWall) {
  NavEngine nav;
  ASSERT_TRUE(nav.world.Rebuild(WallArena()));
  const NavRaycastHit hit = nav.world.Raycast({5, 0, 5}, {15, 0, 5});
  EXPECT_TRUE(hit.blocked);
  EXPECT_NEAR(hit.position.x, 8.5f, 0.2f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 0.05f);
  EXPECT_NEAR(hit.distance, 3.5f, 0.2f);
  const NavRaycastHit clear = nav.world.Raycast({5, 0, 17}, {15, 0, 17});
  EXPECT_FALSE(clear.blocked);
  EXPECT_NEAR(clear.position.x, 15.0f, 1e-3f);
  EXPECT_NEAR(clear.distance, 10.0f, 1e-3f);
}

TEST(NavigationWorld, SurfaceBuildsFromTheSourcesOfThePlacedLayout) {
  NavEngine nav;
  Engine& e = nav.engine;
  GameObject& layout = e.CreateObject("layout");
  layout.GetTransform().SetPosition({100, 0, 0});  // sources follow their objects
  GameObject& floor = e.CreateObject("floor", &layout.GetTransform());
  floor.AddComponent<NavMeshSource>(NavSourceKind::Walkable, glm::vec3(20, 0.2f, 20), glm::vec3(0, -0.1f, 0));
  GameObject& wall = e.CreateObject("wall", &layout.GetTransform());
  wall.GetTransform().SetLocalPosition({0, 1, 0});
  wall.AddComponent<NavMeshSource>(NavSourceKind::Obstacle, glm::vec3(2, 2, 2));
  GameObject& hidden = e.CreateObject("hidden wall", &layout.GetTransform());
  hidden.GetTransform().SetLocalPosition({5, 1, 5});
  hidden.AddComponent<NavMeshSource>(NavSourceKind::Obstacle, glm::vec3(2, 2, 2));
  hidden.SetActive(false);
  GameObject& broken = e.CreateObject("broken wall", &layout.GetTransform());
  broken.AddComponent<NavMeshSource>(NavSourceKind::Obstacle, glm::vec3(2, -1, 2));
  NavMeshSurface& surface = layout.AddComponent<NavMeshSurface>();

  LogCapture log;
  ASSERT_TRUE(surface.BuildNavMesh());
  EXPECT_EQ(log.Count("'broken wall'"), 1);
  EXPECT_FALSE(Walkable(nav.world, {100, 0, 0}));
  EXPECT_TRUE(Walkable(nav.world, {105, 0, 5}));
  EXPECT_TRUE(Walkable(nav.world, {103, 0, 0}));
  EXPECT_FALSE(Walkable(nav.world, {0, 0, 0}));
}

TEST(NavigationWorld, SurfaceWithoutAWorldSaysSo) {
  Engine engine;
  NavMeshSurface& surface = engine.CreateObject("arena").AddComponent<NavMeshSurface>();
  LogCapture log;
  EXPECT_FALSE(surface.BuildNavMesh());
  EXPECT_TRUE(log.Contains("no NavigationWorld"));
}
