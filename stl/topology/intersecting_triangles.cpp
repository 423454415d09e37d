#include "stl/topology/intersecting_triangles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "foundation/geometry/intersection.h"

namespace kelmor {
namespace {

using Axes = std::array<Vec3d, 3>;

/// Along the longest side of a triangle, across it, and upright on the triangle. They are
/// orthonormal even where it has no area.
Axes AxesOf(const TriangleCorners& corners) {
  const auto [a, b, c] = corners;
  const auto isShorter = [](const Vec3d& u, const Vec3d& v) { return u.Length2() < v.Length2(); };
  const Vec3d longest = std::max({b - a, c - b, a - c}, isShorter);
  const Vec3d along = longest.Length() > 0 ? longest.Normalized() : Vec3d(1, 0, 0);
  const Vec3d side = Cross(Cross(b - a, c - a).Normalized(), along);
  const Vec3d across = side.Length() > 0.5 ? side.Normalized() : along.GetNormal();
  return {along, across, Cross(along, across)};
}

struct OrientedBox {
  /// Around some triangles, with the axes of the middle one.
  OrientedBox(const STLTopology& surface, std::span<const int> trigs) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const STLTriangle& middle = surface.triangles[trigs[trigs.size() / 2]];
    axes = AxesOf(middle.CornerPoints(surface.points));
    std::array<double, 3> low{infinity, infinity, infinity};
    std::array<double, 3> high{-infinity, -infinity, -infinity};
    centre = surface.points[middle.corners[0]];
    for (const int trig : trigs) {
      for (const int point : surface.triangles[trig].corners) {
        for (int k = 0; k < 3; ++k) {
          const double x = axes[k] * (surface.points[point] - centre);
          low[k] = std::min(low[k], x);
          high[k] = std::max(high[k], x);
        }
      }
    }
    // Far above the rounding of the centre, so that boxes which touch are never taken to be apart.
    const double margin = 1e-12 * (Dist(centre, Point3d()) + surface.boundingbox.Diameter());
    for (int k = 0; k < 3; ++k) {
      centre += 0.5 * (low[k] + high[k]) * axes[k];
      halfSizes[k] = 0.5 * (high[k] - low[k]) + margin;
    }
  }

  /// Whether `other` lies wholly beyond one of the six sides.
  bool ShutsOut(const OrientedBox& other) const {
    for (int k = 0; k < 3; ++k) {
      double reach = halfSizes[k];
      for (int j = 0; j < 3; ++j) reach += other.halfSizes[j] * std::abs(axes[k] * other.axes[j]);
      if (std::abs(axes[k] * (other.centre - centre)) > reach) return true;
    }
    return false;
  }

  Axes axes;
  Point3d centre;
  std::array<double, 3> halfSizes{};
};

/// A balanced tree of boxes that lie as the triangles do. With boxes along the coordinate axes,
/// each of the long thin triangles of a slanted cylinder would meet most of the others.
class TriangleTree {
public:
  explicit TriangleTree(const STLTopology& topology) : surface(topology) {
    for (const int trig : surface.triangles.Indices()) order.push_back(trig);
    if (!order.empty()) Build(order);
  }

  /// Calls `visit(other)` for all triangles that meet `trig` without a common corner, and some
  /// more.
  template <typename Visit>
  void ForEachNear(int trig, const Visit& visit) const {
    const OrientedBox box(surface, {&trig, 1});
    for (std::size_t i = 0; i < nodes.size();) {
      const Node& node = nodes[i];
      const bool isApart =
          HasAny(trig, node.commonCorners) || node.box.ShutsOut(box) || box.ShutsOut(node.box);
      i = isApart ? node.next : i + 1;
      if (isApart || node.trigs.size() > leafSize) continue;
      for (const int other : node.trigs) {
        if (!HasAny(trig, surface.triangles[other].corners)) visit(other);
      }
    }
  }

private:
  static constexpr std::size_t leafSize = 4;

  struct Node {
    OrientedBox box;
    std::span<const int> trigs;
    /// Of all its triangles; 0 for none. No box keeps the triangles of a fan apart, but this does.
    std::array<int, 3> commonCorners;
    std::size_t next = 0;  ///< The first node after those below this one.
  };

  bool HasAny(int trig, const std::array<int, 3>& points) const {
    return std::ranges::any_of(points, [&](int p) { return surface.triangles[trig].HasCorner(p); });
  }

