#include "foundation/geometry/distance.h"

#include "foundation/geometry/small_solvers.h"

namespace kelmor {
namespace {

// Below this squared sine of its first angle, rounding leaves a triangle no plane to project on.
constexpr double flatTriangleSine2 = 1e-14;

template <class Point>
double SqrDistPointSegment(const Point& a, const Point& b, const Point& p) {
  const auto d = b - a;
  const double along = d * (p - a);
  if (along <= 0) return Dist2(p, a);
  if (along >= d.Length2()) return Dist2(p, b);
  // By the foot of p: a difference of squares would drown a small distance from a long segment.
  return Dist2(p, a + (along / d.Length2()) * d);
}

}  // namespace

double SqrDistPointSegment2d(const Point2d& a, const Point2d& b, const Point2d& p) {
  return SqrDistPointSegment(a, b, p);
}

double SqrDistPointSegment3d(const Point3d& a, const Point3d& b, const Point3d& p) {
  return SqrDistPointSegment(a, b, p);
}

double SqrDistPointTriangle(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                            const Point3d& p) {
  const Vec3d e1 = p2 - p1;
  const Vec3d e2 = p3 - p1;
  const GramMatrix gram(e1, e2);
  if (gram.det <= flatTriangleSine2 * gram.aa * gram.bb) {
    return std::min({SqrDistPointSegment(p1, p2, p), SqrDistPointSegment(p1, p3, p),
                     SqrDistPointSegment(p2, p3, p)});
  }

  const auto [s, t] = gram.Solve(e1 * (p - p1), e2 * (p - p1));
  if (s >= 0 && t >= 0 && s + t <= 1) return Dist2(p, p1 + s * e1 + t * e2);

  // The nearest point lies on an edge whose line separates the projection from the triangle.
  double nearest = Dist2(p, p1);
  if (s < 0) nearest = std::min(nearest, SqrDistPointSegment(p1, p3, p));
  if (t < 0) nearest = std::min(nearest, SqrDistPointSegment(p1, p2, p));
  if (s + t > 1) nearest = std::min(nearest, SqrDistPointSegment(p2, p3, p));
  return nearest;
}

}  // namespace kelmor
