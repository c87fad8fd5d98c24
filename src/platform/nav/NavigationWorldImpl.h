#pragma once
// Inside the navigation folder only: the Detour state behind NavigationWorld, the agents' own
// steering state, and the agent operations. Not for inclusion elsewhere.
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationWorld.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/geometric.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

inline glm::vec3 ToGlm(const float* v) { return {v[0], v[1], v[2]}; }

// What the world keeps of one agent standing on the mesh.
struct AgentNav {
  static constexpr int kCorners = 6;  // corners of the straight path kept ahead

  enum class Target : uint8_t { None, Pending, Valid, Failed };

  NavMeshAgent* owner = nullptr;  // null: a free slot
  dtPolyRef ref = 0;              // the polygon it stands on
  glm::vec3 pos{0.0f};            // on the mesh
  glm::vec3 vel{0.0f};            // [m/s] the steering's velocity (acceleration-limited)
  glm::vec3 desired{0.0f};        // [m/s] along the path, before keeping apart

  // Path: the polygons from the one it stands on to the destination's (or the nearest reachable),
  // kept up to date as it moves, and the first corners of the straight path through them.
  Target target = Target::None;
  dtPolyRef targetRef = 0;
  glm::vec3 targetPos{0.0f};  // the path's end (the nearest reachable point when partial)
  std::vector<dtPolyRef> path;
  std::array<glm::vec3, kCorners> corners{};
  std::array<unsigned char, kCorners> cornerFlags{};
  int cornerCount = 0;
  int framesToCorners = 0;  // frames until the corners are looked up again

  // Held up: an agent on its way that touches others and has not come nearer its end for a while stops
  // pressing on (standing where the crowd stopped it) until it is pushed away from there, touches
  // nobody any more or is given another destination.
  bool heldUp = false;
  glm::vec3 heldAt{0.0f};
  int progressFrames = 0;
  float progressFrom = 0.0f;  // [m] left to go when the frames were started

  // Per frame
  static constexpr int kNeighbours = 6;  // the nearest others it keeps apart from
  std::array<int, kNeighbours> near{};   // their slots, nearest first
  std::array<float, kNeighbours> nearDist{};
  int nearCount = 0;
  glm::vec3 start{0.0f};  // where the frame's advance found it
  glm::vec3 next{0.0f};   // where its steering and the pushes put it (before the mesh's say)
  bool halted = false;    // stopped or within its stopping distance: no steering of its own
  bool moved = false;     // moved by an offset since the last advance
  bool pinned = false;    // halted and not moved by an offset: it holds its place against pushes
  float radius = 0.5f;
  float speed = 0.0f;

  bool Holds() const { return pinned || heldUp; }  // others do not push it aside
  bool EndsAtLastCorner() const { return cornerCount > 0 && (cornerFlags[cornerCount - 1] & DT_STRAIGHTPATH_END); }
};

struct NavigationWorldImpl {
  explicit NavigationWorldImpl(NavigationWorld& owner);
  ~NavigationWorldImpl();

  NavigationWorld& owner;
  std::shared_ptr<const NavMeshData> mesh;  // may be shared with other worlds (NavMeshCache)
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  std::vector<NavMeshAgent*> agents;  // registered (active) agents, in order of joining
  std::vector<AgentNav> slots;        // of placed agents; free ones have no owner
  std::vector<int> freeSlots;
  uint64_t builds = 0;

  // The flat grid the advance finds neighbours through: every placed agent's slot, ordered by
  // cell (cellStart[c] .. cellStart[c + 1] in cellSlots).
  float cellSize = 2.0f;
  glm::vec3 gridOrigin{0.0f};
  int gridWidth = 0, gridDepth = 0;
  std::vector<int> cellStart, cellSlots, slotCell, cellFill;
  std::vector<glm::vec2> cellPos;       // beside cellSlots: each one's position on the floor (x, z)
  std::vector<glm::vec3> overlapShift;  // scratch of SeparateOverlaps
  std::vector<char> overlapMoved;       // scratch of SeparateOverlaps
  void BuildGrid();
  // Calls f(slot, place) for every placed agent in the cells that a disc of `range` round p touches
  // (place: its index in cellSlots and cellPos).
  template <typename F>
  void ForNeighbours(glm::vec3 p, float range, F&& f) const;

