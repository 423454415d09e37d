#include "stl/topology/intersecting_triangles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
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
  OrientedBox() = default;
  /// Around some triangles, with the axes of the middle one.
  OrientedBox(const STLTopology& surface, std::span<const int> trigs) {
    const STLTriangle& middle = surface.triangles[trigs[trigs.size() / 2]];
    Start(surface, middle);
    Extent extent;
    for (const int trig : trigs) {
      for (const int point : surface.triangles[trig].corners) {
        for (int k = 0; k < 3; ++k) extent.Add(k, axes[k] * (surface.points[point] - centre), 0);
      }
    }
    Finish(surface, extent);
  }

  /// Around two boxes, with the axes of the middle one of some triangles that they hold.
  OrientedBox(const STLTopology& surface, std::span<const int> trigs, const OrientedBox& first,
              const OrientedBox& second) {
    Start(surface, surface.triangles[trigs[trigs.size() / 2]]);
    Extent extent;
    for (const OrientedBox* part : {&first, &second}) {
      for (int k = 0; k < 3; ++k) {
        double reach = 0;
        for (int j = 0; j < 3; ++j) reach += part->halfSizes[j] * std::abs(axes[k] * part->axes[j]);
        extent.Add(k, axes[k] * (part->centre - centre), reach);
      }
    }
    Finish(surface, extent);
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

private:
  /// Along each axis, measured from the first corner of the middle triangle.
  struct Extent {
    /// What lies within `reach` of `x` along axis `k`.
    void Add(int k, double x, double reach) {
      low[k] = std::min(low[k], x - reach);
      high[k] = std::max(high[k], x + reach);
    }

    std::array<double, 3> low{infinity, infinity, infinity};
    std::array<double, 3> high{-infinity, -infinity, -infinity};
  };

  static constexpr double infinity = std::numeric_limits<double>::infinity();

  void Start(const STLTopology& surface, const STLTriangle& middle) {
    axes = AxesOf(middle.CornerPoints(surface.points));
    centre = surface.points[middle.corners[0]];
  }

  void Finish(const STLTopology& surface, const Extent& extent) {
    // Far above the rounding of the centre, so that boxes which touch are never taken to be apart.
    const double margin = 1e-12 * (Dist(centre, Point3d()) + surface.boundingbox.Diameter());
    for (int k = 0; k < 3; ++k) {
      centre += 0.5 * (extent.low[k] + extent.high[k]) * axes[k];
      halfSizes[k] = 0.5 * (extent.high[k] - extent.low[k]) + margin;
    }
  }
};

/// A balanced tree of boxes that lie as the triangles do. With boxes along the coordinate axes,
/// each of the long thin triangles of a slanted cylinder would meet most of the others.
class TriangleTree {
public:
  explicit TriangleTree(const STLTopology& topology) : surface(topology) {
    centroids.resize(surface.triangles.Size() + 1);
    for (const int trig : surface.triangles.Indices()) {
      order.push_back(trig);
      centroids[trig] = surface.triangles[trig].centroid;
    }
    if (order.empty()) return;
    Build(order);
    positions.resize(order.size() + 1);
    for (std::size_t position = 0; position < order.size(); ++position) {
      positions[order[position]] = static_cast<int>(position);
    }
  }

  /// Calls `visit(trig, other)` once for each pair of triangles that may meet and have no common
  /// corner, in either order. Walking the tree against itself tests each
  /// pair of nodes once, where a search per triangle would descend from the root every time.
  template <typename Visit>
  void ForEachNearPair(const Visit& visit) const {
    if (nodes.empty()) return;
    std::vector<std::pair<std::size_t, std::size_t>> pending{{0, 0}};
    while (!pending.empty()) {
      const auto [i, j] = pending.back();
      pending.pop_back();
      const Node& a = nodes[i];
      const Node& b = nodes[j];
      if (i == j ? HasAny(a.commonCorners) : AreApart(a, b)) continue;
      const bool isLeafA = a.trigs.size() <= leafSize;
      const bool isLeafB = b.trigs.size() <= leafSize;
      if (isLeafA && isLeafB) {
        VisitLeaves(a, b, i == j, visit);
      } else if (i == j) {
        const std::size_t second = nodes[i + 1].next;
        pending.insert(pending.end(), {{i + 1, second}, {second, second}, {i + 1, i + 1}});
      } else if (!isLeafA && (isLeafB || a.trigs.size() >= b.trigs.size())) {
        pending.insert(pending.end(), {{nodes[i + 1].next, j}, {i + 1, j}});
      } else {
        pending.insert(pending.end(), {{i, nodes[j + 1].next}, {i, j + 1}});
      }
    }
  }

  /// Of the triangle in the order in which a search from the root meets the leaves.
  int Position(int trig) const { return positions[trig]; }

private:
  static constexpr std::size_t leafSize = 4;
  static constexpr std::size_t tightBoxSize = 64;

  struct Node {
    OrientedBox box;
    std::span<const int> trigs;
    /// Of all its triangles; 0 for none. No box keeps the triangles of a fan apart, but this does.
    std::array<int, 3> commonCorners;
    std::size_t next = 0;  ///< The first node after those below this one.
  };

  static bool HasAny(const std::array<int, 3>& points) {
    return std::ranges::any_of(points, [](int p) { return p != 0; });
  }

  bool HasAny(int trig, const std::array<int, 3>& points) const {
    return std::ranges::any_of(points, [&](int p) { return surface.triangles[trig].HasCorner(p); });
  }

