#include "meshing/volume/inner_point.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <vector>

namespace kelmor {
namespace {

constexpr double minRelativeDepth = 0.001;
constexpr double minDeterminant = 1e-10;
// A star of many faces is searched from a subset: it takes in so many planes at a time, of those
// that lie beyond its last point.
constexpr std::size_t planesAddedPerRound = 4;
// Nearer than this to the deepest point, in longest edges, another plane might be the one that
// rounding picks; and a quadruple's weight below this leaves the deepest point not the only one.
constexpr double relativeTieMargin = 1e-9;
constexpr double minWeight = 1e-9;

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

struct Deepest {
  std::optional<Point3d> point;
  double value = 0;  ///< Its largest signed distance; the bound when there is no point.
  std::array<int, 4> planes{};
};

/// The first of the points equally far from four of the planes, in their order, that lies deepest
/// behind them all, if it lies deeper than `bound`.
Deepest SearchQuadruples(const std::vector<FacePlane>& planes, double bound) {
  Deepest deepest{std::nullopt, bound};
  const FacePlane* refuter = planes.data();
  const int count = static_cast<int>(planes.size());
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      for (int k = j + 1; k < count; ++k) {
        for (int l = k + 1; l < count; ++l) {
          const std::optional<Point3d> p =
              EquidistantPoint(planes[i], planes[j], planes[k], planes[l]);
          if (!p) continue;
          const double value = LargestValue(planes, planes[i], *p, deepest.value, refuter);
          if (value < deepest.value) deepest = {p, value, {i, j, k, l}};
        }
      }
    }
  }
  return deepest;
}

/// The least weight, of four that sum to 1, that balances the outward normals of the four planes.
/// When none is negative, the normals surround the origin: no point lies deeper behind the four
/// than their equidistant point, nor behind any planes that include them. When none is small
/// either, no other point lies as deep.
double LeastBalancingWeight(const std::vector<FacePlane>& planes, const std::array<int, 4>& four) {
  const Vec3d& a = planes[std::size_t(four[0])].normal;
  const Vec3d& b = planes[std::size_t(four[1])].normal;
  const Vec3d& c = planes[std::size_t(four[2])].normal;
  const Vec3d& d = planes[std::size_t(four[3])].normal;
  // w_a a + w_b b + w_c c + w_d d = 0, up to a factor.
  const std::array weights = {Determinant(b, c, d), -Determinant(a, c, d), Determinant(a, b, d),
                              -Determinant(a, b, c)};
  const double sum = weights[0] + weights[1] + weights[2] + weights[3];
  if (sum == 0) return -1;
  double least = 1;
  for (const double weight : weights) least = std::min(least, weight / sum);
  return least;
}

/// For a star of many faces. The deepest point of some of the planes, if no other plane lies
/// beyond it, is the deepest of all: no point lies deeper behind fewer planes. So the search runs
/// over a subset, in the order of the whole, that takes in the planes that its last point lies
/// beyond. Where that point is not the only one so deep, or another plane comes close to it, the
/// first quadruple of the whole could be another, and the whole is searched.
std::optional<Point3d> SearchGrowingSubset(const std::vector<FacePlane>& planes, double bound,
                                           int startCount, double tieMargin) {
  const int count = static_cast<int>(planes.size());
  std::vector<int> chosen(std::size_t(std::min(count, startCount)));
  std::iota(chosen.begin(), chosen.end(), 0);
  std::vector<bool> isChosen(planes.size(), false);
  for (const int i : chosen) isChosen[std::size_t(i)] = true;
  std::vector<FacePlane> subset;
  std::vector<std::pair<double, int>> beyond;

  for (;;) {
    subset.clear();
    for (const int i : chosen) subset.push_back(planes[std::size_t(i)]);
    const Deepest deepest = SearchQuadruples(subset, std::numeric_limits<double>::infinity());
    if (!deepest.point) break;
    const double weight = LeastBalancingWeight(subset, deepest.planes);
    if (weight >= 0 && deepest.value >= bound) return std::nullopt;

    beyond.clear();
    bool isClose = false;
    for (int i = 0; i < count; ++i) {
      if (isChosen[std::size_t(i)]) continue;
      const double value = planes[std::size_t(i)].Value(*deepest.point);
      if (value > deepest.value) {
        beyond.emplace_back(value, i);
      } else if (value > deepest.value - tieMargin) {
        isClose = true;
      }
    }
    if (beyond.empty()) {
      for (int m = 0; m < static_cast<int>(subset.size()) && !isClose; ++m) {
        if (std::ranges::find(deepest.planes, m) != deepest.planes.end()) continue;
        isClose = subset[std::size_t(m)].Value(*deepest.point) > deepest.value - tieMargin;
      }
      if (isClose || weight < minWeight || deepest.value >= bound) break;
      return deepest.point;
    }
    const std::size_t added = std::min(beyond.size(), planesAddedPerRound);
    std::partial_sort(beyond.begin(), beyond.begin() + std::ptrdiff_t(added), beyond.end(),
                      std::greater<>());
    for (std::size_t a = 0; a < added; ++a) {
      chosen.push_back(beyond[a].second);
      isChosen[std::size_t(beyond[a].second)] = true;
    }
    std::ranges::sort(chosen);
  }
  return SearchQuadruples(planes, bound).point;
}

}  // namespace

// The deepest point is the optimum of a linear programme in four unknowns, the point and its
// depth, so four planes are equally far from it. The search tries every four, of all the faces
// or, for many, of a subset that is known to give the same point.
std::optional<Point3d> ComputeInnerPoint(const Array<Point3d>& points,
                                         const Array<SurfaceElement>& faces,
                                         int mostFacesSearchedWhole) {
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

  const double bound = -minRelativeDepth * longestEdge;
  if (faces.Size() <= mostFacesSearchedWhole) return SearchQuadruples(planes, bound).point;
  return SearchGrowingSubset(planes, bound, std::max(4, mostFacesSearchedWhole),
                             relativeTieMargin * longestEdge);
}

}  // namespace kelmor
