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
#include <iterator>

namespace platform {
namespace {

constexpr int kQueryNodes = 2048;     // search nodes of the world's own queries
constexpr int kMaxPathPolys = 256;    // polygons in one path query
constexpr float kCrowdMaxRadius = 1.0f;  // [m] sizes the crowd's proximity grid only
constexpr float kMovedTolerance = 1e-3f; // [m] transform moves below this are the agent's own

// Velocity sampling of the crowd's avoidance, lowest to highest quality (the sample counts
// are divs * rings * depth). Agents use the lowest.
void SetAvoidanceParams(dtCrowd& crowd) {
  struct Sampling {
    unsigned char divs, rings, depth;
  };
  constexpr Sampling kLevels[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
  p.velBias = 0.5f;
  for (int i = 0; i < static_cast<int>(std::size(kLevels)); ++i) {
    p.adaptiveDivs = kLevels[i].divs;
    p.adaptiveRings = kLevels[i].rings;
    p.adaptiveDepth = kLevels[i].depth;
    crowd.setObstacleAvoidanceParams(i, &p);
  }
}

std::string Where(const Component& c) { return "'" + c.Object().Name() + "'"; }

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
    a->crowdIndex_ = -1;
  }
  agents.clear();
  DestroyCrowd();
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

void NavigationWorldImpl::DestroyCrowd() {
  for (NavMeshAgent* a : agents) a->crowdIndex_ = -1;
  dtFreeCrowd(crowd);
  crowd = nullptr;
}

void NavigationWorldImpl::CreateCrowd(int slots) {
  DestroyCrowd();
  if (!mesh) return;
  // Room for every registered agent, so that placing them below never finds the crowd full.
  capacity = std::max(slots, static_cast<int>(agents.size()) + 8);
  crowd = dtAllocCrowd();
  if (!crowd || !crowd->init(capacity, kCrowdMaxRadius, mesh->Detour())) {
    LogError(fmt::format("navigation: the crowd of {} agents could not be created", capacity));
    dtFreeCrowd(crowd);
    crowd = nullptr;
    return;
  }
  SetAvoidanceParams(*crowd);
  for (NavMeshAgent* a : agents) Place(*a);
}

void NavigationWorldImpl::Register(NavMeshAgent& a) {
  if (a.registered_) return;
  a.registered_ = true;
  agents.push_back(&a);
  a.lastWritten_ = a.GetTransform().Position();
  if (crowd) Place(a);
}

void NavigationWorldImpl::Unregister(NavMeshAgent& a) {
  if (!a.registered_) return;
  if (crowd && a.crowdIndex_ >= 0) crowd->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
  a.registered_ = false;
  a.hasDestination_ = false;
  a.halted_ = false;
  agents.erase(std::remove(agents.begin(), agents.end(), &a), agents.end());
}

dtCrowdAgent* NavigationWorldImpl::AgentOf(const NavMeshAgent& a) const {
  if (!crowd || a.crowdIndex_ < 0) return nullptr;
  return crowd->getEditableAgent(a.crowdIndex_);
}

dtCrowdAgentParams NavigationWorldImpl::ParamsFor(NavMeshAgent& a) {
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

  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.acceleration;
  p.maxSpeed = a.speed;
  // Tuned for cost (see bench/NavBench.cpp): others are looked for within 6 radii (3 m for
  // a 0.5 m agent), velocities are sampled at the lowest quality, and the corridor is not
  // shortcut by a ray every frame (string pulling already makes the corners taut; the
  // topology pass still tidies the corridor twice a second).
  p.collisionQueryRange = a.radius * 6.0f;
  p.pathOptimizationRange = a.radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                  DT_CROWD_OPTIMIZE_TOPO;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  p.userData = &a;
  return p;
}

bool NavigationWorldImpl::Place(NavMeshAgent& a) {
  if (!crowd) return false;
  const glm::vec3 at = a.GetTransform().Position();
  dtPolyRef ref = 0;
  glm::vec3 point;
  if (!NearestWithin(at, owner.placementReach, &ref, &point)) {
    if (!a.warnedOffMesh_) {
      a.warnedOffMesh_ = true;
      LogWarn(fmt::format("NavMeshAgent on {}: ({:.2f}, {:.2f}, {:.2f}) is not within {} m of the navigation mesh; "
                          "the agent waits off the mesh",
                          Where(a), at.x, at.y, at.z, owner.placementReach));
    }
    return false;
  }
  dtCrowdAgentParams params = ParamsFor(a);
  const float pos[3] = {point.x, point.y, point.z};
  int index = crowd->addAgent(pos, &params);
  if (index < 0) {
    // Full: a crowd twice the size, every agent placed again (this one included).
    CreateCrowd(capacity * 2);
    return a.crowdIndex_ >= 0;
  }
  a.crowdIndex_ = index;
  a.velocity_ = glm::vec3(0.0f);
  if (a.hasDestination_ && !RequestTarget(a, a.destination_, true)) a.hasDestination_ = false;
  WritePosition(a);
  return true;
}

void NavigationWorldImpl::ResetAt(NavMeshAgent& a, dtPolyRef ref, glm::vec3 point) {
  dtCrowdAgent* ag = AgentOf(a);
  if (!ag) return;
  const float pos[3] = {point.x, point.y, point.z};
  ag->corridor.reset(ref, pos);
  ag->boundary.reset();
  ag->partial = false;
  ag->topologyOptTime = 0.0f;
  ag->nneis = 0;
  ag->ncorners = 0;
  dtVset(ag->dvel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  dtVset(ag->vel, 0, 0, 0);
  dtVcopy(ag->npos, pos);
  ag->desiredSpeed = 0.0f;
  a.velocity_ = glm::vec3(0.0f);
  ag->state = DT_CROWDAGENT_STATE_WALKING;
}

bool NavigationWorldImpl::RequestTarget(NavMeshAgent& a, glm::vec3 target, bool force) {
  dtCrowdAgent* ag = AgentOf(a);
  if (!ag) return false;
  // Callers re-issue the same destination every frame: the same point asked for again, with the
  // request still standing, needs no new look-up on the mesh.
  if (!force && a.hasDestination_ && a.hasAskedTarget_ && a.askedTarget_ == target &&
      ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_FAILED)
    return true;
  dtPolyRef ref = 0;
  glm::vec3 point;
  if (!NearestWithin(target, owner.destinationReach, &ref, &point)) return false;
  // The same destination again (callers re-issue it every frame) keeps the path in progress.
  const bool same = a.hasDestination_ && ag->targetRef == ref && glm::distance(point, a.destination_) < 1e-4f &&
                    ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_FAILED;
  if (!same || force) {
    const float pos[3] = {point.x, point.y, point.z};
    if (!crowd->requestMoveTarget(a.crowdIndex_, ref, pos)) return false;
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
  if (!AgentOf(a)) return;
  dtPolyRef ref = 0;
  glm::vec3 point;
  if (!NearestWithin(now, owner.placementReach, &ref, &point)) {
    if (!a.warnedOffMesh_) {
      a.warnedOffMesh_ = true;
      LogWarn(fmt::format("NavMeshAgent on {}: moved to ({:.2f}, {:.2f}, {:.2f}), not within {} m of the "
                          "navigation mesh; it stays where it was",
                          Where(a), now.x, now.y, now.z, owner.placementReach));
    }
    WritePosition(a);
    return;
  }
  ResetAt(a, ref, point);
  if (a.hasDestination_ && !RequestTarget(a, a.destination_, true)) a.hasDestination_ = false;
  WritePosition(a);
}

void NavigationWorldImpl::WritePosition(NavMeshAgent& a) {
  const dtCrowdAgent* ag = AgentOf(a);
  if (!ag) return;
  const glm::vec3 p = ToGlm(ag->npos);
  a.GetTransform().SetPosition(p);
  a.lastWritten_ = p;
}

void NavigationWorldImpl::Turn(NavMeshAgent& a, float deltaTime) {
  // Only an agent on its way turns its object: one steered by offsets (the player's) is
  // turned by whoever steers it, and a push from a neighbour should not swing it round.
  if (!AgentOf(a) || !a.updateRotation || !a.hasDestination_) return;
  const glm::vec2 flat(a.velocity_.x, a.velocity_.z);
  // Below a walking pace the direction is mostly avoidance noise; hold the heading.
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

bool NavigationWorldImpl::WithinStoppingDistance(const NavMeshAgent& a, const dtCrowdAgent& ag) const {
  if (a.stoppingDistance <= 0.0f || ag.targetState != DT_CROWDAGENT_TARGET_VALID) return false;
  if (ag.ncorners == 0) return true;
  if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return false;
  float length = 0.0f;
  const float* from = ag.npos;
  for (int i = 0; i < ag.ncorners; ++i) {
    length += dtVdist2D(from, &ag.cornerVerts[i * 3]);
    from = &ag.cornerVerts[i * 3];
  }
  return length <= a.stoppingDistance;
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
  impl_->DestroyCrowd();
  dtFreeNavMeshQuery(impl_->query);
  impl_->query = query;
  impl_->mesh = std::move(built);
  impl_->lastNearest = {};
  ++impl_->builds;
  impl_->CreateCrowd(impl_->capacity);
  return true;
}

NavBuildInput NavigationWorld::CollectSceneInput(const Engine& engine, const NavBuildSettings& settings) {
  NavBuildInput input;
  input.settings = settings;
  for (NavMeshSource* source : engine.FindObjectsOfType<NavMeshSource>()) {
    if (!source->IsEnabled()) continue;
    const glm::vec3 size = source->size;
    if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !std::isfinite(size.x + size.y + size.z)) {
      LogError(fmt::format("NavMeshSource on {}: size ({}, {}, {}) must be > 0 on every axis; left out of the "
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
  impl_->DestroyCrowd();
  dtFreeNavMeshQuery(impl_->query);
  impl_->query = nullptr;
  impl_->mesh.reset();
  impl_->lastNearest = {};
}

bool NavigationWorld::HasMesh() const { return impl_->mesh != nullptr; }
const NavMeshData* NavigationWorld::Mesh() const { return impl_->mesh.get(); }
uint64_t NavigationWorld::BuildCount() const { return impl_->builds; }
size_t NavigationWorld::AgentCount() const { return impl_->agents.size(); }

size_t NavigationWorld::PlacedAgentCount() const {
  return static_cast<size_t>(std::count_if(impl_->agents.begin(), impl_->agents.end(),
                                           [](const NavMeshAgent* a) { return a->crowdIndex_ >= 0; }));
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
  if (!w.crowd || deltaTime <= 0.0f) return;
  for (NavMeshAgent* a : w.agents) {
    if (a->crowdIndex_ < 0) {
      // Waiting off the mesh: another try once its object has been moved.
      const glm::vec3 now = a->GetTransform().Position();
      if (glm::distance(now, a->lastWritten_) <= kMovedTolerance) continue;
      a->lastWritten_ = now;
      if (!w.Place(*a)) continue;
    }
    w.FollowTransform(*a);
    dtCrowdAgent* ag = w.AgentOf(*a);
    if (!ag) continue;
    dtCrowdAgentParams p = w.ParamsFor(*a);
    // A stopped agent (or one within its stopping distance) keeps its path but gets no speed,
    // and is held in place against the crowd's pushing below.
    a->halted_ = a->isStopped || w.WithinStoppingDistance(*a, *ag);
    if (a->halted_) {
      p.maxSpeed = 0.0f;
      a->pinned_ = ToGlm(ag->npos);
    }
    // Velocity sampling only with other agents near (as of the last step). Alone, the path
    // corridor already keeps the agent off the walls, and sampling against the walls would
    // make it crawl into corners and up to destinations beside a wall.
    if (ag->nneis == 0) p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    const dtCrowdAgentParams& q = ag->params;
    if (q.radius != p.radius || q.height != p.height || q.maxAcceleration != p.maxAcceleration ||
        q.maxSpeed != p.maxSpeed || q.updateFlags != p.updateFlags || q.userData != p.userData)
      w.crowd->updateAgentParameters(a->crowdIndex_, &p);
  }
  for (NavMeshAgent* a : w.agents)
    if (const dtCrowdAgent* ag = w.AgentOf(*a)) a->stepStart_ = ToGlm(ag->npos);
  w.crowd->update(deltaTime, nullptr);
  for (NavMeshAgent* a : w.agents) {
    dtCrowdAgent* ag = w.AgentOf(*a);
    if (!ag) continue;
    if (a->halted_) {
      // Pushed by the crowd: back to where it stood. An agent the step left where it was is there
      // already (the corridor's position is the agent's after a step), and moving it onto its own
      // position would change nothing.
      if (ToGlm(ag->npos) != a->pinned_) {
        const float pinned[3] = {a->pinned_.x, a->pinned_.y, a->pinned_.z};
        ag->corridor.movePosition(pinned, w.query, &w.filter);
        dtVcopy(ag->npos, ag->corridor.getPos());
      }
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
    }
    // The velocity reported is the step's actual movement: against a wall or a corner the
    // crowd's own velocity can stay high for a while after the agent has come to rest.
    a->velocity_ = (ToGlm(ag->npos) - a->stepStart_) / deltaTime;
    w.WritePosition(*a);
    w.Turn(*a, deltaTime);
  }
}

void NavigationWorld::OnComponentReleased(Component& component) {
  if (auto* agent = GameObject::CastTo<NavMeshAgent>(&component)) impl_->Unregister(*agent);
}

}  // namespace platform
