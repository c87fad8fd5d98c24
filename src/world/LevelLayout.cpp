#include "world/LevelLayout.h"

#include "core/Tags.h"
#include "match/IContentHooks.h"
#include "core/LevelRules.h"
#include "platform/content/Content.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Transform.h"
#include "world/Candle.h"
#include "core/Looks.h"
#include "world/Pickups.h"
#include "world/WorldLooks.h"
#include "platform/anim/Animator.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <utility>

namespace emberfrost {

namespace {

constexpr int kGroundLayer = 8;
constexpr int kObstacleLayer = 9;
constexpr int kPickupLayer = 11;
constexpr float kWallThickness = 0.6f;  // [m]
constexpr float kCandleTriggerRadius = 1.1f;  // [m] where a fire character stands to light a candle

std::string Describe(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string Describe(glm::vec2 p) {
  std::ostringstream s;
  s << "[" << p.x << ", " << p.y << "]";
  return s.str();
}

LayoutPoint ReadPoint(const platform::JsonCursor& c) { return {c.As<glm::vec2>(), c.Path()}; }

std::vector<LayoutPoint> ReadPoints(const platform::JsonCursor& json, std::string_view key, bool required) {
  std::vector<LayoutPoint> out;
  std::optional<platform::JsonCursor> list = json.Find(key);
  if (!list) {
    if (required) json[key];  // fails with "missing field"
    return out;
  }
  for (const platform::JsonCursor& e : list->Elements()) out.push_back(ReadPoint(e));
  return out;
}

LayoutBox ReadBox(const platform::JsonCursor& c, bool flat) {
  c.ExpectOnly({"position", "size", "rotation", "look"});
  LayoutBox b;
  b.path = c.Path();
  b.position = c.Get<glm::vec2>("position");
  if (flat) {
    const glm::vec2 s = c.Get<glm::vec2>("size");
    if (s.x <= 0.0f || s.y <= 0.0f) c["size"].Fail("expected both sizes > 0");
    b.size = {s.x, 0.05f, s.y};
  } else {
    b.size = c.Get<glm::vec3>("size");
    if (b.size.x <= 0.0f || b.size.y <= 0.0f || b.size.z <= 0.0f) c["size"].Fail("expected every size > 0");
  }
  b.rotation = c.GetOr<float>("rotation", 0.0f);
  b.look = c.GetOr<std::string>("look", flat ? "ice" : "rock",
                                platform::OneOf({"rock", "wall", "crate", "hedge", "ice", "pillar"}));
  return b;
}

// A box with its turn worked out once, for the many points tested against it (the reachability grid
// tests every obstacle at every cell of the floor).
struct TurnedBox {
  explicit TurnedBox(const LayoutBox& b) : box(&b), cosA(std::cos(glm::radians(b.rotation))), sinA(std::sin(glm::radians(b.rotation))) {}
  const LayoutBox* box;
  float cosA, sinA;
};

// Inside the box grown by `grow` on every side (rotated boxes by their own axes).
bool InBox(const TurnedBox& t, glm::vec2 p, float grow) {
  const LayoutBox& b = *t.box;
  const glm::vec2 d = p - b.position;
  // Local coordinates: rotation about y by the box's angle turns +x towards -z.
  const float lx = d.x * t.cosA - d.y * t.sinA;
  const float lz = d.x * t.sinA + d.y * t.cosA;
  return std::fabs(lx) <= b.size.x * 0.5f + grow && std::fabs(lz) <= b.size.z * 0.5f + grow;
}

// Whether the segment from a to b crosses the box (sampled finely; boxes are at least decimetres).
bool SegmentHitsBox(const LayoutBox& box, glm::vec2 a, glm::vec2 b) {
  const TurnedBox turned(box);
  const float len = glm::length(b - a);
  const int steps = std::max(1, static_cast<int>(len / 0.05f));
  for (int i = 0; i <= steps; ++i) {
    const glm::vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
    if (InBox(turned, p, 0.0f)) return true;
  }
  return false;
}

}  // namespace

bool LayoutBlocksSight(const LevelLayout& layout, glm::vec2 from, glm::vec2 to, float eyeHeight) {
  // The king's sight ray runs level at his eye: an obstacle blocks it when it rises above the eye.
  for (const LayoutBox& b : layout.obstacles)
    if (b.size.y > eyeHeight && SegmentHitsBox(b, from, to)) return true;
  return false;
}

bool LevelLayout::Inside(glm::vec2 p, float margin) const {
  return std::fabs(p.x) < width * 0.5f - margin && std::fabs(p.y) < depth * 0.5f - margin;
}

// --- Reading ---------------------------------------------------------------------------------------

LevelLayout ReadLevelLayout(const platform::JsonCursor& json) {
  json.ExpectOnly({"name", "bonus", "arena", "candles", "fireSpawners", "iceSpawners", "player", "coins", "iceFields",
                   "trails", "obstacles", "decoration", "tutorialKing", "candleFocus"});
  for (const LayoutLimit& limit : kLayoutLimits)
    if (const std::optional<platform::JsonCursor> list = json.Find(limit.key); list && list->Size() > limit.most)
      list->Fail("a level may have at most " + std::to_string(limit.most) + " " + limit.what + ", found " +
                 std::to_string(list->Size()));
  LevelLayout l;
  l.file = json.File();
  l.name = json.Get<std::string>("name", platform::NotEmpty);
  l.bonus = json.GetOr<bool>("bonus", false);
  l.candleFocus = json.GetOr<int>("candleFocus", l.candleFocus, platform::InRange(0, 100));
  const platform::JsonCursor arena = json["arena"];
  arena.ExpectOnly({"width", "depth", "wallHeight"});
  l.width = arena.Get<float>("width", platform::InRange(6.0, 60.0));
  l.depth = arena.Get<float>("depth", platform::InRange(6.0, 60.0));
  l.wallHeight = arena.GetOr<float>("wallHeight", l.wallHeight, platform::InRange(0.3, 5.0));
  l.candles = ReadPoints(json, "candles", false);
  l.fireSpawners = ReadPoints(json, "fireSpawners", false);
  l.iceSpawners = ReadPoints(json, "iceSpawners", false);
  l.player = ReadPoint(json["player"]);
  l.coins = ReadPoints(json, "coins", false);
  l.trails = ReadPoints(json, "trails", false);
  if (auto f = json.Find("iceFields"))
    for (const platform::JsonCursor& e : f->Elements()) l.iceFields.push_back(ReadBox(e, true));
  if (auto f = json.Find("obstacles"))
    for (const platform::JsonCursor& e : f->Elements()) l.obstacles.push_back(ReadBox(e, false));
  if (auto f = json.Find("decoration")) {
    for (const platform::JsonCursor& e : f->Elements()) {
      e.ExpectOnly({"kind", "position", "scale"});
      l.decoration.push_back({e.Get<std::string>("kind", platform::OneOf({"grass", "flower", "pebble", "mushroom"})),
                              e.Get<glm::vec2>("position"), e.GetOr<float>("scale", 1.0f, platform::Positive)});
    }
  }
  if (auto k = json.Find("tutorialKing")) {
    k->ExpectOnly({"position", "waypoints", "speed"});
    LevelLayout::TutorialKing king;
    king.position = ReadPoint((*k)["position"]);
    const platform::JsonCursor wps = (*k)["waypoints"];
    if (wps.Size() == 0) wps.Fail("expected at least one waypoint");
    for (const platform::JsonCursor& w : wps.Elements()) {
      const glm::vec2 p = w.As<glm::vec2>();
      if (!l.Inside(p, 0.5f)) w.Fail("the waypoint " + Describe(p) + " lies outside the arena");
      king.waypoints.push_back(LevelLayout::World(p));
    }
    king.speed = k->GetOr<float>("speed", king.speed, platform::Positive);
    l.tutorialKing = king;
  }
  return l;
}

// --- Checking --------------------------------------------------------------------------------------

void CheckLayout(const platform::JsonCursor& json, const LevelLayout& l, const LayoutCheckRules& rules) {
  auto fail = [&](const std::string& path, const std::string& reason) {
    throw platform::ContentError(json.File(), path, reason);
  };
  const float r = rules.agentRadius;
  std::vector<const LayoutPoint*> markers;
  for (const auto* list : {&l.candles, &l.fireSpawners, &l.iceSpawners, &l.coins, &l.trails})
    for (const LayoutPoint& p : *list) markers.push_back(&p);
  markers.push_back(&l.player);
  if (l.tutorialKing) markers.push_back(&l.tutorialKing->position);
  for (const LayoutPoint* m : markers)
    if (!l.Inside(m->position, r)) fail(m->path, "the marker " + Describe(m->position) + " lies outside the arena");
  for (const LayoutBox& b : l.iceFields)
    if (!l.Inside(b.position)) fail(b.path, "the ice field " + Describe(b.position) + " lies outside the arena");
  if (rules.iceSideChoosable && l.iceSpawners.empty())
    fail("/iceSpawners", "the ice side can be chosen on this level, so it needs at least one ice spawner");

  // Candles: the level's goal. Without one a tutorial never ends and the fire side cannot win; the
  // counter has a step for each; two whose volumes overlap are lit by one character at once; one on
  // the player's start would be lit (or half lit) before the level starts.
  if (l.candles.empty()) fail("/candles", "a level needs at least one candle");
  if (l.candles.size() > static_cast<size_t>(kMaxCandlesPerLevel))
    fail("/candles", "a level may have at most " + std::to_string(kMaxCandlesPerLevel) + " candles (the candle counter's steps), found " +
                         std::to_string(l.candles.size()));
  // A fire character touches a candle when its contact capsule meets the candle's volume.
  const float candleReach = kCandleTriggerRadius + rules.fireTriggerRadius;
  for (size_t i = 0; i < l.candles.size(); ++i) {
    const LayoutPoint& c = l.candles[i];
    for (size_t k = 0; k < i; ++k)
      if (glm::distance(c.position, l.candles[k].position) < 2.0f * kCandleTriggerRadius)
        fail(c.path, "the candle at " + Describe(c.position) + " overlaps the candle at " +
                         Describe(l.candles[k].position) + " (" + l.candles[k].path + "); candles need " +
                         Describe(2.0f * kCandleTriggerRadius) + " m between them");
    if (glm::distance(c.position, l.player.position) < candleReach)
      fail(c.path, "the candle at " + Describe(c.position) + " stands on the player marker at " +
                       Describe(l.player.position));
  }
  // A computer fire character starting inside a candle's volume lights it before anyone moves, and
  // keeps lighting it while it stands there: the level is partly won with no one playing.
  for (const LayoutPoint& f : l.fireSpawners)
    for (const LayoutPoint& c : l.candles)
      if (glm::distance(f.position, c.position) < candleReach)
        fail(f.path, "layout \"" + l.name + "\": the fire spawner at " + Describe(f.position) +
                         " stands within reach of the candle at " + Describe(c.position) + " (" + c.path +
                         "); fire spawners need " + Describe(candleReach) + " m between them and every candle");

  // Reachability on a grid of the walkable floor: the arena inside its walls, minus the obstacles,
  // both kept one agent radius away (as the navigation mesh keeps them).
  const float cell = 0.2f;
  const int nx = static_cast<int>(l.width / cell), nz = static_cast<int>(l.depth / cell);
  auto cellCentre = [&](int ix, int iz) {
    return glm::vec2(-l.width * 0.5f + (static_cast<float>(ix) + 0.5f) * cell,
                     -l.depth * 0.5f + (static_cast<float>(iz) + 0.5f) * cell);
  };
  std::vector<TurnedBox> obstacles;
  for (const LayoutBox& b : l.obstacles) obstacles.emplace_back(b);
  auto walkable = [&](glm::vec2 p) {
    if (!l.Inside(p, r)) return false;
    for (const TurnedBox& b : obstacles)
      if (InBox(b, p, r)) return false;
    return true;
  };
  auto cellOf = [&](glm::vec2 p) {
    const int ix = std::clamp(static_cast<int>((p.x + l.width * 0.5f) / cell), 0, nx - 1);
    const int iz = std::clamp(static_cast<int>((p.y + l.depth * 0.5f) / cell), 0, nz - 1);
    return iz * nx + ix;
  };
  // One state per cell: closed, open (walkable at its centre) or reached, on a grid with a closed border
  // one cell wide, so that the flood needs no bounds tests. Open is worked out obstacle by obstacle: each
  // one is tested only on the cells under its grown, turned footprint's bounding rectangle (widened by a
  // centimetre against rounding; a cell outside it is not in the box), which keeps large arenas cheap.
  enum : char { kClosed = 0, kOpen = 1, kReached = 2 };
  const int stride = nx + 2;
  auto gridCell = [&](int ix, int iz) { return static_cast<size_t>((iz + 1) * stride + ix + 1); };
  std::vector<char> state(static_cast<size_t>(stride * (nz + 2)), kClosed);
  // Inside the walls is a test of each coordinate on its own: a row and a column say it for every cell.
  std::vector<char> insideX(static_cast<size_t>(nx)), insideZ(static_cast<size_t>(nz));
  for (int ix = 0; ix < nx; ++ix) insideX[static_cast<size_t>(ix)] = l.Inside({cellCentre(ix, 0).x, 0.0f}, r);
  for (int iz = 0; iz < nz; ++iz) insideZ[static_cast<size_t>(iz)] = l.Inside({0.0f, cellCentre(0, iz).y}, r);
  for (int iz = 0; iz < nz; ++iz)
    if (insideZ[static_cast<size_t>(iz)])
      for (int ix = 0; ix < nx; ++ix) state[gridCell(ix, iz)] = insideX[static_cast<size_t>(ix)] ? kOpen : kClosed;
  for (const TurnedBox& b : obstacles) {
    const float hx = b.box->size.x * 0.5f + r, hz = b.box->size.z * 0.5f + r;
    const float ex = std::fabs(b.cosA) * hx + std::fabs(b.sinA) * hz + 0.01f;
    const float ez = std::fabs(b.sinA) * hx + std::fabs(b.cosA) * hz + 0.01f;
    auto firstCell = [&](float at, float half) { return std::max(0, static_cast<int>(std::floor((at + half) / cell - 0.5f))); };
    auto lastCell = [&](float at, float half, int n) {
      return std::min(n - 1, static_cast<int>(std::ceil((at + half) / cell - 0.5f)));
    };
    const int ix0 = firstCell(b.box->position.x - ex, l.width * 0.5f), ix1 = lastCell(b.box->position.x + ex, l.width * 0.5f, nx);
    const int iz0 = firstCell(b.box->position.y - ez, l.depth * 0.5f), iz1 = lastCell(b.box->position.y + ez, l.depth * 0.5f, nz);
    for (int iz = iz0; iz <= iz1; ++iz)
      for (int ix = ix0; ix <= ix1; ++ix) {
        char& cellState = state[gridCell(ix, iz)];
        if (cellState == kOpen && InBox(b, cellCentre(ix, iz), r)) cellState = kClosed;
      }
  }
  auto stateAt = [&](glm::vec2 p) -> char& {
    const int c = cellOf(p);
    return state[gridCell(c % nx, c / nx)];
  };
  auto standsFree = [&](const LayoutPoint& p, const char* what) {
    if (!walkable(p.position))
      fail(p.path, std::string("the ") + what + " at " + Describe(p.position) + " stands inside an obstacle or a wall");
  };
  standsFree(l.player, "player marker");
  // A flood from the player's cell over the open cells, four neighbours each.
  // Each cell is queued at most once; left uninitialised (a large arena has a few hundred thousand).
  const std::unique_ptr<uint32_t[]> queue(new uint32_t[state.size()]);
  size_t tail = 0;
  queue[tail++] = static_cast<uint32_t>(&stateAt(l.player.position) - state.data());
  state[queue[0]] = kReached;
  const uint32_t up = static_cast<uint32_t>(stride);
  for (size_t head = 0; head < tail; ++head) {
    const uint32_t c = queue[head];
    auto visit = [&](uint32_t k) {
      if (state[k] != kOpen) return;
      state[k] = kReached;
      queue[tail++] = k;
    };
    visit(c + 1);
    visit(c - 1);
    visit(c + up);
    visit(c - up);
  }
  auto reachable = [&](const LayoutPoint& p, const char* what) {
    standsFree(p, what);
    if (stateAt(p.position) != kReached)
      fail(p.path, std::string("the ") + what + " at " + Describe(p.position) +
                       " cannot be reached on the navigation mesh from the player marker");
  };
  for (const LayoutPoint& p : l.candles) reachable(p, "candle");
  for (const LayoutPoint& p : l.fireSpawners) reachable(p, "fire spawner");
  for (const LayoutPoint& p : l.iceSpawners) reachable(p, "ice spawner");
  if (l.tutorialKing) reachable(l.tutorialKing->position, "tutorial king");

  // No start inside a pen: the player's character, held towards the arena's centre, must come out on
  // open ground within kPenSeconds, or a new player pushes it into a wall and the level is decided
  // before they find the way out.
  auto openGround = [&](glm::vec2 p) {
    if (!walkable(p)) return false;
    for (int ring = 1; ring <= 3; ++ring)
      for (int i = 0; i < 12; ++i) {
        const float a = glm::radians(30.0f * static_cast<float>(i));
        if (!walkable(p + glm::vec2(std::cos(a), std::sin(a)) * (kOpenGroundRadius * static_cast<float>(ring) / 3.0f)))
          return false;
      }
    return true;
  };
  auto leavesPen = [&](const LayoutPoint& start, float speed, const char* what) {
    const glm::vec2 from = start.position;
    const float toCentre = glm::length(from);
    const float reach = std::min(speed * kPenSeconds, toCentre);
    const glm::vec2 heading = toCentre > 1e-4f ? -from / toCentre : glm::vec2(0.0f);
    const std::string where = std::string("the ") + what + " at " + Describe(from) + " starts penned in: ";
    for (float d = 0.0f;; d = std::min(d + 0.1f, reach)) {
      const glm::vec2 p = from + heading * d;
      if (!walkable(p))
        fail(start.path, where + "walking towards the arena's centre it meets an obstacle at " + Describe(p) +
                             " before open ground (" + Describe(kOpenGroundRadius) + " m clear all round)");
      if (openGround(p)) return;
      if (d >= reach) break;
    }
    fail(start.path, where + "walking towards the arena's centre it finds no open ground (" +
                         Describe(kOpenGroundRadius) + " m clear all round) within " + Describe(kPenSeconds) +
                         " s at " + Describe(speed) + " m/s");
  };
  leavesPen(l.player, rules.firePlayerSpeed, "player marker");
  // A bonus level is played on the fire side only.
  if (rules.iceSideChoosable && !l.bonus && !l.iceSpawners.empty())
    leavesPen(l.iceSpawners.front(), rules.icePlayerSpeed, "ice spawner of the player's king");

  // An obstacle whose top is level with the king's eye would block sight or not by a hair (the king
  // stands a little above or below the floor on the navigation mesh): refuse it, so that what this
  // check decides is what the king sees in play.
  for (const LayoutBox& b : l.obstacles)
    if (std::fabs(b.size.y - rules.eyeHeight) < kEyeLevelMargin)
      fail(b.path + "/size", "the obstacle's top at " + Describe(b.size.y) + " m is level with the king's eye at " +
                                 Describe(rules.eyeHeight) + " m: make it at least " + Describe(kEyeLevelMargin) +
                                 " m taller or lower, so that it plainly blocks sight or plainly does not");

  // No fire character may start where a king sees or touches it (kings start facing +z).
  std::vector<const LayoutPoint*> kings;
  for (const LayoutPoint& p : l.iceSpawners) kings.push_back(&p);
  if (l.tutorialKing) kings.push_back(&l.tutorialKing->position);
  std::vector<std::pair<const LayoutPoint*, const char*>> fires;
  for (const LayoutPoint& p : l.fireSpawners) fires.push_back({&p, "fire spawner"});
  fires.push_back({&l.player, "player marker"});
  const auto& s = rules.sensor;
  for (const LayoutPoint* k : kings) {
    const glm::vec3 kingPos = LevelLayout::World(k->position);
    const glm::vec3 eye = kingPos + glm::vec3(0.0f, rules.eyeHeight, 0.0f);
    for (const auto& [f, what] : fires) {
      const glm::vec3 target = LevelLayout::World(f->position);
      const glm::vec3 d = target - eye;
      const glm::vec3 flat(d.x, 0.0f, d.z);
      const bool touched = glm::length(target - kingPos) < s.touchRange || glm::length(d) < s.touchRange;
      const bool inSector = platform::AngleDegrees(glm::vec3(0.0f, 0.0f, 1.0f), flat) < s.angle * 0.5f &&
                            glm::length(flat) < s.range && d.y < s.heightAbove && d.y > -s.heightBelow;
      const bool blocked = inSector && !touched && LayoutBlocksSight(l, k->position, f->position, rules.eyeHeight);
      if (touched || (inSector && !blocked))
        fail(f->path, std::string("the ") + what + " at " + Describe(f->position) +
                          " starts in sight or touch of the king at " + Describe(k->position) +
                          " (kings face +z at the start)");
    }
  }
}

// --- Building --------------------------------------------------------------------------------------

namespace {

PartSpec Part(const char* name, platform::Shape shape, glm::vec3 size, glm::vec3 offset, glm::vec4 colour) {
  PartSpec p;
  p.name = name;
  p.shape = shape;
  p.size = size;
  p.offset = offset;
  p.colour = colour;
  return p;
}

glm::vec4 LookColour(const std::string& look) {
  if (look == "wall") return {0.62f, 0.56f, 0.52f, 1.0f};
  if (look == "crate") return {0.66f, 0.46f, 0.28f, 1.0f};
  if (look == "hedge") return {0.25f, 0.48f, 0.27f, 1.0f};
  if (look == "pillar") return {0.78f, 0.76f, 0.72f, 1.0f};
  return {0.5f, 0.52f, 0.56f, 1.0f};  // rock
}

// The layout's walls, blocks and scenery never move: the renderer may draw them from one buffer.
void MarkStatic(platform::GameObject& o) {
  for (platform::Renderable* r : o.GetComponentsInChildren<platform::Renderable>(true)) r->isStatic = true;
}

void AddSolidBox(platform::Engine& e, platform::GameObject& parent, const std::string& name, glm::vec3 centre,
                 glm::vec3 size, float rotation, const std::string& look) {
  platform::GameObject& o = e.CreateObject(name, &parent.GetTransform());
  o.SetLayer(kObstacleLayer);
  o.GetTransform().SetPosition(centre);
  o.GetTransform().SetEulerAngles({0.0f, rotation, 0.0f});
  o.AddComponent<platform::BoxCollider>(size, false);
  o.AddComponent<platform::NavMeshSource>(platform::NavSourceKind::Obstacle, size);
  const glm::vec4 c = LookColour(look);
  if (look == "rock") {
    PartSpec p = Part("Rock", platform::Shape::Sphere, size * glm::vec3(1.1f, 1.2f, 1.1f), {0, 0, 0}, c);
    p.shadow = std::max(size.x, size.z) * 0.6f;
    AddPart(o, p);
  } else if (look == "pillar") {
    PartSpec p = Part("Pillar", platform::Shape::Cylinder, size, {0, 0, 0}, c);
    p.shadow = std::max(size.x, size.z) * 0.6f;
    AddPart(o, p);
    AddPart(o, Part("Cap", platform::Shape::Box, {size.x * 1.2f, 0.15f, size.z * 1.2f}, {0, size.y * 0.5f, 0},
                    {0.85f, 0.83f, 0.8f, 1.0f}));
  } else {
    PartSpec p = Part("Block", platform::Shape::Box, size, {0, 0, 0}, c);
    platform::Renderable& block = AddPart(o, p);
    // A long soft shade at the block's foot stands in for the light the ground there does not get.
    block.castsShadow = true;
    block.shadowExtent = {size.x * 0.5f + 0.55f, size.z * 0.5f + 0.55f};
    const float top = size.y * 0.5f;
    if (look == "wall" || look == "ice") {
      // A coping that overhangs with a narrower bevelled crown on it, and a darker plinth at the foot.
      const glm::vec4 cap = look == "wall" ? glm::vec4(0.8f, 0.75f, 0.7f, 1.0f) : glm::vec4(0.85f, 0.95f, 1.0f, 1.0f);
      AddPart(o, Part("Top", platform::Shape::Box, {size.x + 0.14f, 0.12f, size.z + 0.14f}, {0, top, 0}, cap));
      AddPart(o, Part("Crown", platform::Shape::Box, {size.x - 0.04f, 0.08f, size.z - 0.04f}, {0, top + 0.09f, 0},
                      cap * glm::vec4(1.06f, 1.06f, 1.06f, 1.0f)));
      AddPart(o, Part("Plinth", platform::Shape::Box, {size.x + 0.08f, 0.16f, size.z + 0.08f}, {0, 0.08f - top, 0},
                      c * glm::vec4(0.78f, 0.78f, 0.8f, 1.0f)));
    } else if (look == "hedge") {
      // A rounded, lighter clipped top.
      AddPart(o, Part("Top", platform::Shape::Capsule, {size.x + 0.1f, 0.36f, size.z + 0.1f}, {0, top, 0},
                      {0.33f, 0.6f, 0.33f, 1.0f}));
    } else if (look == "crate") {
      AddPart(o, Part("Band", platform::Shape::Box, size * glm::vec3(1.02f, 0.2f, 1.02f), {0, 0, 0},
                      {0.45f, 0.3f, 0.18f, 1.0f}));
      AddPart(o, Part("Lid", platform::Shape::Box, {size.x + 0.06f, 0.08f, size.z + 0.06f}, {0, top, 0},
                      {0.74f, 0.53f, 0.33f, 1.0f}));
    }
  }
  MarkStatic(o);
}

platform::GameObject& Marker(platform::Engine& e, platform::GameObject& parent, std::string name, const char* tag,
                             glm::vec2 at) {
  platform::GameObject& o = e.CreateObject(std::move(name), &parent.GetTransform());
  o.SetTag(tag);
  o.GetTransform().SetPosition(LevelLayout::World(at));
  return o;
}

// A marker on the pickup layer, where the characters' triggers find it.
platform::GameObject& PickupMarker(platform::Engine& e, platform::GameObject& parent, std::string name,
                                   const char* tag, glm::vec2 at) {
  platform::GameObject& o = Marker(e, parent, std::move(name), tag, at);
  o.SetLayer(kPickupLayer);
  return o;
}

void BuildCandle(platform::Engine& e, platform::GameObject& parent, glm::vec2 at, size_t index) {
  platform::GameObject& o = PickupMarker(e, parent, "Candle" + std::to_string(index), tags::kCandle, at);
  auto& trigger = o.AddComponent<platform::SphereCollider>(kCandleTriggerRadius, true);
  trigger.SetCenter({0.0f, 0.6f, 0.0f});
  auto& animator = o.AddComponent<platform::Animator>();
  auto& candle = o.AddComponent<Candle>();
  candle.animator = &animator;
  auto& look = o.AddComponent<CandleLook>();
  look.candle = &candle;
  // Read from across the arena: a brass holder, a tall red candle with a melted rim, a dark wick.
  PartSpec base = Part("Dish", platform::Shape::Cylinder, {0.95f, 0.1f, 0.95f}, {0, 0.05f, 0}, {0.72f, 0.52f, 0.26f, 1});
  base.shadow = 0.65f;
  AddPart(o, base);
  AddPart(o, Part("DishRim", platform::Shape::Torus, {0.98f, 0.9f, 0.98f}, {0, 0.11f, 0}, {0.86f, 0.66f, 0.32f, 1}));
  look.wax = &AddPart(o, Part("Wax", platform::Shape::Cylinder, {0.5f, 0.92f, 0.5f}, {0, 0.56f, 0},
                              {0.78f, 0.3f, 0.28f, 1}));
  AddPart(o, Part("Drip", platform::Shape::Torus, {0.52f, 0.9f, 0.52f}, {0, 1.0f, 0}, {0.9f, 0.4f, 0.36f, 1}));
  AddPart(o, Part("Wick", platform::Shape::Cylinder, {0.05f, 0.14f, 0.05f}, {0, 1.07f, 0}, {0.12f, 0.1f, 0.08f, 1}));
  PartSpec flame = Part("Flame", platform::Shape::Teardrop, {0.3f, 0.6f, 0.3f}, {0, 1.4f, 0}, {1.0f, 0.78f, 0.3f, 1});
  flame.unlit = true;
  flame.glowColour = {1.0f, 0.6f, 0.2f, 0.8f};
  look.flame = &AddPart(o, flame);
  look.flame->Object().SetActive(false);
  ApplyContentHooks(o, "candle");  // the lighting crackle and sparks, from its animator's states
}

void BuildCoin(platform::Engine& e, platform::GameObject& parent, glm::vec2 at, size_t index) {
  platform::GameObject& o = PickupMarker(e, parent, "Coin" + std::to_string(index), tags::kCoin, at);
  o.AddComponent<platform::SphereCollider>(0.55f, true).SetCenter({0.0f, 0.6f, 0.0f});
  auto& fb = o.AddComponent<platform::FeedbackPlayer>();
  platform::GameObject& visual = e.CreateObject("Visual", &o.GetTransform());
  visual.AddComponent<PickupSpinner>();
  PartSpec disc = Part("Disc", platform::Shape::Cylinder, {0.5f, 0.08f, 0.5f}, {0, 0, 0}, {1.0f, 0.8f, 0.2f, 1});
  disc.rotation = {90, 0, 0};
  disc.emissive = {0.35f, 0.25f, 0.02f};
  disc.glow = 0.35f;
  disc.glowColour = {1.0f, 0.85f, 0.3f, 0.5f};
  AddPart(visual, disc);
  auto& coin = o.AddComponent<Coin>();
  coin.child = &visual;
  coin.coinFeedbacks = &fb;
  PartSpec shadow = Part("Shadow", platform::Shape::Plane, {0.01f, 0.01f, 0.01f}, {0, 0.01f, 0}, {0, 0, 0, 0});
  shadow.shadow = 0.3f;
  coin.shadow = &AddPart(o, shadow).Object();
  ApplyContentHooks(o, "coin");  // the pickup sound, on trigger enter
}

void BuildTrail(platform::Engine& e, platform::GameObject& parent, glm::vec2 at, size_t index) {
  platform::GameObject& o = PickupMarker(e, parent, "TrailPickup" + std::to_string(index), tags::kTrailObject, at);
  o.AddComponent<platform::SphereCollider>(0.7f, true).SetCenter({0.0f, 0.6f, 0.0f});
  auto& fb = o.AddComponent<platform::FeedbackPlayer>();
  platform::FeedbackEffect sound;
  sound.kind = platform::FeedbackEffect::Kind::Sound;
  sound.name = "trailpickup";
  sound.soundMode = platform::FeedbackEffect::SoundMode::AtTarget;
  fb.effects.push_back(sound);
  platform::GameObject& model = e.CreateObject("Model", &o.GetTransform());
  model.AddComponent<PickupSpinner>().baseHeight = 0.7f;
  PartSpec star = Part("Gem", platform::Shape::Sphere, {0.45f, 0.45f, 0.45f}, {0, 0, 0}, {0.8f, 0.4f, 1.0f, 1});
  star.emissive = {0.4f, 0.15f, 0.6f};
  star.glow = 0.6f;
  star.glowColour = {0.8f, 0.5f, 1.0f, 0.6f};
  AddPart(model, star);
  AddPart(model, Part("Ring", platform::Shape::Cylinder, {0.75f, 0.05f, 0.75f}, {0, 0, 0}, {1.0f, 0.85f, 0.4f, 1}));
  platform::GameObject& text = e.CreateObject("Text", &o.GetTransform());
  text.GetTransform().SetLocalPosition({0.0f, 2.0f, 0.0f});
  auto& textAnimator = text.AddComponent<platform::Animator>();
  text.SetActive(false);
  auto& pickup = o.AddComponent<PickableTrailObject>();
  pickup.collectFeedback = &fb;
  pickup.modelParent = &model;
  pickup.textAnimator = &textAnimator;
  pickup.text = &text;
}

void BuildIceField(platform::Engine& e, platform::GameObject& parent, const LayoutBox& b, size_t index) {
  platform::GameObject& o = PickupMarker(e, parent, "IceField" + std::to_string(index), tags::kIceField, b.position);
  o.GetTransform().SetEulerAngles({0.0f, b.rotation, 0.0f});
  o.AddComponent<platform::BoxCollider>(glm::vec3(b.size.x, 1.0f, b.size.z), true).SetCenter({0.0f, 0.5f, 0.0f});
  PartSpec sheet = Part("Sheet", platform::Shape::Box, {b.size.x, 0.04f, b.size.z}, {0, 0.02f, 0},
                        {0.7f, 0.9f, 1.0f, 0.75f});
  sheet.emissive = {0.05f, 0.12f, 0.18f};
  AddPart(o, sheet);
  PartSpec rim = Part("Shine", platform::Shape::Box, {b.size.x * 0.6f, 0.045f, b.size.z * 0.15f},
                      {b.size.x * 0.1f, 0.03f, b.size.z * 0.2f}, {1, 1, 1, 0.5f});
  rim.unlit = true;
  AddPart(o, rim);
}

void BuildDecoration(platform::Engine& e, platform::GameObject& parent, const LevelLayout::Decoration& d, size_t i) {
  platform::GameObject& o = e.CreateObject("Deco" + std::to_string(i), &parent.GetTransform());
  o.GetTransform().SetPosition(LevelLayout::World(d.position));
  o.GetTransform().SetEulerAngles({0.0f, static_cast<float>((i * 47) % 360), 0.0f});
  o.GetTransform().SetLocalScale(glm::vec3(d.scale));
  if (d.kind == "grass") {
    const glm::vec4 g{0.36f, 0.62f, 0.28f, 1};
    AddPart(o, Part("Blade1", platform::Shape::Cone, {0.12f, 0.45f, 0.12f}, {0, 0.22f, 0}, g));
    PartSpec b2 = Part("Blade2", platform::Shape::Cone, {0.1f, 0.35f, 0.1f}, {0.1f, 0.16f, 0.04f}, g * 0.9f);
    b2.rotation = {0, 0, -18};
    AddPart(o, b2);
    PartSpec b3 = Part("Blade3", platform::Shape::Cone, {0.1f, 0.32f, 0.1f}, {-0.09f, 0.15f, -0.03f}, g * 1.1f);
    b3.rotation = {0, 0, 20};
    AddPart(o, b3);
    ApplyContentHooks(o, "grass");  // tufts of random height
  } else if (d.kind == "flower") {
    AddPart(o, Part("Stem", platform::Shape::Cylinder, {0.04f, 0.35f, 0.04f}, {0, 0.17f, 0}, {0.3f, 0.55f, 0.25f, 1}));
    AddPart(o, Part("Bloom", platform::Shape::Sphere, {0.18f, 0.12f, 0.18f}, {0, 0.38f, 0}, {1.0f, 0.55f, 0.65f, 1}));
  } else if (d.kind == "mushroom") {
    AddPart(o, Part("Stalk", platform::Shape::Cylinder, {0.1f, 0.2f, 0.1f}, {0, 0.1f, 0}, {0.95f, 0.92f, 0.85f, 1}));
    AddPart(o, Part("Cap", platform::Shape::Sphere, {0.3f, 0.16f, 0.3f}, {0, 0.22f, 0}, {0.85f, 0.25f, 0.2f, 1}));
  } else {
    AddPart(o, Part("Pebble", platform::Shape::Sphere, {0.28f, 0.14f, 0.22f}, {0, 0.05f, 0}, {0.6f, 0.6f, 0.62f, 1}));
  }
  MarkStatic(o);
}

// Trees, bushes and rocks in a band around the arena, placed by a fixed sequence of their own (the game's
// random source is never drawn from for looks), so every level shows the same surroundings.
void BuildScenery(platform::Engine& e, platform::GameObject& parent, float halfWidth, float halfDepth) {
  platform::GameObject& scenery = e.CreateObject("Scenery", &parent.GetTransform());
  std::uint32_t state = 0x2545F491u;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  int index = 0;
  for (int ring = 0; ring < 1; ++ring) {
    const float inset = 2.2f;
    const int count = 24;
    for (int i = 0; i < count; ++i) {
      // Walk the rectangle's outline at `inset` metres beyond the walls.
      const float w = halfWidth + inset, d = halfDepth + inset;
      const float perimeter = 4.0f * (w + d);
      float t = (static_cast<float>(i) + 0.5f * next()) / static_cast<float>(count) * perimeter;
      glm::vec2 at;
      if (t < 2 * w) at = {-w + t, d};
      else if ((t -= 2 * w) < 2 * d) at = {w, d - t};
      else if ((t -= 2 * d) < 2 * w) at = {w - t, -d};
      else at = {-w, -d + (t - 2 * w)};
      at += glm::vec2(next() - 0.5f, next() - 0.5f) * 1.4f;
      platform::GameObject& o = e.CreateObject("Scenery" + std::to_string(index++), &scenery.GetTransform());
      o.GetTransform().SetPosition({at.x, 0.0f, at.y});
      const float kind = next(), scale = 0.8f + 0.6f * next();
      if (kind < 0.55f) {
        // A fir: trunk and two tiers of needles.
        const glm::vec4 needles{0.16f + 0.08f * next(), 0.42f + 0.1f * next(), 0.26f, 1.0f};
        AddPart(o, Part("Trunk", platform::Shape::Cylinder, glm::vec3(0.28f, 0.8f, 0.28f) * scale,
                        glm::vec3(0, 0.4f, 0) * scale, {0.45f, 0.3f, 0.2f, 1}));
        PartSpec low = Part("Needles", platform::Shape::Cone, glm::vec3(1.9f, 1.9f, 1.9f) * scale,
                            glm::vec3(0, 1.55f, 0) * scale, needles);
        AddPart(o, low);
        AddPart(o, Part("Tip", platform::Shape::Cone, glm::vec3(1.3f, 1.5f, 1.3f) * scale,
                        glm::vec3(0, 2.45f, 0) * scale, needles * glm::vec4(1.12f, 1.12f, 1.12f, 1.0f)));
      } else if (kind < 0.85f) {
        // A round bush.
        PartSpec bush = Part("Bush", platform::Shape::Sphere, glm::vec3(1.5f, 1.1f, 1.4f) * scale,
                             glm::vec3(0, 0.45f, 0) * scale, {0.3f, 0.55f + 0.1f * next(), 0.3f, 1});
        AddPart(o, bush);
      } else {
        PartSpec rock = Part("Rock", platform::Shape::Sphere, glm::vec3(1.2f, 0.7f, 1.0f) * scale,
                             glm::vec3(0, 0.2f, 0) * scale, {0.55f, 0.56f, 0.6f, 1});
        rock.rotation = {0, next() * 180.0f, 0};
        AddPart(o, rock);
      }
    }
  }
  MarkStatic(scenery);
}

}  // namespace

platform::ObjectTemplate BuildLayoutTemplate(const LevelLayout& layout, const CharacterTemplate* tutorialKing,
                                             ModelDresser dresser) {
  auto shared = std::make_shared<const LevelLayout>(layout);
  std::shared_ptr<const CharacterTemplate> king;
  if (tutorialKing) {
    CharacterTemplate t = *tutorialKing;
    t.ai = "TutorialKingAI";
    king = std::make_shared<const CharacterTemplate>(std::move(t));
  }
  return [shared, king, dresser](platform::GameObject& root) {
    const LevelLayout& l = *shared;
    platform::Engine& e = root.GetEngine();
    root.SetName("Layout " + l.name);
    if (l.bonus) root.SetTag(tags::kBonusLevel);

    // Floor, a meadow around it and the walls
    platform::GameObject& floor = e.CreateObject("Floor", &root.GetTransform());
    floor.SetLayer(kGroundLayer);
    floor.GetTransform().SetPosition({0.0f, -0.1f, 0.0f});
    floor.AddComponent<platform::BoxCollider>(glm::vec3(l.width, 0.2f, l.depth), false);
    floor.AddComponent<platform::NavMeshSource>(platform::NavSourceKind::Walkable, glm::vec3(l.width, 0.2f, l.depth));
    AddPart(floor, Part("Ground", platform::Shape::Box, {l.width, 0.2f, l.depth}, {0, 0, 0},
                        l.bonus ? glm::vec4(0.86f, 0.74f, 0.45f, 1) : glm::vec4(0.52f, 0.72f, 0.42f, 1)))
        .groundPattern = true;
    // The meadow lies under the whole floor: plain, so the grain is only paid for once where both are.
    AddPart(floor, Part("Meadow", platform::Shape::Box, {l.width + 40.0f, 0.1f, l.depth + 40.0f}, {0, -0.12f, 0},
                        {0.36f, 0.55f, 0.32f, 1}));
    // Scenery past the walls (looks only: no colliders, and none at all in runs that draw nothing).
    if (e.IsDrawing()) BuildScenery(e, root, l.width * 0.5f + 1.2f, l.depth * 0.5f + 1.2f);
    const float hw = l.width * 0.5f, hd = l.depth * 0.5f, h = l.wallHeight, t = kWallThickness;
    AddSolidBox(e, root, "WallNorth", {0, h * 0.5f, hd + t * 0.5f}, {l.width + 2 * t, h, t}, 0, "wall");
    AddSolidBox(e, root, "WallSouth", {0, h * 0.5f, -hd - t * 0.5f}, {l.width + 2 * t, h, t}, 0, "wall");
    AddSolidBox(e, root, "WallEast", {hw + t * 0.5f, h * 0.5f, 0}, {t, h, l.depth}, 0, "wall");
    AddSolidBox(e, root, "WallWest", {-hw - t * 0.5f, h * 0.5f, 0}, {t, h, l.depth}, 0, "wall");
    for (size_t i = 0; i < l.obstacles.size(); ++i) {
      const LayoutBox& b = l.obstacles[i];
      AddSolidBox(e, root, "Obstacle" + std::to_string(i), {b.position.x, b.size.y * 0.5f, b.position.y}, b.size,
                  b.rotation, b.look);
    }
    for (size_t i = 0; i < l.iceFields.size(); ++i) BuildIceField(e, root, l.iceFields[i], i);
    for (size_t i = 0; i < l.candles.size(); ++i) BuildCandle(e, root, l.candles[i].position, i);
    for (size_t i = 0; i < l.coins.size(); ++i) BuildCoin(e, root, l.coins[i].position, i);
    for (size_t i = 0; i < l.trails.size(); ++i) BuildTrail(e, root, l.trails[i].position, i);
    for (size_t i = 0; i < l.decoration.size(); ++i) BuildDecoration(e, root, l.decoration[i], i);

    // Markers (hidden once their character stands there)
    for (const LayoutPoint& p : l.fireSpawners) {
      platform::GameObject& m = Marker(e, root, "FireCharSpawner", tags::kFireCharSpawner, p.position);
      AddPart(m, Part("Disc", platform::Shape::Cylinder, {0.6f, 0.02f, 0.6f}, {0, 0.01f, 0}, {1.0f, 0.5f, 0.2f, 0.5f}));
    }
    for (const LayoutPoint& p : l.iceSpawners) {
      platform::GameObject& m = Marker(e, root, "IceCharSpawner", tags::kIceCharSpawner, p.position);
      AddPart(m, Part("Disc", platform::Shape::Cylinder, {0.8f, 0.02f, 0.8f}, {0, 0.01f, 0}, {0.4f, 0.7f, 1.0f, 0.5f}));
    }
    platform::GameObject& placeholder = Marker(e, root, "PlayerPlaceholder", tags::kPlayerPlaceholder, l.player.position);
    auto& pp = placeholder.AddComponent<PlayerPlaceholder>();
    AddPart(placeholder, Part("Ring", platform::Shape::Cylinder, {1.0f, 0.02f, 1.0f}, {0, 0.01f, 0}, pp.material));

    if (king && l.tutorialKing) {
      AiConfig config;
      config.waypoints = l.tutorialKing->waypoints;
      config.overrideSpeed = l.tutorialKing->speed;
      platform::GameObject& k = e.Instantiate(king->Build(dresser, {}, config), &root.GetTransform(), "TutorialKing");
      k.GetTransform().SetPosition(LevelLayout::World(l.tutorialKing->position.position));
    }
  };
}

}  // namespace emberfrost
