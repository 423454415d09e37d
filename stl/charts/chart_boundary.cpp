#include "stl/charts/chart_boundary.h"

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"

namespace kelmor {
namespace {

// Segments that only touch, at or near an end of either, do not cross.
bool IsWellInside(double lambda) { return lambda > 0.001 && lambda < 0.999; }

}  // namespace

STLChartBoundary::STLChartBoundary(const STLTopology& topology, const STLFeatureEdges& edges)
    : surface(topology), entries(topology.topedges.Size()) {
  BuildSmoothEdges(edges);
}

void STLChartBoundary::BuildSmoothEdges(const STLFeatureEdges& edges) {
  const StatusScope status("Build Smooth Edges");
  smoothedges.Assign(surface.topedges.Size(), 0);
  for (const int number : surface.topedges.Indices()) {
    const STLTopologyEdge& edge = surface.topedges[number];
    const Vec3d normal1 = surface.triangles[edge.triangle1].UnscaledNormal(surface.points);
    const Vec3d normal2 = surface.triangles[edge.triangle2].UnscaledNormal(surface.points);
    if (normal1 * normal2 < 0 && !edges.PointsShareEdge(edge.point1, edge.point2)) {
      PrintMessage(7, "smoothedge found");
      smoothedges[number] = 1;
    }
  }
}

void STLChartBoundary::Start(const STLChart& growing) {
  chart = &growing;
  ++chartCount;
  segments.Clear();
  outline.Clear();
}

Line2d STLChartBoundary::InPlane(int point1, int point2) const {
  return {chart->PlaneCoordinates(surface.points[point1]),
          chart->PlaneCoordinates(surface.points[point2])};
}

void STLChartBoundary::AddTriangleEdges(int trig) {
  for (const STLSide& side : surface.triangles[trig].Sides()) {
    if (IsSmoothEdge(side.edge)) continue;
    Entry& entry = entries[side.edge];
    if (entry.chart == chartCount) {
      outline.Remove(entry.segment);
    } else {
      const Line2d line = InPlane(side.from, side.to);
      segments.Append(line);
      entry = {chartCount, outline.Add(line.p1, line.p2)};
    }
  }
}

bool STLChartBoundary::IsFreeSegment(const STLSide& side) const {
  const Line2d line = InPlane(side.from, side.to);
  return !outline.AnyIntersecting(line.p1, line.p2, [&](int segment) {
    const auto crossing = CrossPointBarycentric(line, segments[segment]);
    return crossing && IsWellInside(crossing->lambda1) && IsWellInside(crossing->lambda2);
  });
}

}  // namespace kelmor
