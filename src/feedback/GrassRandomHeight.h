#pragma once
// GrassRandomHeight: on its first frame gives its object a height factor drawn uniformly from
// [minHeight, maxHeight] (both included) as the local y scale; the x and z scale stay as they are.
#include "platform/runtime/Component.h"

namespace emberfrost {

class GrassRandomHeight : public platform::Component {
 public:
  float minHeight = 1.25f;  // [factor] scale, not a distance
  float maxHeight = 1.75f;  // [factor] >= minHeight

 protected:
  void Start() override;
};

}  // namespace emberfrost
