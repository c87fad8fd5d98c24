// Checking a layout that was read (see LevelLayout.h): CheckLayout runs a table of named checks in
// order and the first refusal is the one said, naming the file and the field.
#include "world/LevelLayout.h"

#include "core/LevelRules.h"
#include "platform/content/Content.h"
#include "platform/runtime/Transform.h"
#include "world/LevelLayoutDetail.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace emberfrost {

using layout_detail::Describe;

namespace {

// A box with its turn worked out once, for the many points tested against it (the reachability grid
// tests every obstacle at every cell of the floor).
struct TurnedBox {
  explicit TurnedBox(const LayoutBox& b)
      : box(&b), cosA(std::cos(glm::radians(b.rotation))), sinA(std::sin(glm::radians(b.rotation))) {}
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

namespace {

// What every check reads: the layout, its JSON (for the file a refusal names) and the characters' rules.
struct CheckInput {
  const platform::JsonCursor& json;
  const LevelLayout& l;
  const LayoutCheckRules& rules;
  [[noreturn]] void Fail(const std::string& path, const std::string& reason) const {
    throw platform::ContentError(json.File(), path, reason);
  }
};

// A fire character touches a candle when its contact capsule meets the candle's volume.
float CandleReach(const LayoutCheckRules& rules) { return kCandleTriggerRadius + rules.fireTriggerRadius; }

// The walkable floor: the arena inside its walls, minus the obstacles, both kept one agent radius away
// (as the navigation mesh keeps them).
class Floor {
 public:
  explicit Floor(const CheckInput& in) : l_(in.l), r_(in.rules.agentRadius) {
    for (const LayoutBox& b : l_.obstacles) obstacles_.emplace_back(b);
  }
  bool Walkable(glm::vec2 p) const {
    if (!l_.Inside(p, r_)) return false;
    for (const TurnedBox& b : obstacles_)
      if (InBox(b, p, r_)) return false;
    return true;
  }
  const std::vector<TurnedBox>& Obstacles() const { return obstacles_; }

 private:
  const LevelLayout& l_;
  float r_;
  std::vector<TurnedBox> obstacles_;
};

void MarkersInsideTheArena(const CheckInput& in) {
  const LevelLayout& l = in.l;
  std::vector<const LayoutPoint*> markers;
  for (const auto* list : {&l.candles, &l.fireSpawners, &l.iceSpawners, &l.coins, &l.trails})
    for (const LayoutPoint& p : *list) markers.push_back(&p);
  markers.push_back(&l.player);
  if (l.tutorialKing) markers.push_back(&l.tutorialKing->position);
  for (const LayoutPoint* m : markers)
    if (!l.Inside(m->position, in.rules.agentRadius))
      in.Fail(m->path, "the marker " + Describe(m->position) + " lies outside the arena");
  for (const LayoutBox& b : l.iceFields)
    if (!l.Inside(b.position)) in.Fail(b.path, "the ice field " + Describe(b.position) + " lies outside the arena");
}

void AnIceSpawnerWhereTheIceSideIsOffered(const CheckInput& in) {
  if (in.rules.iceSideChoosable && in.l.iceSpawners.empty())
    in.Fail("/iceSpawners", "the ice side can be chosen on this level, so it needs at least one ice spawner");
}

// Candles are the level's goal. Without one a tutorial never ends and the fire side cannot win; the
// counter has a step for each.
void CandleCount(const CheckInput& in) {
  const LevelLayout& l = in.l;
  if (l.candles.empty()) in.Fail("/candles", "a level needs at least one candle");
  if (l.candles.size() > static_cast<size_t>(kMaxCandlesPerLevel))
    in.Fail("/candles", "a level may have at most " + std::to_string(kMaxCandlesPerLevel) +
                            " candles (the candle counter's steps), found " + std::to_string(l.candles.size()));
}

// Two candles whose volumes overlap are lit by one character at once; one on the player's start would be
// lit (or half lit) before the level starts.
void CandlesApartAndOffThePlayersStart(const CheckInput& in) {
  const LevelLayout& l = in.l;
  const float candleReach = CandleReach(in.rules);
  for (size_t i = 0; i < l.candles.size(); ++i) {
    const LayoutPoint& c = l.candles[i];
    for (size_t k = 0; k < i; ++k)
      if (glm::distance(c.position, l.candles[k].position) < 2.0f * kCandleTriggerRadius)
        in.Fail(c.path, "the candle at " + Describe(c.position) + " overlaps the candle at " +
                            Describe(l.candles[k].position) + " (" + l.candles[k].path + "); candles need " +
                            Describe(2.0f * kCandleTriggerRadius) + " m between them");
    if (glm::distance(c.position, l.player.position) < candleReach)
      in.Fail(c.path, "the candle at " + Describe(c.position) + " stands on the player marker at " +
                          Describe(l.player.position));
  }
}

// A computer fire character starting inside a candle's volume lights it before anyone moves, and keeps
// lighting it while it stands there: the level is partly won with no one playing.
void FireSpawnersOutOfCandleReach(const CheckInput& in) {
  const LevelLayout& l = in.l;
  const float candleReach = CandleReach(in.rules);
  for (const LayoutPoint& f : l.fireSpawners)
    for (const LayoutPoint& c : l.candles)
      if (glm::distance(f.position, c.position) < candleReach)
        in.Fail(f.path, "layout \"" + l.name + "\": the fire spawner at " + Describe(f.position) +
                            " stands within reach of the candle at " + Describe(c.position) + " (" + c.path +
                            "); fire spawners need " + Describe(candleReach) + " m between them and every candle");
}

// Reachability on a grid of the walkable floor, flooded from the player's start.
class ReachGrid {
 public:
  static constexpr float kCell = 0.2f;  // [m]

