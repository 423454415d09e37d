#include "stl/charts/chart_boundary.h"

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"

namespace kelmor {
namespace {

Box3d FlatBox(const Line2d& line) {
  return {Point3d(line.p1.x, line.p1.y, 0), Point3d(line.p2.x, line.p2.y, 0)};
}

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
  Box3d domain = Box3d::Empty();
  for (int corner = 1; corner <= 8; ++corner) {
    const Point2d q = chart->PlaneCoordinates(surface.boundingbox.GetCorner(corner));
    domain.AddPoint({q.x, q.y, 0});
  }
  tree.emplace(domain);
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
      tree->Remove(entry.segment);
    } else {
      entry = {chartCount, segments.Append(InPlane(side.from, side.to))};
      tree->Insert(FlatBox(segments.Last()), entry.segment);
    }
  }
}

bool STLChartBoundary::IsFreeSegment(const STLSide& side) const {
  const Line2d line = InPlane(side.from, side.to);
  const Box3d box = FlatBox(line);
  return !tree->AnyIntersecting(box.PMin(), box.PMax(), [&](int segment) {
    const auto crossing = CrossPointBarycentric(line, segments[segment]);
    return crossing && IsWellInside(crossing->lambda1) && IsWellInside(crossing->lambda2);
  });
}

}  // namespace kelmor
