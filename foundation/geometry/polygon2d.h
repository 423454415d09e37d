#pragma once

#include "foundation/containers/array.h"
#include "foundation/geometry/vec2d.h"

namespace kelmor {

/// A closed polygon of either orientation: the last corner joins the first.
struct Polygon2d {
  Array<Point2d> points;

  void AddPoint(const Point2d& p) { points.Append(p); }

  /// Whether `p` lies on an edge, within 1e-5 of that edge's length.
  bool IsOn(const Point2d& p) const;

  /// Whether the polygon winds around `p`. Either answer may come for a point on the boundary,
  /// so ask `IsOn` first where that matters.
  bool IsIn(const Point2d& p) const;
};

}  // namespace kelmor
