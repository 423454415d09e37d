#pragma once

#include <cstdint>

#include "foundation/containers/bag_hash_table.h"
#include "mesh/mesh.h"
#include "refinement/refinement.h"

namespace kelmor {

/// The edges that one refinement splits, each with its one new point.
///
/// A point is made at the plain midpoint by whoever asks first. It moves onto the geometry when a
/// surface element or a segment asks for it, and a segment has the last word.
class SplitEdges {
public:
  /// The point on an edge of a surface element, with its geometry info on that element's face.
  struct SurfaceNode {
    int point = 0;
    int info = 0;
  };

  /// The number of buckets orders the new identified pairs, and with them the mesh file.
  SplitEdges(Mesh& target, const Refinement& adapter, int buckets)
      : mesh(target), geometry(adapter), between(buckets) {}

  /// The point on the edge, 0 when it is not split.
  int Find(int a, int b) const {
    const Split* split = between.Find(IndexPair(a, b).Sorted());
    return split != nullptr ? split->point : 0;
  }

  /// Takes a point that the mesh already has for that of the edge. It will not be moved.
  void Adopt(int a, int b, int point);

  /// Each splits the edge, unless it is split, and returns its point.
  int Inside(int a, int b) { return Entry(a, b).point; }
  /// The edge between nodes i and j of the element.
  SurfaceNode OnSurface(const SurfaceElement& element, int i, int j);
  int OnSegment(const Segment& segment);

  /// The element with the points of all its edges as middle nodes.
  SurfaceElement WithMiddleNodes(const SurfaceElement& triangle);
  Element WithMiddleNodes(const Element& tet);

  /// Replaces each segment on a split edge by its first half, and appends the second.
  /// Returns whether there was one.
  bool HalveSegments();

  /// Identifies the new points of edges whose ends are identified.
  void IdentifyNewPoints();

  /// Calls `visit` with the ends of each split edge.
  template <typename Visit>
  void ForEachSplit(Visit visit) const {
    between.ForEach([&](const IndexPair& edge, const Split& /*split*/) { visit(edge); });
  }

  /// Grows the array to one pair for each point, and enters the ends of each new point's edge.
  void EnterParents(Array<IndexPair>& parents) const;

private:
  enum class Place : std::uint8_t { Midpoint, Surface, Final };

  struct Split {
    int point = 0;
    int face = 0;  // the face on which `info` holds
    int info = 0;
    Place place = Place::Midpoint;
  };

  Split& Entry(int a, int b);
  Refinement::EdgePoint PlaceOnSegment(const Segment& segment);

  Mesh& mesh;
  const Refinement& geometry;
  BagHashTable2<Split> between;
};

/// Whether a geometry's answer can be the middle of the curved edge from p1 to p2. A mesh that was
/// loaded over another geometry gets answers that lie anywhere.
inline bool IsPlausibleMidpoint(const Point3d& p, const Point3d& p1, const Point3d& p2) {
  return Dist2(p, Center(p1, p2)) <= Dist2(p1, p2);
}

}  // namespace kelmor
