/*
 * Keeps the outline of a growing chart as segments in its plane: a side joins with its first
 * triangle and leaves with its second. Start comes first for each chart; WindsPastTip and
 * IsFreeSegment then test against what AddTriangleEdges has gathered. Records per edge and point
 * carry the number of the chart that wrote them, so those of earlier charts count as absent
 * without being cleared.
 */
#include "stl/charts/chart_boundary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"

namespace kelmor {
namespace {

// Segments that only touch, at or near an end of either, do not cross.
bool IsWellInside(double lambda) { return lambda > 0.001 && lambda < 0.999; }

}  // namespace

STLChartBoundary::STLChartBoundary(const STLTopology& topology, const STLFeatureEdges& edges)
    : surface(topology),
      features(edges),
      entries(topology.topedges.Size()),
      turns(topology.points.Size()) {
  BuildSmoothEdges();
}

void STLChartBoundary::BuildSmoothEdges() {
  const StatusScope status("Build Smooth Edges");
  smoothedges.Assign(surface.topedges.Size(), 0);
  for (const int number : surface.topedges.Indices()) {
    const STLTopologyEdge& edge = surface.topedges[number];
    // Only the sign of the product matters, so the normals need no scaling.
    const Vec3d normal1 = surface.triangles[edge.triangle1].UnscaledNormal(surface.points);
    const Vec3d normal2 = surface.triangles[edge.triangle2].UnscaledNormal(surface.points);
    if (normal1 * normal2 < 0 && !features.PointsShareEdge(edge.point1, edge.point2)) {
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

double STLChartBoundary::AngleInPlane(const STLSide& side) const {
  const Point3d& corner = surface.points[side.from];
  const Vec3d& normal = chart->Normal();
  const Vec3d a = surface.points[side.to] - corner;
  const Vec3d b = surface.points[side.opposite] - corner;
  // These are the sine and cosine parts of the angle after projection, for a normal of length 1.
  // With normal (0, 0, 1), a = (1, 0, 5) and b = (0, 1, -2) give atan2(1, 0), a right angle. A
  // triangle seen from behind counts as negative.
  return std::atan2(Cross(a, b) * normal, a * b - (a * normal) * (b * normal));
}

bool STLChartBoundary::WindsPastTip(int trig) const {
  // A little more than a full turn, which is what a line that ends within the chart leaves.
  constexpr double fullTurn = 2 * std::numbers::pi + 1e-9;
  return std::ranges::any_of(surface.triangles[trig].Sides(), [&](const STLSide& side) {
    const Turn& turn = turns[side.from];
    // After 300 degrees, a corner of 70 is too much; after 290 it just closes the turn and is
    // allowed.
    return turn.chart == chartCount && turn.angle + AngleInPlane(side) > fullTurn;
  });
}

void STLChartBoundary::AddTriangleEdges(int trig) {
  for (const STLSide& side : surface.triangles[trig].Sides()) {
    if (!features.AtPoint(side.from).empty()) {
      Turn& turn = turns[side.from];
      turn = {chartCount, (turn.chart == chartCount ? turn.angle : 0) + AngleInPlane(side)};
    }
    if (IsSmoothEdge(side.edge)) continue;
    Entry& entry = entries[side.edge];
    if (entry.chart == chartCount) {
      // The line stays in `segments`, so the numbers of later segments still match those in
      // `outline`.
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
  return !outline.AnyAlong(line.p1, line.p2, [&](int segment) {
    const auto crossing = CrossPointBarycentric(line, segments[segment]);
    // Sides that share a corner meet where lambda is 0 or 1, and so do not count as crossing.
    return crossing && IsWellInside(crossing->lambda1) && IsWellInside(crossing->lambda2);
  });
}

}  // namespace kelmor
