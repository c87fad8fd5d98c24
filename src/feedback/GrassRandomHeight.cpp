/*
 * Replaces its object's local y scale once, at Start, with a random value between minHeight and
 * maxHeight, keeping x and z.
 */
#include "feedback/GrassRandomHeight.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/Transform.h"

namespace emberfrost {

void GrassRandomHeight::Start() {
  platform::Transform& transform = GetTransform();
  glm::vec3 scale = transform.LocalScale();
  scale.y = GetEngine().GetRandom().Range(minHeight, maxHeight);
  transform.SetLocalScale(scale);
}

}  // namespace emberfrost