  void Build(std::span<int> trigs) {
    SplitAtMedian(trigs);
    std::array<int, 3> common = surface.triangles[trigs.front()].corners;
    for (int& point : common) {
      const auto hasPoint = [&](int trig) { return surface.triangles[trig].HasCorner(point); };
      if (!std::ranges::all_of(trigs, hasPoint)) point = 0;
    }
    const std::size_t index = nodes.size();
    nodes.push_back({OrientedBox(surface, trigs), trigs, common});
    if (trigs.size() > leafSize) {
      Build(trigs.first(trigs.size() / 2));
      Build(trigs.subspan(trigs.size() / 2));
    }
    nodes[index].next = nodes.size();
  }

  /// Along the coordinate in which the centroids spread most.
  void SplitAtMedian(std::span<int> trigs) const {
    Box3d spread = Box3d::Empty();
    for (const int trig : trigs) spread.AddPoint(surface.triangles[trig].centroid);
    const Vec3d size = spread.PMax() - spread.PMin();
    const int axis = std::max({1, 2, 3}, [&](int j, int k) { return size.X(j) < size.X(k); });
    std::ranges::nth_element(trigs, trigs.begin() + std::ssize(trigs) / 2, {},
                             [&](int trig) { return surface.triangles[trig].centroid.X(axis); });
  }

  const STLTopology& surface;
  std::vector<int> order;
  std::vector<Node> nodes;
};

}  // namespace

Array<IndexPair> FindIntersectingTriangles(const STLTopology& surface) {
  const TriangleTree tree(surface);
  Array<IndexPair> pairs;
  for (const int trig : surface.triangles.Indices()) {
    const TriangleCorners corners = surface.triangles[trig].CornerPoints(surface.points);
    tree.ForEachNear(trig, [&](int other) {
      const TriangleCorners otherCorners = surface.triangles[other].CornerPoints(surface.points);
      if (IntersectTriangleTriangle(corners, otherCorners)) pairs.Append({trig, other});
    });
  }
  return pairs;
}

namespace {

/// The representative of a triangle's crossing, with paths halved on the way.
int Root(Array<int>& parent, int trig) {
  while (parent[trig] != trig) trig = parent[trig] = parent[parent[trig]];
  return trig;
}

/// A point where the triangles pass through each other or overlap in a plane; else, where they
/// only touch, the centroid of the smaller.
Point3d MeetingPoint(const STLTopology& surface, int trig, int other) {
  const STLTriangle& first = surface.triangles[trig];
  const STLTriangle& second = surface.triangles[other];
  const TriangleCorners a = first.CornerPoints(surface.points);
  const TriangleCorners b = second.CornerPoints(surface.points);
  if (const auto p = CrossingPoint(a, b)) return *p;
  if (const auto p = OverlapInPlane(a, b)) return *p;
  return first.radius <= second.radius ? first.centroid : second.centroid;
}

}  // namespace

Array<SurfaceCrossing> FindCrossings(const STLTopology& surface) {
  Array<std::pair<IndexPair, Point3d>> meetings;
  for (const auto [trig, other] : FindIntersectingTriangles(surface)) {
    if (trig < other) meetings.Append({{trig, other}, MeetingPoint(surface, trig, other)});
  }

  Array<int> parent(surface.triangles.Size());
  for (const int trig : parent.Indices()) parent[trig] = trig;
  for (const auto& [pair, p] : meetings) {
    const int a = Root(parent, pair.i1);
    const int b = Root(parent, pair.i2);
    parent[std::max(a, b)] = std::min(a, b);
  }

  Array<SurfaceCrossing> crossings;
  Array<int> crossingOfRoot(surface.triangles.Size());
  for (const auto& [pair, p] : meetings) {
    const int root = Root(parent, pair.i1);
    if (crossingOfRoot[root] == 0) crossingOfRoot[root] = crossings.Append({root, p});
    SurfaceCrossing& crossing = crossings[crossingOfRoot[root]];
    const STLTriangle& first = surface.triangles[pair.i1];
    const STLTriangle& second = surface.triangles[pair.i2];
    const STLTriangle& smaller = first.radius <= second.radius ? first : second;
    for (const Point3d& corner : smaller.CornerPoints(surface.points)) {
      crossing.extent.AddPoint(corner);
    }
  }
  std::ranges::sort(crossings, {}, &SurfaceCrossing::trig);
  return crossings;
}

}  // namespace kelmor
