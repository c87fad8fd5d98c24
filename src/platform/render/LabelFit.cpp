#include "platform/render/LabelFit.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <optional>

namespace platform {

LabelFit FitLabel(glm::vec2 anchor, glm::vec2 size, glm::vec2 areaMin, glm::vec2 areaMax, float fade) {
  LabelFit fit;
  for (int axis = 0; axis < 2; ++axis) {
    const float room = areaMax[axis] - areaMin[axis] - size[axis];
    const float wanted = anchor[axis] - size[axis] * 0.5f;
    fit.topLeft[axis] =
        room >= 0.0f ? std::clamp(wanted, areaMin[axis], areaMin[axis] + room) : areaMin[axis] + room * 0.5f;
  }
  const float outside = glm::length(anchor - glm::clamp(anchor, areaMin, areaMax));
  fit.alpha = std::clamp(1.0f - outside / std::max(fade, 1e-3f), 0.0f, 1.0f);
  return fit;
}

std::vector<glm::vec2> SeparateLabels(const std::vector<SceneLabel>& labels, glm::vec2 areaMin, glm::vec2 areaMax,
                                      float gap, const std::vector<KeepOutBox>& keepOut, int maxStack,
                                      std::vector<bool>* crowdedOut) {
  const size_t n = labels.size();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&labels](size_t a, size_t b) {
    if (labels[a].priority != labels[b].priority) return labels[a].priority > labels[b].priority;
    if (labels[a].madeWay != labels[b].madeWay) return labels[b].madeWay;
    return labels[a].topLeft.y > labels[b].topLeft.y;
  });

  std::vector<glm::vec2> placed(n);
  // Each shown label belongs to a pile: the labels that made way for one another, over and under the
  // crowd. pile[j] leads to the pile's first label (pile[r] == r), whose count is in pileSize[r].
  std::vector<size_t> pile(n);
  std::iota(pile.begin(), pile.end(), size_t{0});
  std::vector<int> pileSize(n, 1);
  auto root = [&pile](size_t j) {
    while (pile[j] != j) j = pile[j] = pile[pile[j]];
    return j;
  };
  std::vector<size_t> done;
  done.reserve(n);
  if (crowdedOut) crowdedOut->assign(n, false);
  auto touches = [gap](glm::vec2 at, glm::vec2 size, glm::vec2 min, glm::vec2 max) {
    min -= glm::vec2(gap);
    max += glm::vec2(gap);
    return at.x < max.x && min.x < at.x + size.x && at.y < max.y && min.y < at.y + size.y;
  };
  // What `at` would touch first: a keep-out box, else a placed label; its extent, or none.
  struct Blocker {
    glm::vec2 min, max;
    bool keepOut;
    size_t label;  // the placed label (not for a keep-out box)
  };
  auto blocker = [&](glm::vec2 at, glm::vec2 size) -> std::optional<Blocker> {
    for (const KeepOutBox& box : keepOut)
      if (touches(at, size, box.min, box.max)) return Blocker{box.min, box.max, true, 0};
    for (const size_t& j : done)
      if (touches(at, size, placed[j], placed[j] + labels[j].size))
        return Blocker{placed[j], placed[j] + labels[j].size, false, j};
    return std::nullopt;
  };
  struct Spot {
    glm::vec2 at;
    std::vector<size_t> piles;  // the piles it made way for (their first labels)
    int size = 1;               // of the pile it would make, itself included
  };
  // Moves a label up (`direction` -1) or down (+1) past whatever it touches; each placed label and
  // box can block it once at most, so this ends. Empty when it runs out of the area, or when going up
  // it meets a keep-out box.
  auto slide = [&](glm::vec2 at, glm::vec2 size, float direction) -> std::optional<Spot> {
    Spot spot;
    for (size_t step = 0; step <= done.size() + keepOut.size(); ++step) {
      const std::optional<Blocker> b = blocker(at, size);
      if (!b) {
        spot.at = at;
        for (size_t r : spot.piles) spot.size += pileSize[r];
        return spot;
      }
      if (b->keepOut && direction < 0.0f) return std::nullopt;
      if (!b->keepOut) {
        const size_t r = root(b->label);
        if (std::find(spot.piles.begin(), spot.piles.end(), r) == spot.piles.end()) spot.piles.push_back(r);
      }
      at.y = direction < 0.0f ? b->min.y - gap - size.y : b->max.y + gap;
      if (at.y < areaMin.y || at.y + size.y > areaMax.y) return std::nullopt;
    }
    return std::nullopt;
  };
  auto fits = [maxStack](const std::optional<Spot>& spot) { return spot && (maxStack <= 0 || spot->size <= maxStack); };
  for (size_t i : order) {
    const SceneLabel& label = labels[i];
    std::optional<Spot> spot = slide(label.topLeft, label.size, -1.0f);
    if (!fits(spot)) {
      std::optional<Spot> below = slide(label.topLeft, label.size, +1.0f);
      if (fits(below) || !spot) spot = std::move(below);
    }
    placed[i] = spot ? spot->at : label.topLeft;
    if (maxStack > 0 && !fits(spot) && (spot || blocker(label.topLeft, label.size))) {
      if (crowdedOut) (*crowdedOut)[i] = true;
      continue;  // not shown: it blocks nobody
    }
    if (spot) {
      // It joins every pile it made way for, which become one.
      for (size_t r : spot->piles) pile[r] = i;
      pileSize[i] = spot->size;
    }
    done.push_back(i);
  }
  return placed;
}

glm::vec2 GlideTowards(glm::vec2 shown, glm::vec2 target, float rate, float deltaTime) {
  // The exponential makes the glide independent of frame rate: two frames of 0.05 s shrink the
  // distance as much as one of 0.1 s.
  const float keep = std::exp(-std::max(rate, 0.0f) * std::max(deltaTime, 0.0f));
  const glm::vec2 next = target + (shown - target) * keep;
  // The last fraction of a pixel is not worth gliding.
  return glm::length(next - target) < 0.25f ? target : next;
}

glm::vec2 GlideLabelShift(glm::vec2 shown, glm::vec2 target, glm::vec2 topLeft, glm::vec2 size, float rate,
                          float deltaTime, const std::vector<KeepOutBox>& keepOut) {
  const glm::vec2 glided = GlideTowards(shown, target, rate, deltaTime);
  const glm::vec2 at = topLeft + glided;
  for (const KeepOutBox& box : keepOut)
    if (at.x < box.max.x && box.min.x < at.x + size.x && at.y < box.max.y && box.min.y < at.y + size.y) return target;
  return glided;
}

}  // namespace platform
