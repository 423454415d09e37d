#pragma once

#include <span>
#include <vector>

#include "foundation/containers/index_map.h"

namespace kelmor {

class Mesh;

/// Finds what belongs to one face of a mesh without a sweep of the whole mesh, which a part with
/// thousands of faces cannot afford once per face.
///
/// The mesher and the optimiser make one for themselves when they are given none. A loop over
/// faces makes one before it starts and hands it to every call. The index follows the mesh while
/// records are appended, marked deleted or changed within their face; whoever removes or reorders
/// records, changes a segment's ends or collects the open segments anew calls `Rebuild`.
class SurfaceIndex {
public:
  explicit SurfaceIndex(const Mesh& indexedMesh);

  /// Takes in the records that were appended since the last call.
  void Update();
  void Rebuild();

  /// The numbers of the face's surface elements, ascending. Some may have been deleted since.
  std::span<const int> ElementsOfFace(int face) const;
  /// The area of all surface elements, each as it was when it was taken in.
  double Area() const { return area; }
  /// Whether a segment or an open segment joins the two points, in either direction.
  bool IsBoundaryEdge(int point1, int point2) const {
    return boundaryEdges.Used(IndexPair(point1, point2).Sorted());
  }
  /// Whether a segment (not counting open ones) ends at the point.
  bool IsSegmentEnd(int point) const {
    return point < std::ssize(segmentEnds) && segmentEnds[point];
  }

private:
  const Mesh& mesh;
  int knownElements = 0;
  int knownSegments = 0;
  double area = 0;
  std::vector<std::vector<int>> elementsOfFace;
  IndexMap<IndexPair, bool> boundaryEdges;
  std::vector<bool> segmentEnds;
};

}  // namespace kelmor
