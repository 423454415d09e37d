#include "meshing/volume/inner_point.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelmor {
namespace {

constexpr double minRelativeDepth = 0.001;
constexpr double minDeterminant = 1e-10;

struct FacePlane {
  Vec3d normal;
  double offset = 0;

  /// The signed distance; negative inside the cavity.
  double Value(const Point3d& p) const { return normal * Vec3d(p) + offset; }
};

/// The point that has the same signed distance from four planes.
std::optional<Point3d> EquidistantPoint(const FacePlane& a, const FacePlane& b, const FacePlane& c,
                                        const FacePlane& d) {
  const Vec3d u = a.normal - b.normal;
  const Vec3d v = a.normal - c.normal;
  const Vec3d w = a.normal - d.normal;
  const double det = Determinant(u, v, w);
  if (std::abs(det) <= minDeterminant) return std::nullopt;
  return Point3d(((b.offset - a.offset) * Cross(v, w) + (c.offset - a.offset) * Cross(w, u) +
                  (d.offset - a.offset) * Cross(u, v)) /
                 det);
}

/// The largest signed distance of p from the planes, or some value of at least `bound`. The search
/// starts at `first`, one of the planes that p is equally far from: most such points are no deeper
/// than the bound, and that one plane shows it. Next comes `refuter`, the plane that showed it for
/// the last point that `first` did not: the points of one cavity tend to stick out of the same
/// plane. It becomes the plane that shows it this time. The order changes nothing in a value
/// below the bound, which is the largest of them all.
double LargestValue(const std::vector<FacePlane>& planes, const FacePlane& first, const Point3d& p,
                    double bound, const FacePlane*& refuter) {
  double largest = std::max(first.Value(p), refuter->Value(p));
  if (largest >= bound) return largest;
  for (const FacePlane& plane : planes) {
    largest = std::max(largest, plane.Value(p));
    if (largest >= bound) {
      refuter = &plane;
      break;
    }
  }
  return largest;
}

}  // namespace

// The deepest point is the optimum of a linear programme in four unknowns, the point and its
// depth, so four planes are equally far from it. The search tries every four.
std::optional<Point3d> ComputeInnerPoint(const Array<Point3d>& points,
                                         const Array<SurfaceElement>& faces) {
  std::vector<FacePlane> planes;
  planes.reserve(faces.size());
  double longestEdge = 0;
  for (const SurfaceElement& face : faces) {
    const Point3d& a = points[face.PNum(1)];
    Vec3d normal = Cross(points[face.PNum(2)] - a, points[face.PNum(3)] - a);
    normal /= normal.Length();
    planes.push_back({normal, -(normal * Vec3d(a))});
    for (int i = 1; i <= 3; i++) {
      longestEdge = std::max(longestEdge, Dist(points[face.PNum(i)], points[face.PNumMod(i + 1)]));
    }
  }

  std::optional<Point3d> deepest;
  double best = -minRelativeDepth * longestEdge;
  const FacePlane* refuter = planes.data();
  for (auto i = planes.begin(); i != planes.end(); ++i) {
    for (auto j = i + 1; j != planes.end(); ++j) {
      for (auto k = j + 1; k != planes.end(); ++k) {
        for (auto l = k + 1; l != planes.end(); ++l) {
          const std::optional<Point3d> p = EquidistantPoint(*i, *j, *k, *l);
          if (!p) continue;
          const double value = LargestValue(planes, *i, *p, best, refuter);
          if (value < best) {
            best = value;
            deepest = p;
          }
        }
      }
    }
  }
  return deepest;
}

}  // namespace kelmor
