#pragma once

#include <optional>
#include <vector>

#include "stl/charts/box_hierarchy.h"

namespace kelmor {

/// A fixed set of points that is asked how near it comes to other points.
class PointCloud {
public:
  explicit PointCloud(std::vector<Point3d> cloud);

  /// Whether some point is closer to `p` than `distance`.
  bool ComesWithin(const Point3d& p, double distance) const;
  /// The distance of the nearest among the points within `reach` of `p` in each coordinate, if it
  /// is below `limit`.
  std::optional<double> DistanceInBox(const Point3d& p, double reach, double limit) const;

private:
  std::vector<Point3d> points;
  BoxHierarchy tree;
};

}  // namespace kelmor
