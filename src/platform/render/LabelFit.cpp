#include "platform/render/LabelFit.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace platform {

LabelFit FitLabel(glm::vec2 anchor, glm::vec2 size, glm::vec2 areaMin, glm::vec2 areaMax, float fade) {
  LabelFit fit;
  for (int axis = 0; axis < 2; ++axis) {
    const float room = areaMax[axis] - areaMin[axis] - size[axis];
    const float wanted = anchor[axis] - size[axis] * 0.5f;
    fit.topLeft[axis] = room >= 0.0f ? std::clamp(wanted, areaMin[axis], areaMin[axis] + room)
                                     : areaMin[axis] + room * 0.5f;
  }
  const float outside = glm::length(anchor - glm::clamp(anchor, areaMin, areaMax));
  fit.alpha = std::clamp(1.0f - outside / std::max(fade, 1e-3f), 0.0f, 1.0f);
  return fit;
}

}  // namespace platform
