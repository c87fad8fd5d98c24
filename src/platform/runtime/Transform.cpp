#include "platform/runtime/Transform.h"

#include "platform/runtime/GameObject.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace platform {

glm::quat EulerDegrees(glm::vec3 degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // Acts on a vector from right to left: roll about Z, then pitch about X, then yaw about Y, all
  // about fixed axes. ToEulerDegrees relies on this order.
  return qy * qx * qz;
}

float AngleDegrees(glm::vec3 a, glm::vec3 b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-12f || lb < 1e-12f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos would return NaN.
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

namespace {
glm::vec3 ToEulerDegrees(glm::quat q) {
  // Inverse of EulerDegrees (Y * X * Z order).
  const glm::mat3 m = glm::mat3_cast(q);
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  const float x = std::asin(sx);
  float y, z;
  // Near a pitch of 90 degrees either way cos(x) vanishes and yaw and roll turn about the same
  // axis, so roll becomes 0 and yaw takes the whole turn: yaw 30, pitch 90, roll 10 comes back as
  // yaw 20, pitch 90, roll 0.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
  for (int i = 0; i < 3; ++i)
    if (d[i] < 0.0f) d[i] += 360.0f;
  return d;
}
}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  const glm::vec3 worldPos = Position();
  const glm::quat worldRot = Rotation();
  const glm::vec3 worldScale = LossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  worldKept_ = rotationKept_ = true;  // so that the walk below reaches the children
  Changed();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const glm::vec3 ps = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
    SetLocalScale(worldScale / glm::max(ps, glm::vec3(1e-6f)));
  }
  owner_.RefreshActiveInHierarchy(parent_ ? parent_->owner_.ActiveInHierarchy() : true);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::SetLocalEulerAngles(glm::vec3 degrees) { SetLocalRotation(EulerDegrees(degrees)); }
glm::vec3 Transform::LocalEulerAngles() const { return ToEulerDegrees(localRotation_); }

const glm::mat4& Transform::LocalToWorld() const {
  if (!worldKept_) {
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                            glm::scale(glm::mat4(1.0f), localScale_);
    world_ = parent_ ? parent_->LocalToWorld() * local : local;
    worldKept_ = true;
  }
  return world_;
}

glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec3 Transform::Position() const {
  if (!parent_) return localPosition_;
  return glm::vec3(parent_->LocalToWorld() * glm::vec4(localPosition_, 1.0f));
}

glm::quat Transform::Rotation() const {
  if (!rotationKept_) {
    worldRotation_ = parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
    rotationKept_ = true;
  }
  return worldRotation_;
}

glm::vec3 Transform::LossyScale() const { return parent_ ? parent_->LossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(glm::vec3 world) {
  SetLocalPosition(parent_ ? glm::vec3(parent_->WorldToLocal() * glm::vec4(world, 1.0f)) : world);
}

void Transform::SetRotation(glm::quat world) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * world : world);
}

void Transform::SetEulerAngles(glm::vec3 degrees) { SetRotation(EulerDegrees(degrees)); }
glm::vec3 Transform::EulerAngles() const { return ToEulerDegrees(Rotation()); }

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

void Transform::LookAt(glm::vec3 worldTarget, glm::vec3 up) {
  glm::vec3 dir = worldTarget - Position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  dir = glm::normalize(dir);
  // With dir along up, as when looking straight down, there is no sideways axis to build the
  // rotation from, so another up is used.
  if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
  // quatLookAtLH gives a rotation whose +Z looks along dir.
  SetRotation(glm::quatLookAtLH(dir, up));
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
  return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
  return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

}  // namespace platform
