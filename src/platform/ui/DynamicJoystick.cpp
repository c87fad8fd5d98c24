#include "platform/ui/DynamicJoystick.h"

#include "platform/ui/UiSystem.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace platform {

void DynamicJoystick::Awake() {
  Widget::Awake();
  UiSystem::Of(GetEngine()).Register(*this);
}

glm::vec2 DynamicJoystick::Direction() const {
  if (!IsActiveAndEnabled()) return glm::vec2(0.0f);
  return fingerDown_ ? touchInput_ : deviceInput_;
}

glm::vec2 DynamicJoystick::ApplyDeadZone(glm::vec2 raw) const {
  const float length = glm::length(raw);
  // Written as negations so that a NaN length also reads as zero; the second test covers a dead
  // zone of 0.
  if (!(length > std::max(0.0f, deadZone)) || !(length > 0.0f)) return glm::vec2(0.0f);
  // Not rescaled: just past a dead zone of 0.1 the stick reads about 0.1.
  if (length <= 1.0f) return raw;
  glm::vec2 unit = raw / length;
  // Rounding may leave the unit vector a hair above 1; the contract is "at most 1".
  while (glm::length(unit) > 1.0f) unit *= 0.9999999f;
  return unit;
}

void DynamicJoystick::MarkTapped() {
  if (isTapped_) return;
  isTapped_ = true;
  onFirstTap.Raise();
}

void DynamicJoystick::OnPointerDown(const UiPointer& pointer) {
  if (fingerDown_) return;  // a second finger: the first one keeps the stick
  fingerDown_ = true;
  owner_ = pointer.pointerId;
  base_ = pointer.position;
  touchInput_ = glm::vec2(0.0f);
  MarkTapped();
}

void DynamicJoystick::OnPointerDrag(const UiPointer& pointer) {
  if (!fingerDown_ || pointer.pointerId != owner_) return;
  const float r = std::max(1e-3f, radius);
  glm::vec2 offset = (pointer.position - base_) / r;
  const float length = glm::length(offset);
  const float threshold = std::max(0.0f, moveThreshold);
  if (length > threshold) {
    // Drag the stick along so the finger stays at the threshold distance.
    base_ += offset / length * (length - threshold) * r;
    offset = (pointer.position - base_) / r;
  }
  touchInput_ = ApplyDeadZone(offset);
}

void DynamicJoystick::OnPointerUp(const UiPointer& pointer, bool /*over*/) {
  if (pointer.pointerId == owner_) OnPointerCancel();
}

void DynamicJoystick::OnPointerCancel() {
  fingerDown_ = false;
  touchInput_ = glm::vec2(0.0f);
}

void DynamicJoystick::OnDisable() {
  OnPointerCancel();
  deviceInput_ = glm::vec2(0.0f);
}

void DynamicJoystick::FeedDevices(glm::vec2 axes) {
  if (!IsActiveAndEnabled()) {
    deviceInput_ = glm::vec2(0.0f);
    return;
  }
  deviceInput_ = ApplyDeadZone(axes);
  if (deviceInput_ != glm::vec2(0.0f) && !fingerDown_) MarkTapped();
}

}  // namespace platform
