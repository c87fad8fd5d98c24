#include "platform/nav/NavigationWorld.h"

#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavigationWorldImpl.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>

namespace platform {
namespace {

constexpr int kQueryNodes = 2048;         // search nodes of the world's own queries
constexpr int kMaxPathPolys = 256;        // polygons in one path query
constexpr float kMovedTolerance = 1e-3f;  // [m] transform moves below this are the agent's own

// Steering. An agent on its way heads for the first corner of its straight path, turning early
// towards the next one, and slows down over the last two radii. Corners are looked up again every
// kCornerFrames frames, and at once when the agent comes within kCornerReach of the first.
constexpr int kCornerFrames = 15;
constexpr float kCornerReach = 0.2f;    // [m]
constexpr float kSlowDownRadii = 2.0f;  // slowing down within this many radii of the end
// Keeping apart: the nearest kMaxNeighbours others within kNeighbourRadii radii push an agent on its
// way aside (up to kSeparationWeight m/s, less with distance), it sidesteps those it would run into
// within kAvoidHorizon seconds, and it does not press on into one it touches. Overlaps left after the
// moves are pushed apart in kOverlapPasses passes, each taking kOverlapShare of what overlaps.
constexpr int kMaxNeighbours = AgentNav::kNeighbours;
constexpr float kNeighbourRadii = 6.0f;
constexpr float kSeparationWeight = 2.0f;
constexpr float kAvoidHorizon = 0.4f;   // [s]
constexpr float kAvoidMargin = 0.1f;    // [m] kept free between the discs when sidestepping
constexpr float kContactSlack = 0.02f;  // [m] discs this close count as touching
// Held up: no nearer by a quarter of its speed's worth over kProgressFrames frames while touching someone;
// going on again once pushed kHeldSlack from where it stopped.
constexpr int kProgressFrames = 20;
constexpr float kProgressShare = 0.25f;
constexpr float kHeldSlack = 0.3f;  // [m]
constexpr int kOverlapPasses = 4;
constexpr float kOverlapShare = 0.7f;
constexpr int kMaxVisited = 16;  // polygons crossed in one move
constexpr int kMaxGridSide = 256;

float Dist2D(glm::vec3 a, glm::vec3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

std::string Where(const Component& c) { return "'" + c.Object().Name() + "'"; }

// The agent walked from path[0] through `visited` (first: where it started, last: where it stands):
// the path from where it stands is the walk back to the furthest polygon of the path it crossed,
// then the rest of the path. False when the walk met no polygon of the path.
bool MergeStartMoved(std::vector<dtPolyRef>& path, const dtPolyRef* visited, int visitedCount) {
  int furthestPath = -1, furthestVisited = -1;
  for (int i = static_cast<int>(path.size()) - 1; i >= 0 && furthestPath < 0; --i)
    for (int j = visitedCount - 1; j >= 0; --j)
      if (path[static_cast<size_t>(i)] == visited[j]) {
        furthestPath = i;
        furthestVisited = j;
        break;
      }
  if (furthestPath < 0) return false;
  // In place (a step within the path's first polygon, the usual one, changes nothing).
  const auto walkedBack = static_cast<size_t>(visitedCount - 1 - furthestVisited);
  path.erase(path.begin(), path.begin() + furthestPath);
  path.insert(path.begin(), walkedBack, dtPolyRef{0});
  for (size_t k = 0; k < walkedBack; ++k) path[k] = visited[visitedCount - 1 - static_cast<int>(k)];
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Detour state

NavigationWorldImpl::NavigationWorldImpl(NavigationWorld& o) : owner(o) {
  filter.setIncludeFlags(0xffff);
  filter.setExcludeFlags(0);
}

NavigationWorldImpl::~NavigationWorldImpl() {
  for (NavMeshAgent* a : agents) {
    a->world_ = nullptr;
    a->registered_ = false;
    a->slot_ = -1;
  }
  agents.clear();
  slots.clear();
  dtFreeNavMeshQuery(query);
}

bool NavigationWorldImpl::Nearest(glm::vec3 p, glm::vec3 halfExtents, dtPolyRef* ref, glm::vec3* out) const {
  if (!query) return false;
  const float centre[3] = {p.x, p.y, p.z};
  const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
  float nearest[3] = {p.x, p.y, p.z};
  dtPolyRef found = 0;
  if (dtStatusFailed(query->findNearestPoly(centre, extents, &filter, &found, nearest)) || !found) return false;
  *ref = found;
  *out = ToGlm(nearest);
  return true;
}

namespace {
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

void NavigationWorldImpl::FindFlatPolygons() {
  flatHeights.clear();
  if (!mesh) return;
  const dtNavMesh* nav = mesh->Detour();
  flatHeights.resize(static_cast<size_t>(nav->getMaxTiles()));
  for (int t = 0; t < nav->getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav->getTile(t);
    if (!tile || !tile->header) continue;
    std::vector<float>& heights = flatHeights[static_cast<size_t>(t)];
    heights.assign(static_cast<size_t>(tile->header->polyCount), NAN);
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount == 0 || !tile->detailMeshes) continue;
      const float y = tile->verts[poly.verts[0] * 3 + 1];
      bool flat = !std::isnan(y);
      for (int i = 1; i < poly.vertCount && flat; ++i) flat = SameBits(tile->verts[poly.verts[i] * 3 + 1], y);
      const dtPolyDetail& detail = tile->detailMeshes[p];
      for (unsigned k = 0; k < detail.vertCount && flat; ++k)
        flat = SameBits(tile->detailVerts[(detail.vertBase + k) * 3 + 1], y);
      if (flat) heights[static_cast<size_t>(p)] = y;
    }
  }
}

float NavigationWorldImpl::FlatHeight(dtPolyRef ref) const {
  if (!mesh) return NAN;
  unsigned int salt = 0, tile = 0, poly = 0;
  mesh->Detour()->decodePolyId(ref, salt, tile, poly);
  if (tile >= flatHeights.size() || poly >= flatHeights[tile].size()) return NAN;
  return flatHeights[tile][poly];
}

void NavigationWorldImpl::UnplaceAll() {
  for (NavMeshAgent* a : agents) Unplace(*a);
  slots.clear();
  freeSlots.clear();
}

void NavigationWorldImpl::PlaceAll() {
  if (!query) return;
  for (NavMeshAgent* a : agents) Place(*a);
}

void NavigationWorldImpl::Register(NavMeshAgent& a) {
  if (a.registered_) return;
  a.registered_ = true;
  agents.push_back(&a);
  a.lastWritten_ = a.GetTransform().Position();
  if (query) Place(a);
}

void NavigationWorldImpl::Unregister(NavMeshAgent& a) {
  if (!a.registered_) return;
  Unplace(a);
  a.registered_ = false;
  a.hasDestination_ = false;
  a.halted_ = false;
  agents.erase(std::remove(agents.begin(), agents.end(), &a), agents.end());
}

void NavigationWorldImpl::Unplace(NavMeshAgent& a) {
  if (a.slot_ < 0) return;
  AgentNav& n = slots[static_cast<size_t>(a.slot_)];
  n = AgentNav{};
  freeSlots.push_back(a.slot_);
  a.slot_ = -1;
}

void NavigationWorldImpl::CheckSettings(NavMeshAgent& a) {
  // Bad content values are reported once per agent and replaced by the nearest usable value.
  auto check = [&a](float& value, float minimum, bool inclusive, const char* name) {
    const bool ok = std::isfinite(value) && (inclusive ? value >= minimum : value > minimum);
    if (ok) return;
    if (!a.warnedSettings_) {
      a.warnedSettings_ = true;
      LogError(fmt::format("NavMeshAgent on {}: {} = {} must be {} {}; using {}", Where(a), name, value,
                           inclusive ? ">=" : ">", minimum, inclusive ? minimum : 0.01f));
    }
    value = inclusive ? minimum : 0.01f;
  };
  check(a.speed, 0.0f, true, "speed");
  check(a.angularSpeed, 0.0f, true, "angularSpeed");
  check(a.acceleration, 0.0f, false, "acceleration");
  check(a.radius, 0.0f, false, "radius");
  check(a.height, 0.0f, false, "height");
  check(a.stoppingDistance, 0.0f, true, "stoppingDistance");
}

bool NavigationWorldImpl::Place(NavMeshAgent& a) {
  if (!query) return false;
  const glm::vec3 at = a.GetTransform().Position();
  dtPolyRef ref = 0;
  glm::vec3 point;
  if (!NearestWithin(at, owner.placementReach, &ref, &point)) {
    if (!a.warnedOffMesh_) {
      a.warnedOffMesh_ = true;
      LogWarn(
          fmt::format("NavMeshAgent on {}: ({:.2f}, {:.2f}, {:.2f}) is not within {} m of the navigation mesh; "
                      "the agent waits off the mesh",
                      Where(a), at.x, at.y, at.z, owner.placementReach));
    }
    return false;
  }
  if (a.slot_ < 0) {
    if (!freeSlots.empty()) {
      a.slot_ = freeSlots.back();
      freeSlots.pop_back();
    } else {
      a.slot_ = static_cast<int>(slots.size());
      slots.emplace_back();
    }
  }
  AgentNav& n = slots[static_cast<size_t>(a.slot_)];
  n = AgentNav{};
  n.owner = &a;
  ResetAt(n, ref, point);
  a.velocity_ = glm::vec3(0.0f);
  if (a.hasDestination_ && !RequestTarget(a, a.destination_, true)) a.hasDestination_ = false;
  WritePosition(a);
  return true;
}

void NavigationWorldImpl::ResetAt(AgentNav& n, dtPolyRef ref, glm::vec3 point) {
  n.ref = ref;
  n.pos = point;
  n.vel = n.desired = glm::vec3(0.0f);
  n.path.clear();
  n.cornerCount = 0;
  n.target = AgentNav::Target::None;
  if (n.owner) n.owner->velocity_ = glm::vec3(0.0f);
}

bool NavigationWorldImpl::RequestTarget(NavMeshAgent& a, glm::vec3 target, bool force) {
  AgentNav* n = NavOf(a);
  if (!n) return false;
  const bool standing = n->target == AgentNav::Target::Pending || n->target == AgentNav::Target::Valid;
  // Callers re-issue the same destination every frame: the same point asked for again, with the
  // request still standing, needs no new look-up on the mesh.
  if (!force && a.hasDestination_ && a.hasAskedTarget_ && a.askedTarget_ == target && standing) return true;
  dtPolyRef ref = 0;
  glm::vec3 point;
  if (!NearestWithin(target, owner.destinationReach, &ref, &point)) return false;
  // The same destination again keeps the path in progress.
  const bool same =
      a.hasDestination_ && standing && n->targetRef == ref && glm::distance(point, a.destination_) < 1e-4f;
  if (!same || force) {
    n->target = AgentNav::Target::Pending;  // planned at the next advance
    n->targetRef = ref;
    n->targetPos = point;
  }
  a.destination_ = point;
  a.hasDestination_ = true;
  a.askedTarget_ = target;
  a.hasAskedTarget_ = true;
  return true;
}

void NavigationWorldImpl::FollowTransform(NavMeshAgent& a) {
  const glm::vec3 now = a.GetTransform().Position();
  if (glm::distance(now, a.lastWritten_) <= kMovedTolerance) return;
  a.lastWritten_ = now;
  AgentNav* n = NavOf(a);
  if (!n) return;
  dtPolyRef ref = 0;
  glm::vec3 point;
  if (!NearestWithin(now, owner.placementReach, &ref, &point)) {
    if (!a.warnedOffMesh_) {
      a.warnedOffMesh_ = true;
      LogWarn(
          fmt::format("NavMeshAgent on {}: moved to ({:.2f}, {:.2f}, {:.2f}), not within {} m of the "
                      "navigation mesh; it stays where it was",
                      Where(a), now.x, now.y, now.z, owner.placementReach));
    }
    WritePosition(a);
    return;
  }
  ResetAt(*n, ref, point);
  if (a.hasDestination_ && !RequestTarget(a, a.destination_, true)) a.hasDestination_ = false;
  WritePosition(a);
}

void NavigationWorldImpl::WritePosition(NavMeshAgent& a) {
  const AgentNav* n = NavOf(a);
  if (!n) return;
  a.GetTransform().SetPosition(n->pos);
  a.lastWritten_ = n->pos;
}

void NavigationWorldImpl::Turn(NavMeshAgent& a, float deltaTime) {
  // Only an agent on its way turns its object: one steered by offsets (the player's) is
  // turned by whoever steers it, and a push from a neighbour should not swing it round.
  if (a.slot_ < 0 || !a.updateRotation || !a.hasDestination_) return;
  const glm::vec2 flat(a.velocity_.x, a.velocity_.z);
  // Below a walking pace the direction is mostly the neighbours' pushing; hold the heading.
  if (glm::dot(flat, flat) < 0.05f * 0.05f) return;
  Transform& t = a.GetTransform();
  const glm::vec3 forward = t.Forward();
  const float current = std::atan2(forward.x, forward.z);
  const float wanted = std::atan2(flat.x, flat.y);
  float delta = wanted - current;
  const float pi = glm::pi<float>();
  while (delta > pi) delta -= 2.0f * pi;
  while (delta < -pi) delta += 2.0f * pi;
  const float step = glm::radians(a.angularSpeed) * deltaTime;
  delta = std::clamp(delta, -step, step);
  if (delta == 0.0f) return;
  t.SetRotation(glm::angleAxis(delta, glm::vec3(0.0f, 1.0f, 0.0f)) * t.Rotation());
}

// ---------------------------------------------------------------------------------------------
// Paths and moves on the mesh

bool NavigationWorldImpl::PlanPath(AgentNav& n) {
  dtPolyRef polys[kMaxPathPolys];
  int count = 0;
  const float s[3] = {n.pos.x, n.pos.y, n.pos.z};
  float e[3] = {n.targetPos.x, n.targetPos.y, n.targetPos.z};
  if (dtStatusFailed(query->findPath(n.ref, n.targetRef, s, e, &filter, polys, &count, kMaxPathPolys)) || count == 0)
    return false;
  if (polys[count - 1] != n.targetRef) {
    // Unreachable (or too far for one query): the path ends at the reachable point nearest to the goal.
    float closest[3];
    if (dtStatusFailed(query->closestPointOnPoly(polys[count - 1], e, closest, nullptr))) return false;
    n.targetPos = ToGlm(closest);
  }
  n.path.assign(polys, polys + count);
  n.target = AgentNav::Target::Valid;
  n.heldUp = false;
  n.progressFrames = 0;
  FindCorners(n);
  return true;
}

void NavigationWorldImpl::FindCorners(AgentNav& n) {
  n.framesToCorners = kCornerFrames;
  n.cornerCount = 0;
  if (n.path.empty()) return;
  // The start point comes first, then the corners; a few more than kept, for those already reached.
  constexpr int kAsked = AgentNav::kCorners + 3;
  float verts[kAsked * 3];
  unsigned char flags[kAsked];
  dtPolyRef refs[kAsked];
  int count = 0;
  const float s[3] = {n.pos.x, n.pos.y, n.pos.z};
  const float e[3] = {n.targetPos.x, n.targetPos.y, n.targetPos.z};
  if (dtStatusFailed(query->findStraightPath(s, e, n.path.data(), static_cast<int>(n.path.size()), verts, flags, refs,
                                             &count, kAsked)))
    return;
  int i = 1;
  // Corners within reach are passed already (the end excepted).
  while (i < count && !(flags[i] & DT_STRAIGHTPATH_END) && Dist2D(ToGlm(&verts[i * 3]), n.pos) < kCornerReach) ++i;
  for (; i < count && n.cornerCount < AgentNav::kCorners; ++i) {
    n.corners[static_cast<size_t>(n.cornerCount)] = ToGlm(&verts[i * 3]);
    n.cornerFlags[static_cast<size_t>(n.cornerCount)] = flags[i];
    ++n.cornerCount;
  }
}

void NavigationWorldImpl::MoveOnMesh(AgentNav& n, glm::vec3 to) {
  const float s[3] = {n.pos.x, n.pos.y, n.pos.z};
  const float e[3] = {to.x, to.y, to.z};
  float result[3];
  dtPolyRef visited[kMaxVisited];
  int visitedCount = 0;
  if (dtStatusFailed(query->moveAlongSurface(n.ref, s, e, &filter, result, visited, &visitedCount, kMaxVisited)) ||
      visitedCount == 0)
    return;
  const dtPolyRef now = visited[visitedCount - 1];
  float h = result[1];
  // The move keeps the height it starts at: on a flat polygon at that height the mesh's height is the same
  // (and so is the answer when the point is found just outside the polygon), so there is nothing to ask.
  const float flat = FlatHeight(now);
  const bool keeps = !std::isnan(flat) && SameBits(result[1], flat);
  if (!keeps && dtStatusSucceed(query->getPolyHeight(now, result, &h))) result[1] = h;
  n.ref = now;
  n.pos = ToGlm(result);
  if (n.target == AgentNav::Target::Valid && !MergeStartMoved(n.path, visited, visitedCount)) {
    // Off its path's polygons altogether: a new path from here.
    n.target = AgentNav::Target::Pending;
  }
}

float NavigationWorldImpl::RemainingDistance(const AgentNav& n) const {
  if (n.cornerCount == 0) return glm::distance(n.pos, n.targetPos);
  float length = 0.0f;
  glm::vec3 from = n.pos;
  for (int i = 0; i < n.cornerCount; ++i) {
    length += glm::distance(from, n.corners[static_cast<size_t>(i)]);
    from = n.corners[static_cast<size_t>(i)];
  }
  // A path with more corners than are kept: the rest counts as a straight line to its end.
  if (!n.EndsAtLastCorner()) length += glm::distance(from, n.targetPos);
  return length;
}

bool NavigationWorldImpl::WithinStoppingDistance(const NavMeshAgent& a, const AgentNav& n) const {
  if (a.stoppingDistance <= 0.0f || n.target != AgentNav::Target::Valid) return false;
  if (n.cornerCount == 0) return true;
  if (!n.EndsAtLastCorner()) return false;
  float length = 0.0f;
  glm::vec3 from = n.pos;
  for (int i = 0; i < n.cornerCount; ++i) {
    length += Dist2D(from, n.corners[static_cast<size_t>(i)]);
    from = n.corners[static_cast<size_t>(i)];
  }
  return length <= a.stoppingDistance;
}

// ---------------------------------------------------------------------------------------------
// Steering

void NavigationWorldImpl::BuildGrid() {
  gridWidth = gridDepth = 0;
  glm::vec3 lo(FLT_MAX), hi(-FLT_MAX);
  int placed = 0;
  for (const AgentNav& n : slots) {
    if (!n.owner) continue;
    lo = glm::min(lo, n.pos);
    hi = glm::max(hi, n.pos);
    ++placed;
  }
  if (placed == 0) return;
  cellSize = 2.0f;
  const float span = std::max(hi.x - lo.x, hi.z - lo.z);
  if (span / cellSize >= static_cast<float>(kMaxGridSide - 1)) cellSize = span / static_cast<float>(kMaxGridSide - 1);
  gridOrigin = lo;
  gridWidth = static_cast<int>((hi.x - lo.x) / cellSize) + 1;
  gridDepth = static_cast<int>((hi.z - lo.z) / cellSize) + 1;
  gridWidth = std::min(gridWidth, kMaxGridSide);
  gridDepth = std::min(gridDepth, kMaxGridSide);
  const size_t cells = static_cast<size_t>(gridWidth) * static_cast<size_t>(gridDepth);
  cellStart.assign(cells + 1, 0);
  slotCell.assign(slots.size(), -1);
  for (size_t s = 0; s < slots.size(); ++s) {
    const AgentNav& n = slots[s];
    if (!n.owner) continue;
    const int x = std::min(static_cast<int>((n.pos.x - lo.x) / cellSize), gridWidth - 1);
    const int z = std::min(static_cast<int>((n.pos.z - lo.z) / cellSize), gridDepth - 1);
    const int c = z * gridWidth + x;
    slotCell[s] = c;
    ++cellStart[static_cast<size_t>(c) + 1];
  }
  for (size_t c = 0; c < cells; ++c) cellStart[c + 1] += cellStart[c];
  cellSlots.assign(static_cast<size_t>(placed), 0);
  cellPos.resize(static_cast<size_t>(placed));
  std::vector<int>& fill = cellFill;
  fill.assign(cellStart.begin(), cellStart.end() - 1);
  for (size_t s = 0; s < slots.size(); ++s)
    if (slotCell[s] >= 0) {
      const auto at = static_cast<size_t>(fill[static_cast<size_t>(slotCell[s])]++);
      cellSlots[at] = static_cast<int>(s);
      cellPos[at] = {slots[s].pos.x, slots[s].pos.z};
    }
}

void NavigationWorldImpl::FindNeighbours(AgentNav& n, size_t self) {
  n.nearCount = 0;
  const float range = n.radius * kNeighbourRadii;
  // The positions are read from the grid's own copy (in cell order, near each other in memory), and
  // the square root is taken only of those that may be kept: a squared distance beyond the limit's
  // square by more than rounding can tell apart is surely beyond the limit.
  constexpr float kSure = 1.0001f;
  const float rangeSq = range * range * kSure;
  ForNeighbours(n.pos, range, [&](int s, size_t place) {
    if (static_cast<size_t>(s) == self) return;
    const float dx = n.pos.x - cellPos[place].x, dz = n.pos.z - cellPos[place].y;
    const float sq = dx * dx + dz * dz;
    if (sq > rangeSq) return;
    const float last = n.nearDist[kMaxNeighbours - 1];
    if (n.nearCount == kMaxNeighbours && sq > last * last * kSure) return;
    const float d = std::sqrt(sq);
    if (d > range) return;
    int at = n.nearCount < kMaxNeighbours ? n.nearCount++ : kMaxNeighbours;
    if (at == kMaxNeighbours) {
      if (d >= n.nearDist[kMaxNeighbours - 1]) return;
      at = kMaxNeighbours - 1;
    }
    while (at > 0 && n.nearDist[static_cast<size_t>(at - 1)] > d) {
      n.near[static_cast<size_t>(at)] = n.near[static_cast<size_t>(at - 1)];
      n.nearDist[static_cast<size_t>(at)] = n.nearDist[static_cast<size_t>(at - 1)];
      --at;
    }
    n.near[static_cast<size_t>(at)] = s;
    n.nearDist[static_cast<size_t>(at)] = d;
  });
}

void NavigationWorldImpl::Steer(NavMeshAgent& a, AgentNav& n, float deltaTime) {
  n.next = n.pos;
  // The nearest others: those it keeps apart from and is pushed out of (one holding its place is not).
  if (n.pinned)
    n.nearCount = 0;
  else
    FindNeighbours(n, static_cast<size_t>(a.slot_));
  if (n.halted) {
    n.vel = n.desired = glm::vec3(0.0f);
    return;
  }
  glm::vec3 dvel(0.0f);
  n.desired = dvel;
  if (n.target == AgentNav::Target::Valid) {
    if (--n.framesToCorners <= 0 ||
        (n.cornerCount > 0 && !(n.cornerFlags[0] & DT_STRAIGHTPATH_END) && Dist2D(n.pos, n.corners[0]) < kCornerReach))
      FindCorners(n);

    const float range = n.radius * kNeighbourRadii;
    const int nearCount = n.nearCount;
    bool touching = false;
    for (int i = 0; i < nearCount && !touching; ++i)
      touching = n.nearDist[static_cast<size_t>(i)] <=
                 n.radius + slots[static_cast<size_t>(n.near[static_cast<size_t>(i)])].radius + kContactSlack * 2.0f;

    // Held up by the others, or making its way.
    const float left = RemainingDistance(n);
    if (n.heldUp && (!touching || Dist2D(n.pos, n.heldAt) > kHeldSlack)) {
      n.heldUp = false;
      n.progressFrames = 0;
    }
    if (!n.heldUp) {
      if (n.progressFrames == 0) n.progressFrom = left;
      if (++n.progressFrames >= kProgressFrames) {
        const float most = n.speed * static_cast<float>(kProgressFrames) * deltaTime;
        if (touching && n.progressFrom - left < most * kProgressShare) {
          n.heldUp = true;
          n.heldAt = n.pos;
        }
        n.progressFrames = 0;
      }
    }

    if (!n.heldUp && n.cornerCount > 0) {
      // Towards the first corner, bent early towards the second.
      glm::vec3 d0 = n.corners[0] - n.pos, d1 = n.corners[static_cast<size_t>(std::min(1, n.cornerCount - 1))] - n.pos;
      d0.y = d1.y = 0.0f;
      const float len0 = glm::length(d0), len1 = glm::length(d1);
      if (len1 > 0.001f) d1 /= len1;
      glm::vec3 dir(d0.x - d1.x * len0 * 0.5f, 0.0f, d0.z - d1.z * len0 * 0.5f);
      const float dirLen = glm::length(dir);
      if (dirLen > 1e-6f) dir /= dirLen;
      const float slowDown = n.radius * kSlowDownRadii;
      const float toGoal = n.EndsAtLastCorner()
                               ? std::min(Dist2D(n.pos, n.corners[static_cast<size_t>(n.cornerCount - 1)]), slowDown)
                               : slowDown;
      dvel = dir * (n.speed * toGoal / slowDown);
      n.desired = dvel;
    }

    if (!n.heldUp && nearCount > 0) {
      glm::vec3 push(0.0f), avoid(0.0f);
      int pushes = 0;
      for (int i = 0; i < nearCount; ++i) {
        const AgentNav& o = slots[static_cast<size_t>(n.near[static_cast<size_t>(i)])];
        glm::vec3 away = n.pos - o.pos;
        away.y = 0.0f;
        const float d = n.nearDist[static_cast<size_t>(i)];
        if (d > 1e-3f) {
          const float w = kSeparationWeight * (1.0f - (d / range) * (d / range));
          push += away * (w / d);
          ++pushes;
        }
        // On course to meet: step aside, the more the sooner.
        const glm::vec3 rel(dvel.x - o.vel.x, 0.0f, dvel.z - o.vel.z);
        const float relSq = glm::dot(rel, rel);
        if (relSq > 1e-6f) {
          const glm::vec3 toOther = -away;
          const float t = glm::dot(toOther, rel) / relSq;
          if (t > 0.0f && t < kAvoidHorizon) {
            const glm::vec3 miss = toOther - rel * t;  // the other as seen at the closest approach
            const float missLen = glm::length(miss);
            const float clear = n.radius + o.radius + kAvoidMargin;
            if (missLen < clear) {
              // Away from where the other will be; dead ahead, to the right of the way.
              const glm::vec3 side = missLen > 1e-3f ? -miss / missLen : glm::normalize(glm::vec3(rel.z, 0.0f, -rel.x));
              avoid += side * (n.speed * (1.0f - missLen / clear) * (1.0f - t / kAvoidHorizon));
            }
          }
        }
      }
      if (pushes > 0) dvel += push / static_cast<float>(pushes);
      dvel += avoid;
      // Not pressing on into one it touches.
      for (int i = 0; i < nearCount; ++i) {
        const AgentNav& o = slots[static_cast<size_t>(n.near[static_cast<size_t>(i)])];
        const float d = n.nearDist[static_cast<size_t>(i)];
        if (d > n.radius + o.radius + kContactSlack || d < 1e-3f) continue;
        glm::vec3 normal = o.pos - n.pos;
        normal.y = 0.0f;
        normal /= d;
        const float into = glm::dot(dvel - o.vel, normal);
        if (into > 0.0f) dvel -= normal * into;
      }
      const float sq = glm::dot(dvel, dvel);
      if (sq > n.speed * n.speed) dvel *= n.speed / std::sqrt(sq);
    }
  }
  // Towards the wanted velocity at no more than the agent's acceleration.
  glm::vec3 change = dvel - n.vel;
  const float most = a.acceleration * deltaTime;
  const float changeLen = glm::length(change);
  if (changeLen > most) change *= most / changeLen;
  n.vel += change;
  n.next = n.pos + n.vel * deltaTime;
}

void NavigationWorldImpl::SeparateOverlaps() {
  std::vector<glm::vec3>& shift = overlapShift;
  shift.assign(slots.size(), glm::vec3(0.0f));
  // After the first pass only those that moved in the last one, or that have a neighbour that did, can
  // come out otherwise than they did: the others' shift stays nothing.
  std::vector<char>& moved = overlapMoved;
  moved.assign(slots.size(), 1);
  for (int pass = 0; pass < kOverlapPasses; ++pass) {
    bool any = false;
    for (size_t s = 0; s < slots.size(); ++s) {
      AgentNav& n = slots[s];
      const bool again = moved[s] || std::any_of(n.near.begin(), n.near.begin() + n.nearCount,
                                                 [&](int j) { return moved[static_cast<size_t>(j)] != 0; });
      shift[s] = glm::vec3(0.0f);
      if (!n.owner || n.pinned || !again) continue;
      glm::vec3 sum(0.0f);
      int count = 0;
      for (int i = 0; i < n.nearCount; ++i) {
        const size_t j = static_cast<size_t>(n.near[static_cast<size_t>(i)]);
        const AgentNav& o = slots[j];
        // One held up is not pushed aside by those still on their way.
        if (n.heldUp && !o.Holds()) continue;
        const float reach = n.radius + o.radius;
        glm::vec3 away = n.next - o.next;
        away.y = 0.0f;
        const float sq = glm::dot(away, away);
        if (sq >= reach * reach) continue;
        const float d = std::sqrt(sq);
        // A neighbour that holds its place leaves this one the whole of the push.
        const float share = o.Holds() && !n.heldUp ? kOverlapShare : kOverlapShare * 0.5f;
        if (d < 1e-4f) {
          // On top of each other: apart sideways, each its own way.
          const glm::vec3 side = s > j ? glm::vec3(-1, 0, 0) : glm::vec3(1, 0, 0);
          sum += side * (reach * share);
        } else {
          sum += away * ((reach - d) * share / d);
        }
        ++count;
      }
      if (count > 0) {
        shift[s] = sum / static_cast<float>(count);
        any = true;
      }
    }
    if (!any) break;
    for (size_t s = 0; s < slots.size(); ++s) {
      slots[s].next += shift[s];
      moved[s] = shift[s] != glm::vec3(0.0f);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// World

NavigationWorld::NavigationWorld(Engine& engine)
    : engine_(engine), impl_(std::make_unique<NavigationWorldImpl>(*this)) {}

NavigationWorld::~NavigationWorld() {
  engine_.RemoveSystem(this);
  impl_.reset();
}

bool NavigationWorld::Rebuild(const NavBuildInput& input) {
  std::string error;
  // The same geometry again (a reload of the layout) takes the mesh already built for it.
  std::shared_ptr<const NavMeshData> built = NavMeshCache::Get(input, &error);
  if (!built) {
    LogError(error + (impl_->mesh ? "; the previous navigation mesh stays" : ""));
    return false;
  }
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (!query || dtStatusFailed(query->init(built->Detour(), kQueryNodes))) {
    dtFreeNavMeshQuery(query);
    LogError("navigation mesh: the path query could not be created");
    return false;
  }
  impl_->UnplaceAll();
  dtFreeNavMeshQuery(impl_->query);
  impl_->query = query;
  impl_->mesh = std::move(built);
  impl_->ForgetNearest();
  impl_->FindFlatPolygons();
  ++impl_->builds;
  impl_->PlaceAll();
  return true;
}

NavBuildInput NavigationWorld::CollectSceneInput(const Engine& engine, const NavBuildSettings& settings) {
  NavBuildInput input;
  input.settings = settings;
  for (NavMeshSource* source : engine.FindObjectsOfType<NavMeshSource>()) {
    if (!source->IsEnabled()) continue;
    const glm::vec3 size = source->size;
    if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !std::isfinite(size.x + size.y + size.z)) {
      LogError(
          fmt::format("NavMeshSource on {}: size ({}, {}, {}) must be > 0 on every axis; left out of the "
                      "navigation mesh",
                      Where(*source), size.x, size.y, size.z));
      continue;
    }
    NavBox box;
    box.world = glm::translate(source->GetTransform().LocalToWorld(), source->center);
    box.halfExtents = size * 0.5f;
    (source->kind == NavSourceKind::Walkable ? input.walkable : input.obstacles).push_back(box);
  }
  return input;
}

bool NavigationWorld::RebuildFromScene(const NavBuildSettings& settings) {
  return Rebuild(CollectSceneInput(engine_, settings));
}

void NavigationWorld::Clear() {
  impl_->UnplaceAll();
  dtFreeNavMeshQuery(impl_->query);
  impl_->query = nullptr;
  impl_->mesh.reset();
  impl_->ForgetNearest();
  impl_->flatHeights.clear();
}

bool NavigationWorld::HasMesh() const { return impl_->mesh != nullptr; }
const NavMeshData* NavigationWorld::Mesh() const { return impl_->mesh.get(); }
uint64_t NavigationWorld::BuildCount() const { return impl_->builds; }
size_t NavigationWorld::AgentCount() const { return impl_->agents.size(); }

size_t NavigationWorld::PlacedAgentCount() const {
  return static_cast<size_t>(
      std::count_if(impl_->agents.begin(), impl_->agents.end(), [](const NavMeshAgent* a) { return a->slot_ >= 0; }));
}

std::vector<glm::vec3> NavigationWorld::FindPath(glm::vec3 from, glm::vec3 to) const {
  std::vector<glm::vec3> corners;
  dtPolyRef startRef = 0, endRef = 0;
  glm::vec3 start, end;
  if (!impl_->NearestWithin(from, destinationReach, &startRef, &start) ||
      !impl_->NearestWithin(to, destinationReach, &endRef, &end))
    return corners;
  dtPolyRef polys[kMaxPathPolys];
  int count = 0;
  const float s[3] = {start.x, start.y, start.z};
  float e[3] = {end.x, end.y, end.z};
  if (dtStatusFailed(impl_->query->findPath(startRef, endRef, s, e, &impl_->filter, polys, &count, kMaxPathPolys)) ||
      count == 0)
    return corners;
  if (polys[count - 1] != endRef) {
    // Unreachable: the path ends at the reachable point nearest to the goal.
    float closest[3];
    if (dtStatusFailed(impl_->query->closestPointOnPoly(polys[count - 1], e, closest, nullptr))) return corners;
    dtVcopy(e, closest);
  }
  float straight[kMaxPathPolys * 3];
  int straightCount = 0;
  if (dtStatusFailed(impl_->query->findStraightPath(s, e, polys, count, straight, nullptr, nullptr, &straightCount,
                                                    kMaxPathPolys)))
    return corners;
  corners.reserve(static_cast<size_t>(straightCount));
  for (int i = 0; i < straightCount; ++i) corners.push_back(ToGlm(&straight[i * 3]));
  return corners;
}

std::optional<glm::vec3> NavigationWorld::SamplePosition(glm::vec3 point, float maxDistance) const {
  if (!(maxDistance >= 0.0f)) return std::nullopt;
  dtPolyRef ref = 0;
  glm::vec3 found;
  if (!impl_->NearestWithin(point, std::max(maxDistance, 1e-3f), &ref, &found)) return std::nullopt;
  if (glm::distance(found, point) > maxDistance + 1e-4f) return std::nullopt;
  return found;
}

NavRaycastHit NavigationWorld::Raycast(glm::vec3 from, glm::vec3 to) const {
  NavRaycastHit hit;
  dtPolyRef startRef = 0;
  glm::vec3 start;
  if (!impl_->NearestWithin(from, placementReach, &startRef, &start)) return hit;
  const float s[3] = {start.x, start.y, start.z};
  const float e[3] = {to.x, to.y, to.z};
  float t = 0.0f;
  float normal[3] = {0, 0, 0};
  dtPolyRef visited[kMaxPathPolys];
  int visitedCount = 0;
  if (dtStatusFailed(
          impl_->query->raycast(startRef, s, e, &impl_->filter, &t, normal, visited, &visitedCount, kMaxPathPolys)))
    return hit;
  hit.blocked = t <= 1.0f;
  const float along = hit.blocked ? t : 1.0f;
  hit.position = start + (glm::vec3(to.x, start.y, to.z) - start) * along;
  // Height on the mesh where the ray stopped.
  if (visitedCount > 0) {
    float h = hit.position.y;
    const float p[3] = {hit.position.x, hit.position.y, hit.position.z};
    if (dtStatusSucceed(impl_->query->getPolyHeight(visited[visitedCount - 1], p, &h))) hit.position.y = h;
  }
  hit.normal = hit.blocked ? ToGlm(normal) : glm::vec3(0.0f);
  hit.distance = glm::distance(start, hit.position);
  return hit;
}

void NavigationWorld::OnFrameUpdate(float deltaTime) {
  NavigationWorldImpl& w = *impl_;
  if (!w.query || deltaTime <= 0.0f) return;
  for (NavMeshAgent* a : w.agents) {
    if (a->slot_ < 0) {
      // Waiting off the mesh: another try once its object has been moved.
      const glm::vec3 now = a->GetTransform().Position();
      if (glm::distance(now, a->lastWritten_) <= kMovedTolerance) continue;
      a->lastWritten_ = now;
      if (!w.Place(*a)) continue;
    }
    w.FollowTransform(*a);
    AgentNav* n = w.NavOf(*a);
    if (!n) continue;
    w.CheckSettings(*a);
    n->radius = a->radius;
    n->speed = a->speed;
    n->start = n->pos;
    // One path per request, found at the first advance after it.
    if (n->target == AgentNav::Target::Pending && !w.PlanPath(*n)) n->target = AgentNav::Target::Failed;
    // A stopped agent (or one within its stopping distance) keeps its path and holds its place.
    a->halted_ = n->halted = a->isStopped || w.WithinStoppingDistance(*a, *n);
    // One moved by offsets while stopped (a player's character walking in its lighting pose) is pushed
    // out of the others like anyone walking.
    n->pinned = n->halted && !n->moved;
    n->moved = false;
  }
  w.BuildGrid();
  for (NavMeshAgent* a : w.agents)
    if (AgentNav* n = w.NavOf(*a)) w.Steer(*a, *n, deltaTime);
  w.SeparateOverlaps();
  for (NavMeshAgent* a : w.agents) {
    AgentNav* n = w.NavOf(*a);
    if (!n) continue;
    if (!n->pinned && n->next != n->pos) w.MoveOnMesh(*n, n->next);
    // The velocity reported is the frame's actual movement: against a wall or a neighbour the
    // steering's own velocity can stay high while the agent stands.
    a->velocity_ = (n->pos - n->start) / deltaTime;
    w.WritePosition(*a);
    w.Turn(*a, deltaTime);
  }
}

void NavigationWorld::OnComponentReleased(Component& component) {
  if (auto* agent = GameObject::CastTo<NavMeshAgent>(&component)) impl_->Unregister(*agent);
}

}  // namespace platform
