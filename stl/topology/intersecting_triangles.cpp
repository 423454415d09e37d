#include "stl/topology/intersecting_triangles.h"

#include <map>

#include "foundation/geometry/intersection.h"
#include "foundation/search/search_tree.h"

namespace kelmor {
namespace {

/// The centre of a large fan to which the triangle belongs, or 0.
int HubOf(const STLTopology& surface, const STLTriangle& triangle) {
  constexpr int largeFan = 500;
  for (const int corner : triangle.corners) {
    if (surface.trigsperpoint.EntrySize(corner) >= largeFan) return corner;
  }
  return 0;
}

}  // namespace

// The boxes of a fan all meet at its centre. So each large fan has a tree of its own, which its own
// triangles need not search.
Array<IndexPair> FindIntersectingTriangles(const STLTopology& surface) {
  std::map<int, BoxSearchTree> treeOfHub;
  for (const int trig : surface.triangles.Indices()) {
    const STLTriangle& triangle = surface.triangles[trig];
    const Vec3d margin = 0.001 * (triangle.box.PMax() - triangle.box.PMin());
    treeOfHub.try_emplace(HubOf(surface, triangle), surface.boundingbox)
        .first->second.Insert(triangle.box.PMin() - margin, triangle.box.PMax() + margin, trig);
  }

  Array<IndexPair> pairs;
  for (const int trig : surface.triangles.Indices()) {
    const STLTriangle& triangle = surface.triangles[trig];
    const TriangleCorners corners = triangle.CornerPoints(surface.points);
    const auto test = [&](int number) {
      const STLTriangle& other = surface.triangles[number];
      const auto [a, b, c] = other.corners;
      if (triangle.HasCorner(a) || triangle.HasCorner(b) || triangle.HasCorner(c)) return;
      if (IntersectTriangleTriangle(corners, other.CornerPoints(surface.points))) {
        pairs.Append({trig, number});
      }
    };
    for (const auto& [hub, tree] : treeOfHub) {
      if (triangle.HasCorner(hub)) continue;
      tree.ForEachIntersecting(triangle.box.PMin(), triangle.box.PMax(), test);
    }
  }
  return pairs;
}

}  // namespace kelmor
