/*
 * Keeps lookups from faces to elements, of boundary edges and of segment ends, along with a
 * running area. `Update` goes on from two counters, so it reads just the records past them;
 * `Rebuild` zeroes these, enters the open segments and lets `Update` read the rest. If the mesh
 * has shrunk below a counter, `Update` turns to `Rebuild`, whose zeroed counters keep the two from
 * calling each other endlessly.
 */
#include "meshing/surface/surface_index.h"

#include "mesh/mesh.h"

namespace kelmor {
namespace {

double ElementArea(const SurfaceElement& element, const Array<Point3d>& points) {
  const auto spoke = [&](int i) { return points[element.PNum(i)] - points[element.PNum(1)]; };
  double doubled = Cross(spoke(2), spoke(3)).Length();
  // A quadrilateral is split along its diagonal from corner 1 to 3: a unit square gives 1 + 1,
  // halved to 1.
  if (element.np == 4) doubled += Cross(spoke(3), spoke(4)).Length();
  return doubled / 2;
}

}  // namespace

SurfaceIndex::SurfaceIndex(const Mesh& indexedMesh) : mesh(indexedMesh) { Rebuild(); }

void SurfaceIndex::Rebuild() {
  knownElements = knownSegments = 0;
  area = 0;
  elementsOfFace.clear();
  boundaryEdges = IndexMap<IndexPair, bool>(mesh.segments.Size());
  segmentEnds.clear();
  for (const Segment& open : mesh.openSegments) {
    boundaryEdges.Insert(IndexPair(open.p1, open.p2).Sorted());
  }
  Update();
}

void SurfaceIndex::Update() {
  if (mesh.surfaceElements.Size() < knownElements || mesh.segments.Size() < knownSegments) {
    return Rebuild();
  }
  while (knownElements < mesh.surfaceElements.Size()) {
    const SurfaceElement& element = mesh.surfaceElements[++knownElements];
    if (element.IsDeleted()) continue;
    if (element.index >= std::ssize(elementsOfFace)) elementsOfFace.resize(element.index + 1);
    elementsOfFace[element.index].push_back(knownElements);
    area += ElementArea(element, mesh.points);
  }
  while (knownSegments < mesh.segments.Size()) {
    const Segment& segment = mesh.segments[++knownSegments];
    if (segment.IsDeleted()) continue;
    const IndexPair edge = IndexPair(segment.p1, segment.p2).Sorted();
    boundaryEdges.Insert(edge);
    // Sorting made `i2` the larger number, so one resize covers both ends.
    if (edge.i2 >= std::ssize(segmentEnds)) segmentEnds.resize(edge.i2 + 1);
    segmentEnds[edge.i1] = segmentEnds[edge.i2] = true;
  }
}

// The span points into the index, so a later `Update` or `Rebuild` can invalidate it.
std::span<const int> SurfaceIndex::ElementsOfFace(int face) const {
  if (face >= std::ssize(elementsOfFace)) return {};
  return elementsOfFace[face];
}

}  // namespace kelmor
