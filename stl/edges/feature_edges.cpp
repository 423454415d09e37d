/*
 * Holds the feature edges as a list, with an index from each point to the edges that meet there,
 * and answers questions about lines and sectors from the two. Edges come from the topology
 * statuses in bulk or singly by their end points; both ways go through Append, which keeps list
 * and index in step.
 */
#include "stl/edges/feature_edges.h"

#include <algorithm>

#include "foundation/messages/messages.h"
#include "stl/stl_parameters.h"

namespace kelmor {

void STLFeatureEdges::BuildFromStatuses() {
  const bool anyConfirmed =
      std::any_of(surface.topedges.begin(), surface.topedges.end(),
                  [](const STLTopologyEdge& edge) { return edge.status == EdgeStatus::Confirmed; });
  // A single confirmed edge is enough to leave all candidates out; candidates count only while
  // nothing is confirmed.
  const EdgeStatus wanted = anyConfirmed ? EdgeStatus::Confirmed : EdgeStatus::Candidate;

  edges.Clear();
  edgesperpoint.SetSize(surface.points.Size());
  for (const STLTopologyEdge& edge : surface.topedges) {
    if (edge.status == wanted) Append({edge.point1, edge.point2, edge.triangle1, edge.triangle2});
  }
}

void STLFeatureEdges::ClearEdges() {
  edges.Clear();
  edgesperpoint.SetSize(0);
}

// No status is changed here, so a later BuildFromStatuses drops this edge unless its status is the
// wanted one.
void STLFeatureEdges::AddEdge(int point1, int point2) {
  if (!IsBuilt()) edgesperpoint.SetSize(surface.points.Size());
  Append(
      {point1, point2, surface.GetLeftTrig(point1, point2), surface.GetRightTrig(point1, point2)});
}

void STLFeatureEdges::Append(const STLEdge& edge) {
  const int number = edges.Append(edge);
  edgesperpoint.Add(edge.point1, number);
  edgesperpoint.Add(edge.point2, number);
}

std::span<const int> STLFeatureEdges::AtPoint(int point) const {
  // Before the index is sized, and for numbers outside it, the point simply has no edges.
  if (point < 1 || point > edgesperpoint.Size()) return {};
  return edgesperpoint[point];
}

int STLFeatureEdges::CommonEdgeNum(int a, int b) const {
  for (const int edge : AtPoint(a)) {
    if (edges[edge].OtherPoint(a) == b) return edge;
  }
  return 0;
}

// Walks from `start` around the point, first across the sides that leave it and then across those
// that arrive, until a feature edge stops each walk. The list therefore holds `start`, one
// direction outwards, then the other. `start` must have the point as a corner, and the sides
// crossed must have neighbours.
void STLFeatureEdges::GetSectorAroundPoint(int point, int start, Array<int>& sector) const {
  sector.Clear();
  sector.Append(start);
  for (const auto sideAt : {&STLTriangle::SideFrom, &STLTriangle::SideTo}) {
    for (int trig = start;;) {
      const STLSide side = (surface.triangles[trig].*sideAt)(point);
      if (Contains(side)) break;
      trig = side.neighbour;
      // No feature edge stopped the walk, so the full ring is listed and the second direction
      // would repeat it.
      if (trig == start) return;
      sector.Append(trig);
    }
  }
}

void STLFeatureEdges::SetLineEndPoint(int point) {
  if (lineendpoints.InRange(point)) {
    lineendpoints[point] = 1;
  } else {
    PrintWarning("Illegal pnum in SetLineEndPoint!!!");
  }
}

bool STLFeatureEdges::IsLineEndPoint(int point) const {
  if (lineendpoints.InRange(point)) return lineendpoints[point] != 0;
  PrintWarning("Illegal pnum in IsLineEndPoint!!!");
  return false;
}

// Gives the marks one entry per point; a point number beyond their size only earns a warning when
// set or queried.
void STLFeatureEdges::ClearLineEndPoints() { lineendpoints.Assign(surface.points.Size(), 0); }

void STLFeatureEdges::ClearSpiralPoints() { spiralpoints.Assign(surface.points.Size(), 0); }

std::pair<Vec3d, Vec3d> STLFeatureEdges::ChordsThrough(int point) const {
  const Point3d& p = surface.points[point];
  const std::span<const int> row = AtPoint(point);
  // The point must have at least two feature edges; the first two are used. One vector leads into
  // the point and the other out of it, so on a straight line both point the same way: between x =
  // 0 and x = 2, a point at x = 1 gives +1 twice.
  return {p - surface.points[edges[row[0]].OtherPoint(point)],
          surface.points[edges[row[1]].OtherPoint(point)] - p};
}

void STLFeatureEdges::ReportCount(const char* verb) const {
  PrintMessage(5, verb, " ", Size(), " edges with yellow angle = ", stlOptions.yangle, " degree");
}

}  // namespace kelmor