  // The mesh point nearest to p within the half extents; false when none.
  bool Nearest(glm::vec3 p, glm::vec3 halfExtents, dtPolyRef* ref, glm::vec3* out) const;
  // A near box first (most points lie on or just by the mesh): a polygon found there within half the
  // box is nearer than anything outside it, so the answer is the same as the wide search's.
  // The answers for the last few points and reaches asked are kept (until the mesh changes): the
  // autopilot's rays, for one, all start where the player stands, and its paths go from there to the
  // same few candles.
  bool NearestWithin(glm::vec3 p, float reach, dtPolyRef* ref, glm::vec3* out) const {
    for (const NearestAnswer& known : nearestAnswers)
      if (known.valid && known.point == p && known.reach == reach) {
        *ref = known.ref;
        *out = known.found;
        return known.hit;
      }
    constexpr float kNearBox = 2.0f;  // [m]
    bool hit =
        reach > kNearBox && Nearest(p, glm::vec3(kNearBox), ref, out) && glm::distance(*out, p) <= kNearBox * 0.5f;
    if (!hit) hit = Nearest(p, glm::vec3(reach), ref, out);
    nearestAnswers[nextAnswer] = {true, p, reach, hit, hit ? *ref : 0, hit ? *out : glm::vec3(0.0f)};
    nextAnswer = (nextAnswer + 1) % nearestAnswers.size();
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
  mutable std::array<NearestAnswer, 8> nearestAnswers;  // forgotten whenever the query or the mesh changes
  mutable size_t nextAnswer = 0;                        // the one replaced next
  void ForgetNearest() { nearestAnswers = {}; }

  // The height of each polygon whose corners and detail points all lie at one height, per tile and
  // polygon (NaN for the others): the mesh's height anywhere on such a polygon is that height.
  std::vector<std::vector<float>> flatHeights;
  void FindFlatPolygons();
  float FlatHeight(dtPolyRef ref) const;

  // Every agent off the mesh (the mesh is gone or about to change).
  void UnplaceAll();
  // Places every registered agent on the current mesh.
  void PlaceAll();

  // Agents
  void Register(NavMeshAgent& a);
  void Unregister(NavMeshAgent& a);
  // Puts the agent on the mesh point nearest to its object; keeps its destination when it has
  // one. False (with one warning per agent) when nothing is near.
  bool Place(NavMeshAgent& a);
  void Unplace(NavMeshAgent& a);
  // Moves an agent already placed to a mesh point, as if it had been placed there (path kept
  // only as a request).
  void ResetAt(AgentNav& n, dtPolyRef ref, glm::vec3 point);
  bool RequestTarget(NavMeshAgent& a, glm::vec3 target, bool force);
  AgentNav* NavOf(const NavMeshAgent& a) const {
    return a.slot_ >= 0 ? const_cast<AgentNav*>(&slots[static_cast<size_t>(a.slot_)]) : nullptr;
  }
  // Picks up a move of the object's transform made by someone else since the agent wrote it.
  void FollowTransform(NavMeshAgent& a);
  void CheckSettings(NavMeshAgent& a);
  void WritePosition(NavMeshAgent& a);
  void Turn(NavMeshAgent& a, float deltaTime);

  // Steering pieces
  // The path from where the agent stands to its target; false when there is none.
  bool PlanPath(AgentNav& n);
  // The first corners of the straight path through the agent's polygons.
  void FindCorners(AgentNav& n);
  // Slides the agent from n.pos towards `to` over the mesh (never leaving it), keeping its path's
  // polygons in step.
  void MoveOnMesh(AgentNav& n, glm::vec3 to);
  float RemainingDistance(const AgentNav& n) const;
  bool WithinStoppingDistance(const NavMeshAgent& a, const AgentNav& n) const;
  void FindNeighbours(AgentNav& n, size_t self);
  void Steer(NavMeshAgent& a, AgentNav& n, float deltaTime);
  void SeparateOverlaps();
};

template <typename F>
void NavigationWorldImpl::ForNeighbours(glm::vec3 p, float range, F&& f) const {
  if (gridWidth <= 0) return;
  const auto cell = [this](float v, float o, int n) {
    const int c = static_cast<int>((v - o) / cellSize);
    return c < 0 ? 0 : (c >= n ? n - 1 : c);
  };
  const int x0 = cell(p.x - range, gridOrigin.x, gridWidth), x1 = cell(p.x + range, gridOrigin.x, gridWidth);
  const int z0 = cell(p.z - range, gridOrigin.z, gridDepth), z1 = cell(p.z + range, gridOrigin.z, gridDepth);
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const int c = z * gridWidth + x;
      for (int i = cellStart[static_cast<size_t>(c)]; i < cellStart[static_cast<size_t>(c) + 1]; ++i)
        f(cellSlots[static_cast<size_t>(i)], static_cast<size_t>(i));
    }
}

}  // namespace platform
