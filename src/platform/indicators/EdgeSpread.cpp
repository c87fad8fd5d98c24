#include "platform/indicators/EdgeSpread.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace platform {

float EdgeRect::Perimeter() const {
  const glm::vec2 size = glm::max(max - min, glm::vec2(0.0f));
  return 2.0f * (size.x + size.y);
}

glm::vec2 EdgePointTowards(const EdgeRect& rect, glm::vec2 origin, glm::vec2 direction) {
  float t = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 2; ++axis) {
    const float d = direction[axis];
    if (d > 1e-9f) t = std::min(t, (rect.max[axis] - origin[axis]) / d);
    else if (d < -1e-9f) t = std::min(t, (rect.min[axis] - origin[axis]) / d);
  }
  if (!std::isfinite(t)) return origin;
  return glm::clamp(origin + direction * std::max(t, 0.0f), rect.min, rect.max);
}

float BoundaryCoordinate(const EdgeRect& rect, glm::vec2 point) {
  const glm::vec2 p = glm::clamp(point, rect.min, rect.max);
  const float w = rect.max.x - rect.min.x;
  const float h = rect.max.y - rect.min.y;
  const float toTop = p.y - rect.min.y, toRight = rect.max.x - p.x;
  const float toBottom = rect.max.y - p.y, toLeft = p.x - rect.min.x;
  const float nearest = std::min({toTop, toRight, toBottom, toLeft});
  float s = 0.0f;
  if (nearest == toTop) s = p.x - rect.min.x;
  else if (nearest == toRight) s = w + (p.y - rect.min.y);
  else if (nearest == toBottom) s = w + h + (rect.max.x - p.x);
  else s = 2.0f * w + h + (rect.max.y - p.y);
  const float perimeter = rect.Perimeter();
  return perimeter > 0.0f && s >= perimeter ? s - perimeter : s;
}

glm::vec2 BoundaryPoint(const EdgeRect& rect, float s) {
  const float w = rect.max.x - rect.min.x;
  const float h = rect.max.y - rect.min.y;
  const float perimeter = rect.Perimeter();
  if (perimeter <= 0.0f) return rect.min;
  s = std::fmod(s, perimeter);
  if (s < 0.0f) s += perimeter;
  if (s <= w) return {rect.min.x + s, rect.min.y};
  s -= w;
  if (s <= h) return {rect.max.x, rect.min.y + s};
  s -= h;
  if (s <= w) return {rect.max.x - s, rect.max.y};
  s -= w;
  return {rect.min.x, rect.max.y - std::min(s, h)};
}

// Pool-adjacent merging: every point starts as its own block; a block that would come closer than
// `gap` to the block before it merges with it, and a merged block sits where its members' wanted
// places put it on average (clamped to the segment). This is the least-squares closest spacing, and
// being built from averages it moves continuously with the wanted places.
std::vector<float> SpreadOnSegment(const std::vector<float>& wanted, float gap, float lo, float hi) {
  struct Block {
    size_t first;
    size_t count;
    double sum;  // of wanted[i] - (i - first) * gap over the members
  };
  auto start = [&](const Block& b) {
    const double span = static_cast<double>(b.count - 1) * gap;
    const double upper = std::max(static_cast<double>(lo), static_cast<double>(hi) - span);
    return std::clamp(b.sum / static_cast<double>(b.count), static_cast<double>(lo), upper);
  };
  std::vector<Block> blocks;
  blocks.reserve(wanted.size());
  for (size_t i = 0; i < wanted.size(); ++i) {
    blocks.push_back({i, 1, wanted[i]});
    while (blocks.size() >= 2) {
      Block& before = blocks[blocks.size() - 2];
      const Block& last = blocks.back();
      if (start(before) + static_cast<double>(before.count) * gap <= start(last)) break;
      before.sum += last.sum - static_cast<double>(last.count) * static_cast<double>(before.count) * gap;
      before.count += last.count;
      blocks.pop_back();
    }
  }
  std::vector<float> placed(wanted.size());
  for (const Block& b : blocks) {
    const double at = start(b);
    for (size_t k = 0; k < b.count; ++k) placed[b.first + k] = static_cast<float>(at + static_cast<double>(k) * gap);
  }
  return placed;
}

std::vector<glm::vec2> SpreadAlongBoundary(const EdgeRect& rect, const std::vector<glm::vec2>& points, float gap,
                                           const std::vector<float>& previous, float hysteresis) {
  const size_t n = points.size();
  const float perimeter = rect.Perimeter();
  if (n < 2 || perimeter <= 0.0f || gap <= 0.0f) return points;
  gap = std::min(gap, perimeter / static_cast<float>(n));

  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = BoundaryCoordinate(rect, points[i]);
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&s](size_t a, size_t b) { return s[a] < s[b]; });

  // The boundary is a loop: cut it in the middle of the widest empty stretch, where no crowd can reach
  // while the markers fit, and spread on the segment that is left.
  size_t widest = n - 1;
  float widestGap = s[order[0]] + perimeter - s[order[n - 1]];
  for (size_t k = 0; k + 1 < n; ++k) {
    const float between = s[order[k + 1]] - s[order[k]];
    if (between > widestGap) {
      widestGap = between;
      widest = k;
    }
  }
  const float cut = s[order[widest]] + widestGap * 0.5f;
  auto unwrap = [cut, perimeter](float u) {
    while (u <= cut) u += perimeter;
    while (u > cut + perimeter) u -= perimeter;
    return u;
  };
  std::vector<float> wanted(n), was(n);
  for (size_t i = 0; i < n; ++i) {
    wanted[i] = unwrap(s[i]);
    was[i] = i < previous.size() && std::isfinite(previous[i]) ? unwrap(previous[i]) : wanted[i];
  }

  // Start from last time's order, then let neighbours pass each other only when clearly out of order.
  // Each swap removes one inversion, so the passes end.
  std::stable_sort(order.begin(), order.end(), [&was](size_t a, size_t b) { return was[a] < was[b]; });
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t k = 0; k + 1 < n; ++k)
      if (wanted[order[k + 1]] < wanted[order[k]] - std::max(hysteresis, 0.0f)) {
        std::swap(order[k], order[k + 1]);
        swapped = true;
      }
  }

  std::vector<float> along(n);
  for (size_t k = 0; k < n; ++k) along[k] = wanted[order[k]];
  const std::vector<float> placed = SpreadOnSegment(along, gap, cut + gap * 0.5f, cut + perimeter - gap * 0.5f);

  std::vector<glm::vec2> result(n);
  for (size_t k = 0; k < n; ++k) result[order[k]] = BoundaryPoint(rect, placed[k]);
  return result;
}

}  // namespace platform
