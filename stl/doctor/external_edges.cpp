/*
 * Edits the doctor's list of external edges, one edge at a time or by whole feature lines. The
 * single-edge functions start from the selected side and ask the doctor directly. The bulk
 * functions first collect segments, then pass them to AddMissing or DeleteListed, which use a
 * hash-like set so that the list is not searched again for each edge. Direction never matters: 3,
 * 7 and 7, 3 are the same edge.
 */
#include "stl/doctor/external_edges.h"

#include <functional>

#include "foundation/containers/index_map.h"
#include "foundation/messages/messages.h"
#include "stl/doctor/selection.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

/// A set of undirected edges, which keeps operations on whole lines linear.
class EdgeSet {
public:
  explicit EdgeSet(const Array<IndexPair>& edges) {
    for (const IndexPair edge : edges) Insert(edge);
  }

  /// Whether the edge was new.
  bool Insert(IndexPair edge) { return members.Insert(edge.Sorted()); }
  bool Contains(IndexPair edge) const { return members.Used(edge.Sorted()); }

private:
  IndexMap<IndexPair, char> members;
};

void AddMissing(STLDoctorState& doctor, const Array<IndexPair>& edges) {
  EdgeSet listed(doctor.externaledges);
  for (const IndexPair edge : edges) {
    // Insert also records the edge, so one that occurs twice in `edges` is added once.
    if (listed.Insert(edge)) doctor.AddExternalEdge(edge.i1, edge.i2);
  }
}

void DeleteListed(STLDoctorState& doctor, const Array<IndexPair>& edges) {
  const EdgeSet doomed(edges);
  doctor.externaledges.DeleteIf([&](IndexPair edge) { return doomed.Contains(edge); });
}

Array<IndexPair> SegmentsOfLines(const STLGeometry& geometry,
                                 const std::function<bool(const STLLine&)>& wanted) {
  Array<IndexPair> segments;
  for (const STLLine& line : geometry.lines) {
    // Empty lines are dropped before `wanted` is asked, so the conditions may rely on a first and
    // a last point.
    if (line.SegmentCount() == 0 || !wanted(line)) continue;
    for (int i = 1; i <= line.SegmentCount(); ++i) segments.Append(line.SegmentPoints(i));
  }
  return segments;
}

}  // namespace

void AddExternalEdgeAtSelectedTrig(STLGeometry& geometry) {
  const std::optional<STLSide> side = SelectedSide(geometry);
  if (side && !geometry.doctor.IsExternalEdge(side->from, side->to)) {
    geometry.doctor.AddExternalEdge(side->from, side->to);
  }
}

void DeleteExternalEdgeAtSelectedTrig(STLGeometry& geometry) {
  const std::optional<STLSide> side = SelectedSide(geometry);
  // Asking first avoids the warning that the doctor prints for an edge it does not hold.
  if (side && geometry.doctor.IsExternalEdge(side->from, side->to)) {
    geometry.doctor.DeleteExternalEdge(side->from, side->to);
  }
}

void DeleteExternalEdgeInVicinity(STLGeometry& geometry) {
  if (!stlDoctorSettings.showvicinity) return;
  Array<IndexPair> sides;
  for (const int trig : geometry.triangles.Indices()) {
    if (!geometry.doctor.Vicinity(trig)) continue;
    // A side shared by two triangles is collected twice, which the set in DeleteListed absorbs.
    for (const STLSide& side : geometry.triangles[trig].Sides()) sides.Append({side.from, side.to});
  }
  DeleteListed(geometry.doctor, sides);
}

void AddExternalEdgesFromGeomLine(STLGeometry& geometry) {
  const STLFeatureEdges& edges = geometry.edges;
  const std::optional<STLSide> side = SelectedSide(geometry);
  if (!side || !edges.Contains(*side)) return;
  // The selected edge must be in the list before the set is built, or a walk round a closed line
  // would not stop at it.
  AddExternalEdgeAtSelectedTrig(geometry);

  EdgeSet listed(geometry.doctor.externaledges);
  for (int point : {side->from, side->to}) {
    int current = edges.CommonEdgeNum(side->from, side->to);
    // Exactly two edges at a point mean that the line goes on; one is an end and three or more are
    // a branch.
    while (edges.AtPoint(point).size() == 2) {
      const std::span<const int> both = edges.AtPoint(point);
      // Of the two edges, takes the one that the walk did not arrive by.
      current = both[0] == current ? both[1] : both[0];
      const STLEdge& edge = edges[current];
      // Also ends the second walk at once on a closed line, which the first has already gone
      // round.
      if (!listed.Insert({edge.point1, edge.point2})) break;
      geometry.doctor.AddExternalEdge(edge.point1, edge.point2);
      point = edge.OtherPoint(point);
    }
  }
}

void AddClosedLinesToExternalEdges(STLGeometry& geometry) {
  AddMissing(geometry.doctor, SegmentsOfLines(geometry, &STLLine::IsClosed));
}

void AddAllNotSingleLinesToExternalEdges(STLGeometry& geometry) {
  const auto meetsAnother = [&](const STLLine& line) {
    // The line's own edge counts as one, so more than one means company. A closed line has two of
    // its own at its first point, so it qualifies even when it stands alone.
    return geometry.edges.AtPoint(line.FirstPoint()).size() > 1 ||
           geometry.edges.AtPoint(line.LastPoint()).size() > 1;
  };
  AddMissing(geometry.doctor, SegmentsOfLines(geometry, meetsAnother));
}

void AddLongLinesToExternalEdges(STLGeometry& geometry) {
  // A factor of 0.01 and a diagonal of 200 ask for a length of at least 2.
  const double least = stlDoctorSettings.dirtytrigfact * geometry.boundingbox.Diameter();
  const auto isLong = [&](const STLLine& line) {
    return line.LineLength(geometry.points) >= least;
  };
  AddMissing(geometry.doctor, SegmentsOfLines(geometry, isLong));
}

void DeleteDirtyExternalEdges(STLGeometry& geometry) {
  const auto isDirty = [](const STLLine& line) {
    // Three segments in an open line stay, as does a loop of four.
    return line.SegmentCount() < 3 || (line.SegmentCount() == 3 && line.IsClosed());
  };
  DeleteListed(geometry.doctor, SegmentsOfLines(geometry, isDirty));
}

void BuildExternalEdgesFromEdges(STLGeometry& geometry) {
  if (geometry.edges.Size() == 0) PrintWarning("Edges possibly not generated!");
  // Happens even after the warning, so without feature edges the list ends up empty.
  geometry.doctor.externaledges.Clear();
  for (const STLEdge& edge : geometry.edges.All()) {
    geometry.doctor.AddExternalEdge(edge.point1, edge.point2);
  }
}

}  // namespace kelmor
