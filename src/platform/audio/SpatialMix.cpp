#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/audio/AudioBackend.h"

namespace platform {

SpatialMix ComputeSpatialMix(glm::vec3 listenerPosition, glm::vec3 listenerForward, glm::vec3 source,
                             const SpatialSettings& spatial) {
  SpatialMix mix;
  const glm::vec3 offset = source - listenerPosition;
  const float distance = glm::length(offset);
  const float range = spatial.maxDistance - spatial.minDistance;
  mix.attenuation = range > 0.0f ? std::clamp((distance - spatial.minDistance) / range, 0.0f, 1.0f)
                                 : (distance > spatial.maxDistance ? 1.0f : 0.0f);

  glm::vec2 forward(listenerForward.x, listenerForward.z);
  if (glm::length(forward) < 1e-6f) forward = glm::vec2(0.0f, -1.0f);
  forward = glm::normalize(forward);
  // With y up, the listener's right on the ground plane is forward turned clockwise seen from above.
  const glm::vec2 right(-forward.y, forward.x);
  const glm::vec2 flat(offset.x, offset.z);
  if (glm::length(flat) < 1e-4f) return mix;  // on top of the listener: straight ahead
  const float degrees = std::atan2(glm::dot(flat, right), glm::dot(flat, forward)) * 57.29577951308232f;
  mix.angle = degrees < 0.0f ? degrees + 360.0f : degrees;
  return mix;
}

}  // namespace platform
