/*
 * Answers how near a fixed set of points comes to a given one. Each point enters the tree as a box
 * without extent, so a tree item is also an index into `points`. Both queries keep a squared limit
 * that shrinks as closer points turn up.
 */
#include "stl/charts/point_cloud.h"

#include <cmath>
#include <utility>

namespace kelmor {

PointCloud::PointCloud(std::vector<Point3d> cloud)
    : points(std::move(cloud)), tree(std::vector<Box3d>(points.begin(), points.end())) {}

bool PointCloud::ComesWithin(const Point3d& p, double distance) const {
  double reach2 = distance * distance;
  bool found = false;
  tree.SearchNear(p, reach2, [&](int item) {
    if (Dist2(p, points[item]) >= reach2) return;
    found = true;
    // No squared distance is below zero, so later items fail the test above.
    reach2 = 0;
  });
  return found;
}

std::optional<double> PointCloud::DistanceInBox(const Point3d& p, double reach,
                                                double limit) const {
  Box3d box(p);
  box.Increase(reach);
  // A corner of the box is about 1.73 times `reach` away, so twice `reach` cuts off none of its
  // points.
  const double radius = std::min(limit, 2 * reach);
  double nearest2 = radius * radius;
  tree.SearchNear(p, nearest2, [&](int item) {
    if (box.Contains(points[item])) nearest2 = std::min(nearest2, Dist2(p, points[item]));
  });
  if (nearest2 == radius * radius) return std::nullopt;
  return std::sqrt(nearest2);
}

}  // namespace kelmor
