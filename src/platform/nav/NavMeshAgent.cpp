/*
 * Drives one agent of a Detour crowd on behalf of its component. Enabling looks up the navigation
 * world and registers with it; after that nearly every call goes through that world's internals to
 * fetch the agent's crowd entry, which is null while the agent is not placed. Commands change the
 * crowd entry or its path corridor, and those that move the agent also write the object's
 * position. Queries read the same entry and fall back to a neutral value without one.
 */
#include "platform/nav/NavMeshAgent.h"

#include "platform/nav/NavigationWorldImpl.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <limits>

namespace platform {
namespace {

constexpr int kCornerLookahead = 32;  // corners summed for the remaining distance

// A requested target passes through these states before it becomes valid; none and failed do not
// count as pending.
bool IsPending(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

void NavMeshAgent::OnEnable() {
  world_ = GetEngine().GetService<NavigationWorld>();
  if (!world_) {
    // The flag is not cleared here, so enabling the object repeatedly without a world logs the
    // error once.
    if (!warnedNoWorld_) {
      warnedNoWorld_ = true;
      LogError(fmt::format("NavMeshAgent on '{}': the engine has no NavigationWorld; the agent stays still",
                           Object().Name()));
    }
    return;
  }
  world_->Internal().Register(*this);
}

void NavMeshAgent::OnDisable() {
  // world_ is not cleared here, so a set pointer does not prove the agent is enabled; Warp
  // therefore tests registered_ too.
  if (world_) world_->Internal().Unregister(*this);
}

void NavMeshAgent::Move(glm::vec3 offset) {
  if (!world_) return;
  NavigationWorldImpl& w = world_->Internal();
  // Must come before the position is read: a transform changed from outside is taken up first, so
  // the offset starts from there.
  w.FollowTransform(*this);
  dtCrowdAgent* ag = w.AgentOf(*this);
  if (!ag) {
    if (!warnedNotPlaced_) {
      warnedNotPlaced_ = true;
      LogWarn(fmt::format("NavMeshAgent on '{}': Move while not on the navigation mesh is ignored", Object().Name()));
    }
    return;
  }
  const float target[3] = {ag->npos[0] + offset.x, ag->npos[1] + offset.y, ag->npos[2] + offset.z};
  // The corridor slides the position along the mesh's edges and keeps the rest of the path.
  ag->corridor.movePosition(target, w.query, &w.filter);
  // The corridor may stop short of the target at an edge, so its result, not the requested point,
  // becomes the agent's position.
  dtVcopy(ag->npos, ag->corridor.getPos());
  w.WritePosition(*this);
}

bool NavMeshAgent::SetDestination(glm::vec3 target) {
  if (!world_) return false;
  NavigationWorldImpl& w = world_->Internal();
  w.FollowTransform(*this);
  if (!w.AgentOf(*this)) {
    if (!warnedNotPlaced_) {
      warnedNotPlaced_ = true;
      LogWarn(fmt::format("NavMeshAgent on '{}': SetDestination while not on the navigation mesh is ignored",
                          Object().Name()));
    }
    return false;
  }
  return w.RequestTarget(*this, target, false);
}

void NavMeshAgent::ResetPath() {
  // Cleared before the world test, so the destination is forgotten even when there is no world or
  // crowd entry.
  hasDestination_ = false;
  if (!world_) return;
  NavigationWorldImpl& w = world_->Internal();
  if (w.AgentOf(*this)) w.crowd->resetMoveTarget(crowdIndex_);
}

bool NavMeshAgent::Warp(glm::vec3 position) {
  if (!world_ || !registered_) return false;
  NavigationWorldImpl& w = world_->Internal();
  dtPolyRef ref = 0;
  glm::vec3 point;
  // Nothing has been changed yet, so a failed warp leaves the position and the current path as
  // they were.
  if (!w.NearestWithin(position, world_->placementReach, &ref, &point)) return false;
  hasDestination_ = false;
  if (!w.AgentOf(*this)) {
    // Waiting off the mesh: put the object there and join the crowd.
    GetTransform().SetPosition(point);
    lastWritten_ = point;
    return w.Place(*this);
  }
  w.crowd->resetMoveTarget(crowdIndex_);
  w.ResetAt(*this, ref, point);
  w.WritePosition(*this);
  return true;
}

// Both waiting states count here and in PathPending, so the two can be true together; a target
// still in the requesting state is only pending.
bool NavMeshAgent::HasPath() const {
  if (!world_ || !hasDestination_) return false;
  const dtCrowdAgent* ag = world_->Internal().AgentOf(*this);
  if (!ag) return false;
  return ag->targetState == DT_CROWDAGENT_TARGET_VALID || ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::PathPending() const {
  if (!world_ || !hasDestination_) return false;
  const dtCrowdAgent* ag = world_->Internal().AgentOf(*this);
  return ag && IsPending(ag->targetState);
}

float NavMeshAgent::RemainingDistance() const {
  if (!world_ || !hasDestination_) return 0.0f;
  NavigationWorldImpl& w = world_->Internal();
  dtCrowdAgent* ag = w.AgentOf(*this);
  if (!ag) return 0.0f;
  // Any state but valid gives infinity, a failed request included, so a caller comparing against a
  // small distance does not mistake it for arrival.
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return std::numeric_limits<float>::infinity();
  float corners[kCornerLookahead * 3];
  unsigned char flags[kCornerLookahead];
  dtPolyRef polys[kCornerLookahead];
  const int count = ag->corridor.findCorners(corners, flags, polys, kCornerLookahead, w.query, &w.filter);
  // Sums the legs from the agent through each corner: from (0,0,0) via (3,0,0) to (3,0,4) gives 3
  // + 4 = 7. With no corners the result is 0.
  float length = 0.0f;
  const float* from = ag->npos;
  for (int i = 0; i < count; ++i) {
    length += dtVdist(from, &corners[i * 3]);
    from = &corners[i * 3];
  }
  // A path longer than the look-ahead: the rest counts as a straight line to its end.
  if (count == kCornerLookahead && !(flags[count - 1] & DT_STRAIGHTPATH_END))
    length += dtVdist(from, ag->corridor.getTarget());
  return length;
}

// velocity_ is a stored value, so the placement test keeps an old one from being reported off the
// mesh.
glm::vec3 NavMeshAgent::Velocity() const { return IsOnNavMesh() ? velocity_ : glm::vec3(0.0f); }

glm::vec3 NavMeshAgent::DesiredVelocity() const {
  const dtCrowdAgent* ag = world_ ? world_->Internal().AgentOf(*this) : nullptr;
  return ag ? ToGlm(ag->dvel) : glm::vec3(0.0f);
}

glm::vec3 NavMeshAgent::Position() const {
  const dtCrowdAgent* ag = world_ ? world_->Internal().AgentOf(*this) : nullptr;
  return ag ? ToGlm(ag->npos) : GetTransform().Position();
}

}  // namespace platform
