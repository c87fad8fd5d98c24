#pragma once
// A character's foothold on the navigation mesh. It either follows a path to a destination at
// its own maximum speed (keeping apart from the other agents) or is moved by offsets that stay on
// the mesh. The agent owns its object's position: it writes it every frame, and while it has a
// destination it turns the object toward its movement at angularSpeed (when updateRotation
// is on; offset moves never turn it). Moving the object's
// transform from outside puts the agent there (on the mesh) at the next agent operation or
// frame, keeping its destination.
//
// The agent is placed on the mesh when its object is active (at the object's position; an
// object off the mesh waits until it is moved near it or the mesh is rebuilt) and leaves it
// when the object is deactivated or destroyed or the component is removed; a path does not
// survive leaving. Needs a NavigationWorld service in the engine (which does the steering).
#include "platform/runtime/Component.h"

#include <glm/vec3.hpp>

namespace platform {

class NavigationWorld;

class NavMeshAgent final : public Component {
 public:
  // Steering (read every frame; changes apply at the next frame's advance)
  float speed = 3.5f;             // [m/s] >= 0; maximum travel speed along a path
  float angularSpeed = 120.0f;    // [deg/s] >= 0; turn rate of the object toward its movement
  float acceleration = 8.0f;      // [m/s^2] > 0
  float radius = 0.5f;            // [m] > 0; kept between this agent and the others
  float height = 2.0f;            // [m] > 0
  float stoppingDistance = 0.0f;  // [m] >= 0; the agent halts this close to its destination
  bool isStopped = false;         // halts in place keeping the path; clearing it resumes the path
  bool updateRotation = true;     // off: the agent moves the object but never turns it

  // Moves by `offset` at once, without path finding: the move slides along the mesh's edges
  // and never leaves the mesh. A path in progress is kept (it starts from the new position).
  void Move(glm::vec3 offset);
  // Heads for the mesh point nearest to `target`; false when the agent is not on the mesh or
  // no mesh point lies within the world's destinationReach. Clears nothing else (isStopped
  // stays as it is).
  bool SetDestination(glm::vec3 target);
  void ResetPath();  // no destination; the agent slows to a halt
  // Puts the agent at the mesh point nearest to `position` (within the world's
  // placementReach), dropping its path; false when it is not enabled or no mesh point is near.
  bool Warp(glm::vec3 position);

  // State
  bool IsOnNavMesh() const { return slot_ >= 0; }
  bool HasPath() const;      // a path towards the destination is known (possibly partial)
  bool PathPending() const;  // the path is still being computed
  bool HasDestination() const { return hasDestination_; }
  glm::vec3 Destination() const { return destination_; }  // on the mesh
  // Distance along the path to the destination (through the corners last found, which are looked
  // up again every few frames); 0 without one, infinity while pending.
  float RemainingDistance() const;
  glm::vec3 Velocity() const;         // [m/s] actual, over the last frame's advance
  glm::vec3 DesiredVelocity() const;  // [m/s] where the path asks to go, before keeping apart
  glm::vec3 Position() const;         // on the mesh (the object's position when not placed)

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavigationWorld;
  friend struct NavigationWorldImpl;

  NavigationWorld* world_ = nullptr;
  int slot_ = -1;  // this agent's state in the world while it stands on the mesh
  bool registered_ = false;
  bool hasDestination_ = false;
  glm::vec3 destination_{0.0f};
  glm::vec3 askedTarget_{0.0f};  // the point last asked for (destination_ is its nearest mesh point)
  bool hasAskedTarget_ = false;
  glm::vec3 lastWritten_{0.0f};
  glm::vec3 velocity_{0.0f};
  bool halted_ = false;
  bool warnedNoWorld_ = false;
  bool warnedOffMesh_ = false;
  bool warnedNotPlaced_ = false;
  bool warnedSettings_ = false;
};

}  // namespace platform
