#pragma once

#include <vector>

#include "foundation/geometry/vec2d.h"

namespace kelmor {

/// The polygon that a 2D rule needs free of other front points and lines, in units of the mesh
/// size. The tests for points and lines mean something only when it is convex.
class FreeZone2d {
public:
  /// Starts a new polygon. Add its corners counter-clockwise, then `Close` it.
  void Clear() { corners.clear(); }
  void AddCorner(const Point2d& corner) { corners.push_back(corner); }
  void Close();

  const std::vector<Point2d>& Corners() const { return corners; }

  /// Whether every corner turns strictly left; corners all but in line do not.
  bool FreeZoneIsConvex() const;
  /// The boundary, and what rounding puts just beyond it, belongs to the zone.
  bool PointInFreeZone(const Point2d& p) const;
  /// Whether the segment may enter the zone. One that runs along an edge or touches a corner does
  /// not: those are the front lines next to the ones a rule maps.
  bool LineInFreeZone(const Point2d& p, const Point2d& q) const;

private:
  /// A line with a unit normal, which for an edge points out of the zone.
  struct HalfPlane {
    double Distance(const Point2d& p) const { return normal.x * p.x + normal.y * p.y + offset; }

    Vec2d normal;
    double offset = 0;
  };

  static HalfPlane LeftOf(const Point2d& from, const Point2d& to);

  std::vector<Point2d> corners;
  std::vector<HalfPlane> edges;
  Point2d lower;
  Point2d upper;
};

}  // namespace kelmor
