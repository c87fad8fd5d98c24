#include "platform/indicators/EdgeSpread.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include <glm/geometric.hpp>

namespace platform {

namespace {

// The boundary as eight pieces, clockwise from the top edge's start: four straight edges and the four
// corner arcs between them (of zero length for square corners). Arcs run through angles in y-down
// screen terms (0 right, 90 down), increasing clockwise.
struct Piece {
  bool arc = false;
  glm::vec2 from{0.0f}, to{0.0f};  // straight
  glm::vec2 centre{0.0f};          // arc
  float startAngle = 0.0f;         // [rad] arc, sweeping a quarter turn
  glm::vec2 quarter{0.0f};         // arc: the signs of x and y from the centre on it
  float length = 0.0f;
};

constexpr float kQuarter = 1.57079632679f;

float Radius(const EdgeRect& rect) {
  const glm::vec2 size = glm::max(rect.max - rect.min, glm::vec2(0.0f));
  return std::clamp(rect.cornerRadius, 0.0f, std::min(size.x, size.y) * 0.5f);
}

// The pieces of one rectangle, made once for all the points that are looked up on it.
struct Outline {
  std::array<Piece, 8> pieces;
  float radius = 0.0f;
  float perimeter = 0.0f;

  explicit Outline(const EdgeRect& rect) : radius(Radius(rect)) {
    const float r = radius;
    const glm::vec2 lo = rect.min, hi = glm::max(rect.max, rect.min);
    auto line = [](glm::vec2 a, glm::vec2 b) {
      Piece p;
      p.from = a;
      p.to = b;
      p.length = glm::length(b - a);
      return p;
    };
    auto arc = [r](glm::vec2 centre, float start, glm::vec2 quarter) {
      Piece p;
      p.arc = true;
      p.centre = centre;
      p.startAngle = start;
      p.quarter = quarter;
      p.length = r * kQuarter;
      return p;
    };
    pieces = {line({lo.x + r, lo.y}, {hi.x - r, lo.y}), arc({hi.x - r, lo.y + r}, -kQuarter, {1, -1}),
              line({hi.x, lo.y + r}, {hi.x, hi.y - r}), arc({hi.x - r, hi.y - r}, 0.0f, {1, 1}),
              line({hi.x - r, hi.y}, {lo.x + r, hi.y}), arc({lo.x + r, hi.y - r}, kQuarter, {-1, 1}),
              line({lo.x, hi.y - r}, {lo.x, lo.y + r}), arc({lo.x + r, lo.y + r}, 2.0f * kQuarter, {-1, -1})};
    for (const Piece& piece : pieces) perimeter += piece.length;
  }

  glm::vec2 PointOn(const Piece& piece, float along) const {
    if (!piece.arc)
      return piece.length > 0.0f ? piece.from + (piece.to - piece.from) * (along / piece.length) : piece.from;
    const float angle = piece.startAngle + (radius > 0.0f ? along / radius : 0.0f);
    return piece.centre + radius * glm::vec2(std::cos(angle), std::sin(angle));
  }

  // The distance along `piece` of its point nearest to `p`, and how far that point is from p; none for
  // an arc whose quarter p is not in (an arc's ends are the straight pieces' ends, which then win).
  bool Nearest(const Piece& piece, glm::vec2 p, float& along, float& distance) const {
    if (!piece.arc) {
      along = 0.0f;
      if (piece.length > 0.0f) {
        const glm::vec2 d = (piece.to - piece.from) / piece.length;
        along = std::clamp(glm::dot(p - piece.from, d), 0.0f, piece.length);
      }
      distance =
          glm::length(piece.from + (piece.to - piece.from) * (piece.length > 0.0f ? along / piece.length : 0.0f) - p);
      return true;
    }
    if (radius <= 0.0f) return false;
    const glm::vec2 fromCentre = p - piece.centre;
    if (fromCentre.x * piece.quarter.x <= 0.0f || fromCentre.y * piece.quarter.y <= 0.0f) return false;
    const float angle = std::atan2(fromCentre.y, fromCentre.x);
    // atan2's range is cut at half a turn, which the top-left arc (from 180 to 270 degrees) crosses.
    const float turned = angle < piece.startAngle - 1e-4f ? angle + 4.0f * kQuarter : angle;
    along = std::clamp(turned - piece.startAngle, 0.0f, kQuarter) * radius;
    distance = std::abs(glm::length(fromCentre) - radius);
    return true;
  }

  float CoordinateOf(glm::vec2 point) const {
    float best = std::numeric_limits<float>::infinity();
    float s = 0.0f, start = 0.0f;
    for (const Piece& piece : pieces) {
      float along = 0.0f, distance = 0.0f;
      if (Nearest(piece, point, along, distance) && distance < best - 1e-4f) {
        best = distance;
        s = start + along;
      }
      start += piece.length;
    }
    return perimeter > 0.0f && s >= perimeter ? s - perimeter : s;
  }

  glm::vec2 PointAt(float s) const {
    if (perimeter <= 0.0f) return pieces[0].from;
    s = std::fmod(s, perimeter);
    if (s < 0.0f) s += perimeter;
    for (const Piece& piece : pieces) {
      if (s <= piece.length) return PointOn(piece, s);
      s -= piece.length;
    }
    return PointOn(pieces.back(), pieces.back().length);
  }
};

}  // namespace

float EdgeRect::Perimeter() const { return Outline(*this).perimeter; }

glm::vec2 EdgePointTowards(const EdgeRect& rect, glm::vec2 origin, glm::vec2 direction) {
  float t = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 2; ++axis) {
    const float d = direction[axis];
    if (d > 1e-9f)
      t = std::min(t, (rect.max[axis] - origin[axis]) / d);
    else if (d < -1e-9f)
      t = std::min(t, (rect.min[axis] - origin[axis]) / d);
  }
  if (!std::isfinite(t)) return origin;
  return glm::clamp(origin + direction * std::max(t, 0.0f), rect.min, rect.max);
}

float BoundaryCoordinate(const EdgeRect& rect, glm::vec2 point) { return Outline(rect).CoordinateOf(point); }

glm::vec2 BoundaryPoint(const EdgeRect& rect, float s) { return Outline(rect).PointAt(s); }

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
                                           const std::vector<float>& previous, float hysteresis,
                                           std::vector<float>* coordinates) {
  const size_t n = points.size();
  const Outline outline(rect);
  const float perimeter = outline.perimeter;
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = outline.CoordinateOf(points[i]);
  if (coordinates) *coordinates = s;
  if (n == 0 || perimeter <= 0.0f || gap <= 0.0f) return points;
  if (n == 1) return {outline.PointAt(s[0])};  // onto a rounded corner's arc
  gap = std::min(gap, perimeter / static_cast<float>(n));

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
  for (size_t k = 0; k < n; ++k) {
    result[order[k]] = outline.PointAt(placed[k]);
    if (coordinates) (*coordinates)[order[k]] = std::fmod(placed[k], perimeter);
  }
  return result;
}

}  // namespace platform
