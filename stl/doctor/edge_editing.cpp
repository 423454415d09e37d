/*
 * Turns the side picked in the view into a set of edges and gives those edges a status. Selecting
 * fills the doctor's `selectedmultiedge` with an edge, a line or a cluster; the status functions
 * then ask SelectedEdges which edges count. Both steps read the global settings when called, so
 * changing `selectmode` in between changes which edges are meant. The conversions from one status
 * to another ignore the selection and go over the whole surface.
 */
#include "stl/doctor/edge_editing.h"

#include <limits>

#include "stl/doctor/selection.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

constexpr int definedEdgeSearchDepth = 4;

bool IsDefined(const STLTopology& surface, IndexPair ends) {
  // Edge number 0 means that no edge joins the two points, so such a pair counts as undefined.
  const int edge = surface.GetTopEdgeNum(ends.i1, ends.i2);
  return edge != 0 && surface.topedges[edge].status != EdgeStatus::Undefined;
}

using Growth = void (STLEdgeStatusList::*)(int, int, Array<IndexPair>&) const;

void GrowSelection(STLGeometry& geometry, IndexPair start, Growth grow) {
  if (!geometry.edges.IsBuilt()) return;
  // When no defined edge is near, the start stays as it was and ends up as the whole selection,
  // without being grown.
  if (!IsDefined(geometry, start)) start = GetNearestSelectedDefinedEdge(geometry).value_or(start);
  Array<IndexPair>& selection = geometry.doctor.selectedmultiedge;
  selection = {start};
  if (IsDefined(geometry, start)) (geometry.edgedata.*grow)(start.i1, start.i2, selection);
}

void SetStatusOfSelection(STLGeometry& geometry, EdgeStatus status) {
  // One store before the loop makes the change of all selected edges a single undo step.
  geometry.edgedata.Store();
  for (const auto [a, b] : SelectedEdges(geometry)) geometry.SetEdgeStatus(a, b, status);
}

void ConvertStatus(STLGeometry& geometry, EdgeStatus from, EdgeStatus to) {
  geometry.edgedata.Store();
  geometry.edgedata.ChangeStatus(from, to);
}

}  // namespace

void BuildSelectedEdge(STLGeometry& geometry, int a, int b) {
  if (geometry.edges.IsBuilt()) geometry.doctor.selectedmultiedge = {IndexPair(a, b)};
}

void BuildSelectedMultiEdge(STLGeometry& geometry, int a, int b) {
  GrowSelection(geometry, {a, b}, &STLEdgeStatusList::BuildLineWithEdge);
}

void BuildSelectedCluster(STLGeometry& geometry, int a, int b) {
  GrowSelection(geometry, {a, b}, &STLEdgeStatusList::BuildClusterWithEdge);
}

std::optional<IndexPair> GetNearestSelectedDefinedEdge(const STLTopology& surface) {
  const std::optional<STLSide> selected = SelectedSide(surface);
  if (!selected) return std::nullopt;
  const int start = stlDoctorSettings.selecttrig;
  // Measuring from a point between the corner and the centroid, not from the corner itself,
  // matters: all edges that meet at the corner would be at distance 0 and could not be told apart.
  const Point3d p = Center(surface.points[selected->from], surface.triangles[start].centroid);

  std::optional<IndexPair> nearest;
  double leastDistance = std::numeric_limits<double>::infinity();
  for (const int trig : GetVicinity(surface, start, definedEdgeSearchDepth)) {
    // Corner 3 is paired with corner 4, which stands for the first corner again and closes the
    // triangle.
    for (int corner = 1; corner <= 3; ++corner) {
      const int a = surface.triangles[trig].Corner(corner);
      const int b = surface.triangles[trig].Corner(corner + 1);
      const double distance =
          Dist(p, NearestPointOnSegment(surface.points[a], surface.points[b], p));
      // The cheap comparison comes first and spares most edge lookups. An edge shared by two
      // triangles turns up twice, but the second time it is no nearer and is passed over.
      if (distance >= leastDistance || !IsDefined(surface, {a, b})) continue;
      leastDistance = distance;
      nearest = IndexPair(a, b);
    }
  }
  return nearest;
}

bool SelectEdgesAtSelectedSide(STLGeometry& geometry) {
  const std::optional<STLSide> side = SelectedSide(geometry);
  if (!side) return false;
  // Line and cluster modes may select another edge than the side itself, when that side is
  // undefined.
  switch (stlDoctorSettings.selectmode) {
    case STLSelectMode::Edge:
      BuildSelectedEdge(geometry, side->from, side->to);
      return true;
    case STLSelectMode::Line:
      BuildSelectedMultiEdge(geometry, side->from, side->to);
      return true;
    case STLSelectMode::Cluster:
      BuildSelectedCluster(geometry, side->from, side->to);
      return true;
    default:
      return false;
  }
}

Array<IndexPair> SelectedEdges(const STLGeometry& geometry) {
  const std::optional<STLSide> side = SelectedSide(geometry);
  const STLSelectMode mode = stlDoctorSettings.selectmode;
  if (!side) return {};
  // Taken straight from the side, so single edges can be given a status even before the feature
  // edges are built, when BuildSelectedEdge does nothing.
  if (mode == STLSelectMode::Edge) return {IndexPair(side->from, side->to)};
  if (mode != STLSelectMode::Line && mode != STLSelectMode::Cluster) return {};
  // This is the list left by the last selection; it is not computed anew from the present side.
  return geometry.doctor.selectedmultiedge;
}

void ApplyEdgeSelectMode(STLGeometry& geometry) {
  switch (stlDoctorSettings.edgeselectmode) {
    case STLEdgeSelectMode::Undefined:
      return STLDoctorUndefinedEdge(geometry);
    case STLEdgeSelectMode::Confirmed:
      return STLDoctorConfirmEdge(geometry);
    case STLEdgeSelectMode::Candidate:
      return STLDoctorCandidateEdge(geometry);
    case STLEdgeSelectMode::Excluded:
      return STLDoctorExcludeEdge(geometry);
    case STLEdgeSelectMode::Keep:
      // Keep returns without a store, so it leaves no undo step.
      return;
  }
}

void STLDoctorConfirmEdge(STLGeometry& geometry) {
  SetStatusOfSelection(geometry, EdgeStatus::Confirmed);
}

void STLDoctorCandidateEdge(STLGeometry& geometry) {
  SetStatusOfSelection(geometry, EdgeStatus::Candidate);
}

void STLDoctorExcludeEdge(STLGeometry& geometry) {
  SetStatusOfSelection(geometry, EdgeStatus::Excluded);
}

void STLDoctorUndefinedEdge(STLGeometry& geometry) {
  SetStatusOfSelection(geometry, EdgeStatus::Undefined);
}

void STLDoctorEraseCandidateEdges(STLGeometry& geometry) {
  ConvertStatus(geometry, EdgeStatus::Candidate, EdgeStatus::Undefined);
}

void STLDoctorConfirmCandidateEdges(STLGeometry& geometry) {
  ConvertStatus(geometry, EdgeStatus::Candidate, EdgeStatus::Confirmed);
}

void STLDoctorConfirmedToCandidateEdges(STLGeometry& geometry) {
  ConvertStatus(geometry, EdgeStatus::Confirmed, EdgeStatus::Candidate);
}

void STLDoctorSetAllUndefinedEdges(STLGeometry& geometry) { geometry.edgedata.CalcEdgeData(); }

void STLDoctorBuildEdges(STLGeometry& geometry) {
  geometry.ClearEdges();
  geometry.RebuildEdges();
}

}  // namespace kelmor
