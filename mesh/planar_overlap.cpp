#include "mesh/planar_overlap.h"

#include <algorithm>

#include "foundation/geometry/intersection.h"
#include "foundation/search/search_tree.h"

namespace kelmor {
namespace {

// How far a corner may reach over an edge, as a share of the edge's length, and still only touch.
constexpr double touchTolerance = 1e-6;

double DoubledArea(const Point3d& a, const Point3d& b, const Point3d& c) {
  return Cross(b - a, c - a).z;
}

/// Calls `visit` with counter-clockwise triangles that make up the element.
template <typename Visitor>
void ForEachTriangle(const Mesh& mesh, const SurfaceElement& element, Visitor visit) {
  const auto corner = [&](int k) { return mesh.points[element.PNumMod(k)]; };
  const auto turnsLeftAfter = [&](int k) {
    return DoubledArea(corner(k), corner(k + 1), corner(k + 2)) > 0;
  };
  // A quadrilateral with a reflex corner must be cut through it.
  const int first = turnsLeftAfter(1) && turnsLeftAfter(3) ? 1 : 2;
  for (int k = first; k < first + element.NumCorners() - 2; ++k) {
    const TriangleCorners triangle{corner(first), corner(k + 1), corner(k + 2)};
    if (DoubledArea(triangle[0], triangle[1], triangle[2]) > 0) visit(triangle);
  }
}

bool HasSeparatingEdge(const TriangleCorners& triangle, const TriangleCorners& other) {
  for (int i = 0; i < 3; ++i) {
    const Point3d& from = triangle[i];
    const Point3d& to = triangle[(i + 1) % 3];
    const auto isOutside = [&](const Point3d& p) {
      return DoubledArea(from, to, p) <= touchTolerance * Dist2(from, to);
    };
    if (std::all_of(other.begin(), other.end(), isOutside)) return true;
  }
  return false;
}

Box3d BoxOf(const TriangleCorners& triangle) { return {triangle[0], triangle[1], triangle[2]}; }

struct RimTriangle {
  TriangleCorners corners;
  int element;
};

/// The triangles of the elements that have a segment for an edge.
Array<RimTriangle> TrianglesAtSegments(const Mesh& mesh) {
  IndexMap<IndexPair, bool> segmentEdges;
  for (const Segment& segment : mesh.segments) {
    if (!segment.IsDeleted()) segmentEdges.Insert(IndexPair(segment.p1, segment.p2).Sorted());
  }
  const auto isSegment = [&](const IndexPair& edge) { return segmentEdges.Used(edge.Sorted()); };

  Array<RimTriangle> rim;
  for (const int i : mesh.surfaceElements.Indices()) {
    const SurfaceElement& element = mesh.surfaceElements[i];
    const EdgeRing edges = element.Edges();
    if (element.IsDeleted() || std::none_of(edges.begin(), edges.end(), isSegment)) continue;
    ForEachTriangle(mesh, element, [&](const TriangleCorners& part) { rim.Append({part, i}); });
  }
  return rim;
}

}  // namespace

// The number of elements over a point changes only across a segment. So an area that is covered
// twice ends at one, and an element at that segment takes part in the overlap.
std::optional<IndexPair> FindPlanarOverlap(const Mesh& mesh) {
  const Array<RimTriangle> rim = TrianglesAtSegments(mesh);
  BoxSearchTree tree(mesh.GetBox());
  for (const int i : rim.Indices()) tree.Insert(BoxOf(rim[i].corners), i);

  std::optional<IndexPair> pair;
  for (int i = 1; i <= mesh.surfaceElements.Size() && !pair; ++i) {
    if (mesh.surfaceElements[i].IsDeleted()) continue;
    ForEachTriangle(mesh, mesh.surfaceElements[i], [&](const TriangleCorners& part) {
      const Box3d box = BoxOf(part);
      tree.ForEachIntersecting(box.PMin(), box.PMax(), [&](int near) {
        const RimTriangle& other = rim[near];
        if (other.element != i && !HasSeparatingEdge(part, other.corners) &&
            !HasSeparatingEdge(other.corners, part)) {
          pair = IndexPair(other.element, i);
        }
      });
    });
  }
  return pair;
}

}  // namespace kelmor
