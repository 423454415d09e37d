#pragma once

#include "foundation/containers/array.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// The right-handed frame of a triangle, with a length `h` as its unit: the first corner is the
/// origin, the second lies on the positive x axis and the third in the upper half of z = 0.
class ReferenceTransform3d {
public:
  void Set(const Point3d& p1, const Point3d& p2, const Point3d& p3, double h);

  Point3d ToPlain(const Point3d& p) const {
    const Vec3d v = p - origin;
    return {v * exOverH, v * eyOverH, v * ezOverH};
  }
  /// Gives `plainPoints` the size of `points`.
  void ToPlain(const Array<Point3d>& points, Array<Point3d>& plainPoints) const;

  Point3d FromPlain(const Point3d& plain) const {
    return origin + plain.x * exTimesH + plain.y * eyTimesH + plain.z * ezTimesH;
  }

private:
  Point3d origin;
  Vec3d exTimesH, eyTimesH, ezTimesH;
  Vec3d exOverH, eyOverH, ezOverH;
};

}  // namespace kelmor
