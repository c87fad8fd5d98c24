#pragma once
// Where a text label placed in the 3D scene (a name over a character, a bonus-time text) is drawn: centred
// on its projected anchor, but pushed inside the screen's safe area so it is never cut by the window's
// edge, and faded out as its anchor leaves the screen, so a label neither hangs half outside nor pops
// away the moment its character walks off.
#include <glm/vec2.hpp>

namespace platform {

struct LabelFit {
  glm::vec2 topLeft{0.0f};  // [px]
  float alpha = 1.0f;       // [0, 1] opacity; 0 means not drawn
};

// `anchor`: the projected point [px]; `size`: the label's extent [px]; the safe area [areaMin, areaMax];
// `fade` [px] > 0: how far outside the safe area the anchor may go before the label is gone. A label
// wider or taller than the area is centred on it.
LabelFit FitLabel(glm::vec2 anchor, glm::vec2 size, glm::vec2 areaMin, glm::vec2 areaMax, float fade);

}  // namespace platform
