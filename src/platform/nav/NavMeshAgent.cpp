#include "platform/nav/NavMeshAgent.h"

#include "platform/nav/NavigationWorldImpl.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Log.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <limits>

namespace platform {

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
  w.FollowTransform(*this);
  AgentNav* n = w.NavOf(*this);
  if (!n) {
    if (!warnedNotPlaced_) {
      warnedNotPlaced_ = true;
      LogWarn(fmt::format("NavMeshAgent on '{}': Move while not on the navigation mesh is ignored", Object().Name()));
    }
    return;
  }
  // Slides along the mesh's edges; a path keeps its polygons in step.
  w.MoveOnMesh(*n, n->pos + offset);
  n->moved = true;
  w.WritePosition(*this);
}

bool NavMeshAgent::SetDestination(glm::vec3 target) {
  if (!world_) return false;
  NavigationWorldImpl& w = world_->Internal();
  w.FollowTransform(*this);
  if (!w.NavOf(*this)) {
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
  hasDestination_ = false;
  if (!world_) return;
  if (AgentNav* n = world_->Internal().NavOf(*this)) {
    n->target = AgentNav::Target::None;
    n->path.clear();
    n->cornerCount = 0;
  }
}

bool NavMeshAgent::Warp(glm::vec3 position) {
  if (!world_ || !registered_) return false;
  NavigationWorldImpl& w = world_->Internal();
  dtPolyRef ref = 0;
  glm::vec3 point;
  if (!w.NearestWithin(position, world_->placementReach, &ref, &point)) return false;
  hasDestination_ = false;
  AgentNav* n = w.NavOf(*this);
  if (!n) {
    // Waiting off the mesh: put the object there and place it.
    GetTransform().SetPosition(point);
    lastWritten_ = point;
    return w.Place(*this);
  }
  w.ResetAt(*n, ref, point);
  w.WritePosition(*this);
  return true;
}

bool NavMeshAgent::HasPath() const {
  if (!world_ || !hasDestination_) return false;
  const AgentNav* n = world_->Internal().NavOf(*this);
  return n && n->target == AgentNav::Target::Valid;
}

bool NavMeshAgent::PathPending() const {
  if (!world_ || !hasDestination_) return false;
  const AgentNav* n = world_->Internal().NavOf(*this);
  return n && n->target == AgentNav::Target::Pending;
}

float NavMeshAgent::RemainingDistance() const {
  if (!world_ || !hasDestination_) return 0.0f;
  const NavigationWorldImpl& w = world_->Internal();
  const AgentNav* n = w.NavOf(*this);
  if (!n) return 0.0f;
  if (n->target != AgentNav::Target::Valid) return std::numeric_limits<float>::infinity();
  return w.RemainingDistance(*n);
}

// velocity_ is a stored value, so the placement test keeps an old one from being reported off the
// mesh.
glm::vec3 NavMeshAgent::Velocity() const { return IsOnNavMesh() ? velocity_ : glm::vec3(0.0f); }

glm::vec3 NavMeshAgent::DesiredVelocity() const {
  const AgentNav* n = world_ ? world_->Internal().NavOf(*this) : nullptr;
  return n ? n->desired : glm::vec3(0.0f);
}

glm::vec3 NavMeshAgent::Position() const {
  const AgentNav* n = world_ ? world_->Internal().NavOf(*this) : nullptr;
  return n ? n->pos : GetTransform().Position();
}

}  // namespace platform
