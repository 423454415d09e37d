/*
 * Lays a triangle in space out in a plane, with p1 at the origin and p2 on the positive x axis,
 * and passes it to the plane measure.
 */
#include "meshing/optimize/triangle_badness.h"

namespace kelmor {

double CalcTriangleBadness(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                           double metricWeight, double h) {
  const Vec3d along = (p2 - p1).Normalized();
  const Vec3d b = p3 - p1;
  const double foot = b * along;
  // A length is never negative, so the order of the corners does not matter here.
  const double height = (b - foot * along).Length();
  return CalcTriangleBadness(Vec2d(Dist(p1, p2), 0), Vec2d(foot, height), metricWeight, h).badness;
}

double CalcTriangleBadness(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Vec3d& n,
                           double metricWeight, double h) {
  const Vec3d a = p2 - p1;
  const Vec3d b = p3 - p1;
  const Vec3d u = (a - (a * n) * n).Normalized();
  // If the corners run clockwise against n, v * b is negative, and so is the area, which yields
  // flatTriangleBadness.
  const Vec3d v = Cross(n, u);
  return CalcTriangleBadness(Vec2d(u * a, 0), Vec2d(u * b, v * b), metricWeight, h).badness;
}

}  // namespace kelmor
