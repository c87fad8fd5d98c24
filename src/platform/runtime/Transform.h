#pragma once
// Position, rotation and scale of a game object, relative to its parent. The world matrix and rotation
// are kept once worked out, until this transform's local pose or parent, or an ancestor's, changes.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace platform {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& Object() const { return owner_; }

  // Hierarchy
  Transform* Parent() const { return parent_; }
  const std::vector<Transform*>& Children() const { return children_; }
  size_t ChildCount() const { return children_.size(); }
  Transform* Child(size_t i) const { return children_.at(i); }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  bool IsChildOf(const Transform& other) const;  // true for itself too

  // Local pose
  glm::vec3 LocalPosition() const { return localPosition_; }
  glm::quat LocalRotation() const { return localRotation_; }
  glm::vec3 LocalScale() const { return localScale_; }
  void SetLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    Changed();
  }
  void SetLocalRotation(glm::quat r) {
    localRotation_ = r;
    Changed();
  }
  void SetLocalScale(glm::vec3 s) {
    localScale_ = s;
    Changed();
  }
  void SetLocalEulerAngles(glm::vec3 degrees);
  glm::vec3 LocalEulerAngles() const;

  // World pose
  glm::vec3 Position() const;
  glm::quat Rotation() const;
  glm::vec3 LossyScale() const;
  void SetPosition(glm::vec3 world);
  void SetRotation(glm::quat world);
  void SetEulerAngles(glm::vec3 degrees);  // world, degrees, applied Y then X then Z
  glm::vec3 EulerAngles() const;
  const glm::mat4& LocalToWorld() const;
  glm::mat4 WorldToLocal() const;

  // Axes of the world rotation: +Z forward, +X right, +Y up.
  glm::vec3 Forward() const;
  glm::vec3 Right() const;
  glm::vec3 Up() const;
  void LookAt(glm::vec3 worldTarget, glm::vec3 up = {0, 1, 0});
  void Translate(glm::vec3 worldDelta) { SetPosition(Position() + worldDelta); }
  glm::vec3 TransformPoint(glm::vec3 local) const;
  glm::vec3 InverseTransformPoint(glm::vec3 world) const;

 private:
  friend class GameObject;
  friend class Engine;
  // The kept world pose of this transform and of everything under it is out of date. A transform
  // keeps its world pose only while its parent keeps its own, so the walk stops where nothing is kept.
  void Changed() {
    if (!worldKept_ && !rotationKept_) return;
    worldKept_ = rotationKept_ = false;
    for (Transform* child : children_) child->Changed();
  }
  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  mutable glm::mat4 world_{1.0f};
  mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool worldKept_ = false;
  mutable bool rotationKept_ = false;
};

// Rotation from Euler angles in degrees (yaw about Y, then pitch about X, then roll about Z).
glm::quat EulerDegrees(glm::vec3 degrees);
// Angle in degrees between two directions, 0 to 180; 0 when either is zero.
float AngleDegrees(glm::vec3 a, glm::vec3 b);

}  // namespace platform