  ReachGrid(const LevelLayout& l, const Floor& floor, float r)
      : l_(l), nx_(static_cast<int>(l.width / kCell)), nz_(static_cast<int>(l.depth / kCell)), stride_(nx_ + 2) {
    Open(floor, r);
  }

  // A flood from the cell of `from` over the open cells, four neighbours each.
  void FloodFrom(glm::vec2 from) {
    // Each cell is queued at most once; left uninitialised (a large arena has a few hundred thousand).
    const std::unique_ptr<uint32_t[]> queue(new uint32_t[state_.size()]);
    size_t tail = 0;
    queue[tail++] = static_cast<uint32_t>(&StateAt(from) - state_.data());
    state_[queue[0]] = kReached;
    const uint32_t up = static_cast<uint32_t>(stride_);
    for (size_t head = 0; head < tail; ++head) {
      const uint32_t c = queue[head];
      auto visit = [&](uint32_t k) {
        if (state_[k] != kOpen) return;
        state_[k] = kReached;
        queue[tail++] = k;
      };
      visit(c + 1);
      visit(c - 1);
      visit(c + up);
      visit(c - up);
    }
  }
  bool Reached(glm::vec2 p) { return StateAt(p) == kReached; }

 private:
  // One state per cell: closed, open (walkable at its centre) or reached, on a grid with a closed border
  // one cell wide, so that the flood needs no bounds tests.
  enum : char { kClosed = 0, kOpen = 1, kReached = 2 };

  glm::vec2 CellCentre(int ix, int iz) const {
    return glm::vec2(-l_.width * 0.5f + (static_cast<float>(ix) + 0.5f) * kCell,
                     -l_.depth * 0.5f + (static_cast<float>(iz) + 0.5f) * kCell);
  }
  size_t GridCell(int ix, int iz) const { return static_cast<size_t>((iz + 1) * stride_ + ix + 1); }
  char& StateAt(glm::vec2 p) {
    const int ix = std::clamp(static_cast<int>((p.x + l_.width * 0.5f) / kCell), 0, nx_ - 1);
    const int iz = std::clamp(static_cast<int>((p.y + l_.depth * 0.5f) / kCell), 0, nz_ - 1);
    return state_[GridCell(ix, iz)];
  }

