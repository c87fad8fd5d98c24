#pragma once
// A rigid body marks an object (and the colliders on it and its children) as one moving body.
// The game moves bodies itself (navigation agents, player steering); there is no force or
// gravity simulation, so `isKinematic` only records whether physics may push the body. What a
// body changes: colliders under the same body never report contacts with each other, and
// contacts of a collider under a body are also delivered to the body's object.
#include "platform/runtime/Component.h"

namespace platform {

class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  explicit Rigidbody(bool kinematic) : isKinematic_(kinematic) {}

  bool IsKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic) { isKinematic_ = kinematic; }

 protected:
  void Awake() override;

 private:
  bool isKinematic_ = false;
};

}  // namespace platform
