#pragma once
// Screen-edge geometry for off-screen arrows: where a ray from inside a rectangle leaves it, and how
// markers crowding one stretch of the rectangle's boundary are spread along it so each stays readable.
//
// The boundary may have rounded corners (quarter circles of `cornerRadius`): markers spread round a
// corner then stay as far apart on screen as along the boundary, where a square corner would bring two
// of them close across it. Boundary coordinates run clockwise on a y-down screen from the top edge's
// start (after the top-left corner's arc): along the top edge, down the right edge, back along the
// bottom and up the left edge, in pixels; they wrap at Perimeter().
#include <glm/vec2.hpp>

#include <vector>

namespace platform {

struct EdgeRect {
  glm::vec2 min{0.0f};        // [px] top-left
  glm::vec2 max{0.0f};        // [px] bottom-right, >= min
  float cornerRadius = 0.0f;  // [px] >= 0, at most half the smaller side (larger values are cut to it)

  float Perimeter() const;
};

// The point where the ray from `origin` (inside the rectangle) along `direction` (non-zero) meets the
// rectangle's square-cornered outline (a point near a rounded corner is taken to the arc by
// BoundaryCoordinate).
glm::vec2 EdgePointTowards(const EdgeRect& rect, glm::vec2 origin, glm::vec2 direction);

// Boundary coordinate of the boundary point nearest to `point`, in [0, Perimeter()).
float BoundaryCoordinate(const EdgeRect& rect, glm::vec2 point);
// The boundary point at coordinate `s` (any value; it wraps).
glm::vec2 BoundaryPoint(const EdgeRect& rect, float s);

// Moves `points` (on the boundary) along it, as little as possible in the least-squares sense, so that
// neighbours are at least `gap` [px] >= 0 apart along the boundary; when the boundary is shorter than
// `gap` per point they are spaced evenly. Returns the new positions in input order.
//
// Order along the boundary: points keep the order they had when last placed (`previous[i]`, the
// boundary coordinate point i was given last time, or NaN for a new point; empty for none), and two
// neighbours swap only once the wanted places have passed each other by more than `hysteresis` [px].
// So a crowd of markers moves continuously with its targets, and two targets hovering at the same
// angle do not make their arrows flip back and forth; without previous places, points in the same
// place keep their input order.
// `coordinates`, when given, receives the results' boundary coordinates (the next frame's `previous`).
std::vector<glm::vec2> SpreadAlongBoundary(const EdgeRect& rect, const std::vector<glm::vec2>& points, float gap,
                                           const std::vector<float>& previous = {}, float hysteresis = 0.0f,
                                           std::vector<float>* coordinates = nullptr);

// The one-dimensional core: `wanted` positions, taken in the given order, moved to ascending places at
// least `gap` apart within [lo, hi] (which must hold them: (n - 1) * gap <= hi - lo); the least-squares
// closest such places.
std::vector<float> SpreadOnSegment(const std::vector<float>& wanted, float gap, float lo, float hi);

}  // namespace platform