  // Open is worked out obstacle by obstacle: each one is tested only on the cells under its grown, turned
  // footprint's bounding rectangle (widened by a centimetre against rounding; a cell outside it is not in
  // the box), which keeps large arenas cheap.
  void Open(const Floor& floor, float r) {
    state_.assign(static_cast<size_t>(stride_ * (nz_ + 2)), kClosed);
    // Inside the walls is a test of each coordinate on its own: a row and a column say it for every cell.
    std::vector<char> insideX(static_cast<size_t>(nx_)), insideZ(static_cast<size_t>(nz_));
    for (int ix = 0; ix < nx_; ++ix) insideX[static_cast<size_t>(ix)] = l_.Inside({CellCentre(ix, 0).x, 0.0f}, r);
    for (int iz = 0; iz < nz_; ++iz) insideZ[static_cast<size_t>(iz)] = l_.Inside({0.0f, CellCentre(0, iz).y}, r);
    for (int iz = 0; iz < nz_; ++iz)
      if (insideZ[static_cast<size_t>(iz)])
        for (int ix = 0; ix < nx_; ++ix) state_[GridCell(ix, iz)] = insideX[static_cast<size_t>(ix)] ? kOpen : kClosed;
    for (const TurnedBox& b : floor.Obstacles()) {
      const float hx = b.box->size.x * 0.5f + r, hz = b.box->size.z * 0.5f + r;
      const float ex = std::fabs(b.cosA) * hx + std::fabs(b.sinA) * hz + 0.01f;
      const float ez = std::fabs(b.sinA) * hx + std::fabs(b.cosA) * hz + 0.01f;
      auto firstCell = [](float at, float half) {
        return std::max(0, static_cast<int>(std::floor((at + half) / kCell - 0.5f)));
      };
      auto lastCell = [](float at, float half, int n) {
        return std::min(n - 1, static_cast<int>(std::ceil((at + half) / kCell - 0.5f)));
      };
      const int ix0 = firstCell(b.box->position.x - ex, l_.width * 0.5f),
                ix1 = lastCell(b.box->position.x + ex, l_.width * 0.5f, nx_);
      const int iz0 = firstCell(b.box->position.y - ez, l_.depth * 0.5f),
                iz1 = lastCell(b.box->position.y + ez, l_.depth * 0.5f, nz_);
      for (int iz = iz0; iz <= iz1; ++iz)
        for (int ix = ix0; ix <= ix1; ++ix) {
          char& cellState = state_[GridCell(ix, iz)];
          if (cellState == kOpen && InBox(b, CellCentre(ix, iz), r)) cellState = kClosed;
        }
    }
  }