  /// Whether no triangle of `a` can meet one of `b` without a common corner.
  static bool AreApart(const Node& a, const Node& b) {
    const bool shareCorner = std::ranges::any_of(a.commonCorners, [&](int p) {
      return p != 0 && std::ranges::find(b.commonCorners, p) != b.commonCorners.end();
    });
    return shareCorner || a.box.ShutsOut(b.box) || b.box.ShutsOut(a.box);
  }

  template <typename Visit>
  void VisitLeaves(const Node& a, const Node& b, bool isSame, const Visit& visit) const {
    const auto boxesOf = [&](const Node& leaf) {
      std::array<OrientedBox, leafSize> boxes;
      for (std::size_t k = 0; k < leaf.trigs.size(); ++k) {
        boxes[k] = {surface, leaf.trigs.subspan(k, 1)};
      }
      return boxes;
    };
    const std::array<OrientedBox, leafSize> boxesA = boxesOf(a);
    const std::array<OrientedBox, leafSize> boxesB = isSame ? boxesA : boxesOf(b);
    for (std::size_t k = 0; k < a.trigs.size(); ++k) {
      for (std::size_t l = isSame ? k + 1 : 0; l < b.trigs.size(); ++l) {
        const int trig = a.trigs[k];
        const int other = b.trigs[l];
        const bool mayMeet = !HasAny(trig, surface.triangles[other].corners) &&
                             !boxesA[k].ShutsOut(boxesB[l]) && !boxesB[l].ShutsOut(boxesA[k]);
        if (mayMeet) visit(trig, other);
      }
    }
  }

  /// Below some size, a box is taken around the triangles themselves, and above it around the
  /// boxes of the two halves: a little looser, but then each level of the tree costs only its
  /// nodes, not all triangles again.
  void Build(std::span<int> trigs) {
    SplitAtMedian(trigs);
    const std::size_t index = nodes.size();
    nodes.push_back({{}, trigs, {}});
    if (trigs.size() <= leafSize) {
      std::array<int, 3> common = surface.triangles[trigs.front()].corners;
      for (int& point : common) {
        const auto hasPoint = [&](int trig) { return surface.triangles[trig].HasCorner(point); };
        if (!std::ranges::all_of(trigs, hasPoint)) point = 0;
      }
      nodes[index].commonCorners = common;
    } else {
      Build(trigs.first(trigs.size() / 2));
      const std::size_t second = nodes.size();
      Build(trigs.subspan(trigs.size() / 2));
      std::array<int, 3> common = nodes[index + 1].commonCorners;
      for (int& point : common) {
        if (std::ranges::find(nodes[second].commonCorners, point) ==
            nodes[second].commonCorners.end())
          point = 0;
      }
      nodes[index].commonCorners = common;
      if (trigs.size() > tightBoxSize) {
        nodes[index].box = OrientedBox(surface, trigs, nodes[index + 1].box, nodes[second].box);
      }
    }
    if (trigs.size() <= tightBoxSize) nodes[index].box = OrientedBox(surface, trigs);
    nodes[index].next = nodes.size();
  }

  /// Along the coordinate in which the centroids spread most.
  void SplitAtMedian(std::span<int> trigs) const {
    Box3d spread = Box3d::Empty();
    for (const int trig : trigs) spread.AddPoint(centroids[trig]);
    const Vec3d size = spread.PMax() - spread.PMin();
    const int axis = std::max({1, 2, 3}, [&](int j, int k) { return size.X(j) < size.X(k); });
    std::ranges::nth_element(trigs, trigs.begin() + std::ssize(trigs) / 2, {},
                             [&](int trig) { return centroids[trig].X(axis); });
  }

  const STLTopology& surface;
  /// By triangle: the splits read them level after level, and so from a short table.
  std::vector<Point3d> centroids;
  std::vector<int> order;
  std::vector<int> positions;  ///< In `order`, by triangle.
  std::vector<Node> nodes;
};

}  // namespace

Array<IndexPair> FindIntersectingTriangles(const STLTopology& surface) {
  const TriangleTree tree(surface);
  std::vector<IndexPair> found;
  tree.ForEachNearPair([&](int trig, int other) {
    const TriangleCorners corners = surface.triangles[trig].CornerPoints(surface.points);
    const TriangleCorners otherCorners = surface.triangles[other].CornerPoints(surface.points);
    // The test need not give the same answer both ways round, so each order is asked.
    if (IntersectTriangleTriangle(corners, otherCorners)) found.emplace_back(trig, other);
    if (IntersectTriangleTriangle(otherCorners, corners)) found.emplace_back(other, trig);
  });
  // By triangle, and for each in the order in which a search down the tree meets the others.
  std::ranges::sort(
      found, {}, [&](const IndexPair& pair) { return std::pair(pair.i1, tree.Position(pair.i2)); });
  Array<IndexPair> pairs;
  for (const IndexPair& pair : found) pairs.Append(pair);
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
  // Each pair once, lower triangle first; the test may find it in one order only.
  Array<std::pair<IndexPair, Point3d>> meetings;
  std::set<std::pair<int, int>> met;
  for (const auto [trig, other] : FindIntersectingTriangles(surface)) {
    const auto [lower, upper] = std::minmax(trig, other);
    if (met.emplace(lower, upper).second) {
      meetings.Append({{lower, upper}, MeetingPoint(surface, lower, upper)});
    }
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
