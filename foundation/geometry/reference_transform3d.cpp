/*
 * Builds an orthonormal frame from three corners and keeps it scaled by h and by 1/h, so that
 * mapping either way needs no division.
 */
#include "foundation/geometry/reference_transform3d.h"

namespace kelmor {

void ReferenceTransform3d::Set(const Point3d& p1, const Point3d& p2, const Point3d& p3, double h) {
  Vec3d ex = p2 - p1;
  ex /= ex.Length();
  Vec3d ey = p3 - p1;
  // Leaves only the part across ex, which is zero, with no direction to normalise, if the corners
  // are collinear.
  ey -= (ey * ex) * ex;
  ey /= ey.Length();
  const Vec3d ez = Cross(ex, ey);

  origin = p1;
  exTimesH = h * ex;
  eyTimesH = h * ey;
  ezTimesH = h * ez;
  exOverH = (1 / h) * ex;
  eyOverH = (1 / h) * ey;
  ezOverH = (1 / h) * ez;
}

void ReferenceTransform3d::ToPlain(const Array<Point3d>& points,
                                   Array<Point3d>& plainPoints) const {
  plainPoints.SetSize(points.Size());
  for (const int i : points.Indices()) plainPoints[i] = ToPlain(points[i]);
}

}  // namespace kelmor