  const LevelLayout& l_;
  int nx_, nz_, stride_;
  std::vector<char> state_;
};

void EveryStartAndCandleReachable(const CheckInput& in) {
  const LevelLayout& l = in.l;
  const Floor floor(in);
  auto standsFree = [&](const LayoutPoint& p, const char* what) {
    if (!floor.Walkable(p.position))
      in.Fail(p.path,
              std::string("the ") + what + " at " + Describe(p.position) + " stands inside an obstacle or a wall");
  };
  standsFree(l.player, "player marker");
  ReachGrid grid(l, floor, in.rules.agentRadius);
  grid.FloodFrom(l.player.position);
  auto reachable = [&](const LayoutPoint& p, const char* what) {
    standsFree(p, what);
    if (!grid.Reached(p.position))
      in.Fail(p.path, std::string("the ") + what + " at " + Describe(p.position) +
                          " cannot be reached on the navigation mesh from the player marker");
  };
  for (const LayoutPoint& p : l.candles) reachable(p, "candle");
  for (const LayoutPoint& p : l.fireSpawners) reachable(p, "fire spawner");
  for (const LayoutPoint& p : l.iceSpawners) reachable(p, "ice spawner");
  if (l.tutorialKing) reachable(l.tutorialKing->position, "tutorial king");
}

// No start inside a pen: the player's character, held towards the arena's centre, must come out on open
// ground within kPenSeconds, or a new player pushes it into a wall and the level is decided before they
// find the way out.
void NoStartInAPen(const CheckInput& in) {
  const LevelLayout& l = in.l;
  const Floor floor(in);
  auto openGround = [&](glm::vec2 p) {
    if (!floor.Walkable(p)) return false;
    for (int ring = 1; ring <= 3; ++ring)
      for (int i = 0; i < 12; ++i) {
        const float a = glm::radians(30.0f * static_cast<float>(i));
        if (!floor.Walkable(p + glm::vec2(std::cos(a), std::sin(a)) *
                                    (kOpenGroundRadius * static_cast<float>(ring) / 3.0f)))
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
      if (!floor.Walkable(p))
        in.Fail(start.path, where + "walking towards the arena's centre it meets an obstacle at " + Describe(p) +
                                " before open ground (" + Describe(kOpenGroundRadius) + " m clear all round)");
      if (openGround(p)) return;
      if (d >= reach) break;
    }
    in.Fail(start.path, where + "walking towards the arena's centre it finds no open ground (" +
                            Describe(kOpenGroundRadius) + " m clear all round) within " + Describe(kPenSeconds) +
                            " s at " + Describe(speed) + " m/s");
  };
  leavesPen(l.player, in.rules.firePlayerSpeed, "player marker");
  // A bonus level is played on the fire side only.
  if (in.rules.iceSideChoosable && !l.bonus && !l.iceSpawners.empty())
    leavesPen(l.iceSpawners.front(), in.rules.icePlayerSpeed, "ice spawner of the player's king");
}

// An obstacle whose top is level with the king's eye would block sight or not by a hair (the king stands
// a little above or below the floor on the navigation mesh): refused, so that what the check decides is
// what the king sees in play.
void ObstacleTopsClearOfTheKingsEye(const CheckInput& in) {
  const float eye = in.rules.eyeHeight;
  for (const LayoutBox& b : in.l.obstacles)
    if (std::fabs(b.size.y - eye) < kEyeLevelMargin)
      in.Fail(b.path + "/size", "the obstacle's top at " + Describe(b.size.y) + " m is level with the king's eye at " +
                                    Describe(eye) + " m: make it at least " + Describe(kEyeLevelMargin) +
                                    " m taller or lower, so that it plainly blocks sight or plainly does not");
}

// No fire character may start where a king sees or touches it (kings start facing +z).
void NoFireStartInAKingsSight(const CheckInput& in) {
  const LevelLayout& l = in.l;
  std::vector<const LayoutPoint*> kings;
  for (const LayoutPoint& p : l.iceSpawners) kings.push_back(&p);
  if (l.tutorialKing) kings.push_back(&l.tutorialKing->position);
  std::vector<std::pair<const LayoutPoint*, const char*>> fires;
  for (const LayoutPoint& p : l.fireSpawners) fires.push_back({&p, "fire spawner"});
  fires.push_back({&l.player, "player marker"});
  const auto& s = in.rules.sensor;
  for (const LayoutPoint* k : kings) {
    const glm::vec3 kingPos = LevelLayout::World(k->position);
    const glm::vec3 eye = kingPos + glm::vec3(0.0f, in.rules.eyeHeight, 0.0f);
    for (const auto& [f, what] : fires) {
      const glm::vec3 target = LevelLayout::World(f->position);
      const glm::vec3 d = target - eye;
      const glm::vec3 flat(d.x, 0.0f, d.z);
      const bool touched = glm::length(target - kingPos) < s.touchRange || glm::length(d) < s.touchRange;
      const bool inSector = platform::AngleDegrees(glm::vec3(0.0f, 0.0f, 1.0f), flat) < s.angle * 0.5f &&
                            glm::length(flat) < s.range && d.y < s.heightAbove && d.y > -s.heightBelow;
      const bool blocked = inSector && !touched && LayoutBlocksSight(l, k->position, f->position, in.rules.eyeHeight);
      if (touched || (inSector && !blocked))
        in.Fail(f->path, std::string("the ") + what + " at " + Describe(f->position) +
                             " starts in sight or touch of the king at " + Describe(k->position) +
                             " (kings face +z at the start)");
    }
  }
}

struct LayoutCheck {
  const char* name;
  void (*run)(const CheckInput&);
};

// In this order: the first refusal is the one said.
constexpr LayoutCheck kLayoutChecks[] = {
    {"markers inside the arena", MarkersInsideTheArena},
    {"an ice spawner where the ice side is offered", AnIceSpawnerWhereTheIceSideIsOffered},
    {"candle count", CandleCount},
    {"candles apart and off the player's start", CandlesApartAndOffThePlayersStart},
    {"fire spawners out of candle reach", FireSpawnersOutOfCandleReach},
    {"every start and candle reachable", EveryStartAndCandleReachable},
    {"no start in a pen", NoStartInAPen},
    {"obstacle tops clear of the king's eye", ObstacleTopsClearOfTheKingsEye},
    {"no fire character starts in a king's sight", NoFireStartInAKingsSight},
};

}  // namespace

void CheckLayout(const platform::JsonCursor& json, const LevelLayout& layout, const LayoutCheckRules& rules) {
  const CheckInput in{json, layout, rules};
  for (const LayoutCheck& check : kLayoutChecks) check.run(in);
}

}  // namespace emberfrost
