#pragma once
// Inside the navigation folder only: the Detour state behind NavigationWorld, and the agent
// operations on the crowd. Not for inclusion elsewhere.
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace platform {

inline glm::vec3 ToGlm(const float* v) { return {v[0], v[1], v[2]}; }

struct NavigationWorldImpl {
  explicit NavigationWorldImpl(NavigationWorld& owner);
  ~NavigationWorldImpl();

  NavigationWorld& owner;
  std::shared_ptr<const NavMeshData> mesh;  // may be shared with other worlds (NavMeshCache)
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int capacity = 64;  // crowd slots; doubled when full
  dtQueryFilter filter;
  std::vector<NavMeshAgent*> agents;  // registered (active) agents, in order of joining
  uint64_t builds = 0;

  // The mesh point nearest to p within the half extents; false when none.
  bool Nearest(glm::vec3 p, glm::vec3 halfExtents, dtPolyRef* ref, glm::vec3* out) const;
  // A near box first (most points lie on or just by the mesh): a polygon found there within half the
  // box is nearer than anything outside it, so the answer is the same as the wide search's.
  // The answer for the same point and reach as the last call is kept (until the mesh changes): the
  // autopilot's rays, for one, all start where the player stands.
  bool NearestWithin(glm::vec3 p, float reach, dtPolyRef* ref, glm::vec3* out) const {
    if (lastNearest.valid && lastNearest.point == p && lastNearest.reach == reach) {
      *ref = lastNearest.ref;
      *out = lastNearest.found;
      return lastNearest.hit;
    }
    constexpr float kNearBox = 2.0f;  // [m]
    bool hit = reach > kNearBox && Nearest(p, glm::vec3(kNearBox), ref, out) && glm::distance(*out, p) <= kNearBox * 0.5f;
    if (!hit) hit = Nearest(p, glm::vec3(reach), ref, out);
    lastNearest = {true, p, reach, hit, hit ? *ref : 0, hit ? *out : glm::vec3(0.0f)};
    return hit;
  }
  struct NearestAnswer {
    bool valid = false;
    glm::vec3 point{0.0f};
    float reach = 0.0f;
    bool hit = false;
    dtPolyRef ref = 0;
    glm::vec3 found{0.0f};
  };
  mutable NearestAnswer lastNearest;  // forgotten whenever the query or the mesh changes

  // Crowd life: (re)creates the crowd on the current mesh and places every registered agent.
  void CreateCrowd(int slots);
  void DestroyCrowd();

  // Agents
  void Register(NavMeshAgent& a);
  void Unregister(NavMeshAgent& a);
  // Puts the agent into the crowd at the mesh point nearest to its object; keeps its
  // destination when it has one. False (with one warning per agent) when nothing is near.
  bool Place(NavMeshAgent& a);
  // Moves an agent already in the crowd to a mesh point, as if it had been added there.
  void ResetAt(NavMeshAgent& a, dtPolyRef ref, glm::vec3 point);
  bool RequestTarget(NavMeshAgent& a, glm::vec3 target, bool force);
  dtCrowdAgent* AgentOf(const NavMeshAgent& a) const;
  // Picks up a move of the object's transform made by someone else since the agent wrote it.
  void FollowTransform(NavMeshAgent& a);
  dtCrowdAgentParams ParamsFor(NavMeshAgent& a);
  void WritePosition(NavMeshAgent& a);
  void Turn(NavMeshAgent& a, float deltaTime);
  bool WithinStoppingDistance(const NavMeshAgent& a, const dtCrowdAgent& ag) const;
};

}  // namespace platform
