/*
 * Works in two phases: it first picks the edges to halve from the mesh as it stands, then adds
 * their middle points and cuts the segments. One flagged segment stands for each edge in the
 * tests, but the cut goes through all segments with that edge number, so that the faces along the
 * edge keep sharing its points.
 */
#include "geometry/csg/edges/short_edges.h"

#include "foundation/containers/index_bit_set.h"
#include "foundation/containers/index_map.h"
#include "foundation/messages/messages.h"
#include "foundation/search/search_tree.h"
#include "geometry/csg/model/csg_model.h"
#include "mesh/mesh.h"

namespace kelmor {

namespace {

// As a part of the segment's length.
constexpr double onSegmentDistance = 1e-4;

IndexPair Ends(const Segment& segment) { return IndexPair(segment.p1, segment.p2).Sorted(); }

/// The one segment that stands for each edge of a single piece.
Array<Segment> SingleSegments(const Mesh& mesh) {
  Array<Segment> pieces;
  IndexMap<int, int> pieceCount;
  for (const Segment& segment : mesh.segments) {
    if (!segment.flags.alongEdge && !segment.flags.againstEdge) continue;
    if (++pieceCount[segment.edgenr] == 1) pieces.Append(segment);
  }
  // An edge enters the list at its first flagged segment, before its count is known, so the longer
  // ones are taken out afterwards.
  pieces.DeleteIf([&](const Segment& segment) { return pieceCount[segment.edgenr] > 1; });
  return pieces;
}

bool PassesThroughPoint(const Mesh& mesh, const PointSearchTree& tree, const IndexPair& ends) {
  const Point3d& a = mesh.points[ends.i1];
  const Vec3d chord = mesh.points[ends.i2] - a;
  const double tolerance = onSegmentDistance * chord.Length();
  const Box3d box = Enlarged({a, a + chord}, tolerance);
  return tree.AnyIntersecting(box.PMin(), box.PMax(), [&](int point) {
    const Vec3d offset = mesh.points[point] - a;
    // The box only preselects. For a chord of length 2 the tolerance is 2e-4, so a point 1 along
    // and 1e-4 aside has `along` 0.5 and counts as a hit.
    const double along = (offset * chord) / chord.Length2();
    if (ends.Contains(point) || along <= 0 || along >= 1 ||
        (offset - along * chord).Length() >= tolerance) {
      return false;
    }
    PrintWarning("Point on edge !!!");
    OutputMessage(Join("seg: ", ends.i1, ", ", ends.i2, ", p = ", point, "\n"));
    return true;
  });
}

}  // namespace

void SplitShortEdges(const CsgModel& model, const Array<int>& originals, Mesh& mesh) {
  const Array<Segment> singles = SingleSegments(mesh);
  IndexMap<IndexPair, int> edgesBetween;
  for (const Segment& segment : singles) ++edgesBetween[Ends(segment)];
  PointSearchTree tree(mesh.GetBox());
  for (const int i : mesh.points.Indices()) tree.Insert(mesh.points[i], i);

  // Marked by original, not by edge, so that a hit on one copy also halves the others.
  IndexBitSet toSplit(originals.Size());
  for (const Segment& segment : singles) {
    if (edgesBetween[Ends(segment)] > 1 || PassesThroughPoint(mesh, tree, Ends(segment))) {
      toSplit.Add(originals[segment.edgenr]);
    }
  }

  IndexMap<int, int> middleOfEdge;
  for (const Segment& segment : singles) {
    if (!toSplit.IsIn(originals[segment.edgenr])) continue;
    Point3d middle = Center(mesh.points[segment.p1], mesh.points[segment.p2]);
    ProjectToEdge(*model.GetSurface(segment.surfnr1), *model.GetSurface(segment.surfnr2), middle);
    middleOfEdge.Set(segment.edgenr, mesh.AddPoint(middle));
  }

  for (const int i : mesh.segments.Indices()) {
    const int* middle = middleOfEdge.Find(mesh.segments[i].edgenr);
    if (!middle) continue;
    // Copied before the change, to keep the old end: 3 to 7 with middle 12 becomes 3 to 12 and 12
    // to 7, and both halves keep the direction and the face data.
    Segment second = mesh.segments[i];
    mesh.segments[i].p2 = second.p1 = *middle;
    mesh.AddSegment(second);
  }
}

}  // namespace kelmor
