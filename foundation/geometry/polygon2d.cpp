/*
 * Tests a point against each edge in turn, by distance for the boundary and by summed angles for
 * the inside.
 */
#include "foundation/geometry/polygon2d.h"

#include <numbers>

#include "foundation/geometry/line2d.h"

namespace kelmor {
namespace {

constexpr double onEdgeTolerance = 1e-5;

Line2d Edge(const Array<Point2d>& corners, int i) {
  return {corners[i], corners[i % corners.Size() + 1]};
}

}  // namespace

bool Polygon2d::IsOn(const Point2d& p) const {
  for (const int i : points.Indices()) {
    if (IsOnLine(Edge(points, i), p, onEdgeTolerance)) return true;
  }
  return false;
}

bool Polygon2d::IsIn(const Point2d& p) const {
  using std::numbers::pi;
  double winding = 0;
  for (const int i : points.Indices()) {
    const Line2d edge = Edge(points, i);
    const double angle = Angle(edge.p1 - p, edge.p2 - p);
    // Angles beyond pi become turns the other way, 3π/2 counting as −π/2, so the turns cancel
    // outside and add up to ±2π inside.
    winding += angle > pi ? angle - 2 * pi : angle;
  }
  return std::abs(winding) > pi;
}

}  // namespace kelmor
