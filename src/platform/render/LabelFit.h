#pragma once
// Where a text label placed in the 3D scene (a name over a character, a bonus-time text) is drawn: centred
// on its projected anchor, but pushed inside the screen's safe area so it is never cut by the window's
// edge, and faded out as its anchor leaves the screen, so a label neither hangs half outside nor pops
// away the moment its character walks off.
#include <glm/vec2.hpp>

#include <vector>

namespace platform {

struct LabelFit {
  glm::vec2 topLeft{0.0f};  // [px]
  float alpha = 1.0f;       // [0, 1] opacity; 0 means not drawn
};

// `anchor`: the projected point [px]; `size`: the label's extent [px]; the safe area [areaMin, areaMax];
// `fade` [px] > 0: how far outside the safe area the anchor may go before the label is gone. A label
// wider or taller than the area is centred on it.
LabelFit FitLabel(glm::vec2 anchor, glm::vec2 size, glm::vec2 areaMin, glm::vec2 areaMax, float fade);

// Labels of characters standing close together would print across each other. Each label in turn, in
// order of `priority` (higher first; the player's own), then those that did not make way last frame
// before those that did (so two labels at nearly one height do not trade places frame after frame),
// then from the bottom of the screen up (the nearer characters), keeps its place if it is free and
// otherwise moves up, just clear of the labels already placed (`gap` [px] between), like a stack of
// name tags over a crowd; when the stack would leave the area at the top it goes below the crowd
// instead, and when that fails too it stays where it was. Returns each top-left [px] in input order.
//
// `keepOut` are boxes of the interface over the scene (a caption that must stay readable): labels stay
// out of them as out of one another, except that a stack rising into one goes below the crowd instead
// of jumping over it (a name far above its character reads as someone else's).
struct SceneLabel {
  glm::vec2 topLeft{0.0f};  // [px] where FitLabel put it
  glm::vec2 size{0.0f};     // [px]
  int priority = 0;
  bool madeWay = false;  // it was shown away from its place last frame
};
struct KeepOutBox {
  glm::vec2 min{0.0f}, max{0.0f};  // [px]
};
//
// A stack holds at most `maxStack` labels (0: no limit): the label at its own place and those piled over
// (or under) it. A label that would be the next one on a full stack, or that finds no free place at all,
// is crowded out: it is flagged in `crowdedOut` (when given), is not shown and blocks no other label, so
// a crowd of names reads as a few names instead of an unreadable pile.
std::vector<glm::vec2> SeparateLabels(const std::vector<SceneLabel>& labels, glm::vec2 areaMin, glm::vec2 areaMax,
                                      float gap, const std::vector<KeepOutBox>& keepOut = {}, int maxStack = 0,
                                      std::vector<bool>* crowdedOut = nullptr);

// One frame of a label gliding from where it was shown towards where it should be: the remaining
// distance shrinks by `rate` [1/s] > 0 (exponentially), so a label making way for another does not jump.
glm::vec2 GlideTowards(glm::vec2 shown, glm::vec2 target, float rate, float deltaTime);

// The shift [px] a label is shown at this frame, from the shift it was shown at and the one it should have
// (both from its own place `topLeft`, `size` [px]): it glides (GlideTowards), but never into a keep-out box.
// A label whose glided place would touch one is shown at its target at once: a label under a moving
// character chases its place, and gliding would keep it a few pixels inside the box it makes way for.
glm::vec2 GlideLabelShift(glm::vec2 shown, glm::vec2 target, glm::vec2 topLeft, glm::vec2 size, float rate,
                          float deltaTime, const std::vector<KeepOutBox>& keepOut);

}  // namespace platform
