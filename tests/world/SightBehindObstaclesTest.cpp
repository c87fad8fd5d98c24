#include "WorldFixture.h"

#include "world/LevelLayout.h"
#include "world/MapController.h"

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

namespace emberfrost::testing {
namespace {

// Where a king stands in front of an obstacle, a fire character hides behind it and another stands
// in the open between the king and the obstacle (all on the floor plane).
struct Placement {
  glm::vec2 king, behind, inFront;
};

// Inside the obstacle grown by `grow` (rotated boxes by their own axes, as the layout turns them).
bool Inside(const LayoutBox& b, glm::vec2 p, float grow) {
  const float a = glm::radians(b.rotation);
  const glm::vec2 d = p - b.position;
  const float lx = d.x * std::cos(a) - d.y * std::sin(a);
  const float lz = d.x * std::sin(a) + d.y * std::cos(a);
  return std::fabs(lx) <= b.size.x * 0.5f + grow && std::fabs(lz) <= b.size.z * 0.5f + grow;
}

// Across the obstacle's thin side first, then its long side, from either face; the first placement
// whose three points stand free on the floor, with nothing at all between the king and the point in
// front, and the hidden one within the king's view range.
std::optional<Placement> PlaceAround(const LevelLayout& layout, const LayoutBox& b, float range) {
  const float a = glm::radians(b.rotation);
  const glm::vec2 localX(std::cos(a), -std::sin(a)), localZ(std::sin(a), std::cos(a));
  struct Axis {
    glm::vec2 normal;
    float half;
  };
  std::vector<Axis> axes = {{localX, b.size.x * 0.5f}, {localZ, b.size.z * 0.5f}};
  if (axes[1].half < axes[0].half) std::swap(axes[0], axes[1]);
  const float standOff = 0.5f;  // [m] from a face, where a character can stand
  auto free = [&](glm::vec2 p) {
    if (!layout.Inside(p, 0.6f)) return false;
    for (const LayoutBox& o : layout.obstacles)
      if (&o != &b && Inside(o, p, 0.6f)) return false;
    return true;
  };
  for (const Axis& axis : axes) {
    const float kingOff = std::min(1.8f, range - 0.3f - 2.0f * axis.half - standOff);
    if (kingOff < standOff + 0.4f) continue;
    for (float side : {1.0f, -1.0f}) {
      const glm::vec2 n = axis.normal * side;
      Placement p{b.position - n * (axis.half + kingOff), b.position + n * (axis.half + standOff),
                  b.position - n * (axis.half + standOff)};
      if (!free(p.king) || !free(p.behind) || !free(p.inFront)) continue;
      if (LayoutBlocksSight(layout, p.king, p.inFront, 0.0f)) continue;  // another obstacle in the way
      return p;
    }
  }
  return std::nullopt;
}

std::string Where(int level, size_t obstacle, const Placement& p) {
  std::ostringstream s;
  s << "level " << level << ", obstacle " << obstacle << ": king at [" << p.king.x << ", " << p.king.y
    << "], fire character at [" << p.behind.x << ", " << p.behind.y << "]";
  return s.str();
}

// Every obstacle of every layout: a king of the game's template standing in front of it does not see a
// fire character standing right behind it, sees one standing in front of it, and the layout check
// judges both lines of sight the same way.
TEST(SightBehindObstacles, EveryObstacleOfEveryLayoutHidesWhatStandsBehindIt) {
  WorldFixture probe;
  const LevelCatalogue& catalogue = SharedLevelCatalogue(probe.engine);
  const float eyeHeight = catalogue.iceKing.eyeHeight;
  const int levels = 3 + static_cast<int>(catalogue.regular.size());
  size_t tested = 0;
  for (int level = 1; level <= levels; ++level) {
    const LevelLayout& layout = level <= 3 ? catalogue.tutorials[static_cast<size_t>(level - 1)]
                                           : catalogue.regular[static_cast<size_t>(level - 4)];
    WorldFixture f(level);
    auto& map = f.engine.CreateObject("GameController").AddComponent<MapController>();
    map.SetCatalogue(SharedLevelCatalogue(f.engine));
    map.Initialize(f.data);
    map.CreateLevel(f.Rules(level));
    f.Frame();
    platform::GameObject& king = f.engine.Instantiate(map.iceCharPrefab, nullptr, "ProbeKing");
    Frostgaze* sensor = king.GetComponent<Frostgaze>();
    ASSERT_NE(sensor, nullptr);
    const float templateRange = sensor->vision_range;
    FireChar& fire = f.AddFireChar({}, "ProbeFire");
    // Where a character stands in play: on the navigation mesh, a little off the floor.
    auto onMesh = [&](glm::vec2 p) {
      const std::optional<glm::vec3> q = f.nav->SamplePosition(LevelLayout::World(p), 0.5f);
      return q ? *q : LevelLayout::World(p);
    };
    for (size_t i = 0; i < layout.obstacles.size(); ++i) {
      // What is tested is the cover, not the reach: a block thicker than the king's view range gets a
      // probe that sees far enough to look past it.
      const LayoutBox& box = layout.obstacles[i];
      sensor->vision_range = std::max(templateRange, std::min(box.size.x, box.size.z) + 3.0f);
      const std::optional<Placement> p = PlaceAround(layout, box, sensor->vision_range);
      ASSERT_TRUE(p.has_value()) << "level " << level << ": no free floor around obstacle " << i;
      const std::string where = Where(level, i, *p);
      const glm::vec3 kingAt = onMesh(p->king);
      king.GetTransform().SetPosition(kingAt);
      king.GetTransform().LookAt({layout.obstacles[i].position.x, kingAt.y, layout.obstacles[i].position.y});
      fire.GetTransform().SetPosition(onMesh(p->behind));
      EXPECT_FALSE(sensor->IsSeen(fire.Object())) << where << " (seen over the obstacle)";
      EXPECT_TRUE(LayoutBlocksSight(layout, p->king, p->behind, eyeHeight)) << where;
      fire.GetTransform().SetPosition(onMesh(p->inFront));
      EXPECT_TRUE(sensor->IsSeen(fire.Object())) << where << " (not seen in the open)";
      EXPECT_FALSE(LayoutBlocksSight(layout, p->king, p->inFront, eyeHeight)) << where;
      ++tested;
    }
  }
  EXPECT_GT(tested, 0u);
}

}  // namespace
}  // namespace emberfrost::testing
