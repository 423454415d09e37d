#include "stl/charts/chart_distance.h"

#include <algorithm>
#include <utility>

#include "mesh/mesh.h"
#include "stl/charts/point_cloud.h"
#include "stl/stl_parameters.h"

namespace kelmor {

ChartDistance::ChartDistance(STLGeometry& stl, Mesh& sizedMesh)
    : geometry(stl),
      mesh(sizedMesh),
      chartOfTrig(stl.triangles.Size()),
      isSampled(stl.points.Size()) {}

void ChartDistance::RestrictByChartDistance(int chart, double h, double factor, double leastSize) {
  FindLimits(chart);
  const STLChart& limits = geometry.atlas.GetChart(chart);
  if (limits.outerlimit.Empty()) return;

  const double elementsAcross = stlOptions.resthchartdistfac * factor;
  const PointCloud outer(SamplePoints(limits.outerlimit, true));
  for (const Point3d& p : SamplePoints(limits.innerlimit, false)) {
    // A margin that leaves room for the size that the tree already has restricts nothing.
    const double present = mesh.meshSizeTree ? std::min(mesh.meshSizeTree->GetH(p), h) : h;
    const std::optional<double> width =
        outer.DistanceInBox(p, mesh.GetH(p) * elementsAcross, present * elementsAcross);
    if (!width || *width == 0) continue;
    const double size = std::max(*width / elementsAcross, leastSize);
    if (size < h) mesh.RestrictLocalH(p, size);
  }
}

void ChartDistance::FindLimits(int number) {
  STLChart& chart = geometry.atlas.GetChart(number);
  const STLFeatureEdges& edges = geometry.edges;

  // The two limits meet at a spiral point, and no size would be small enough there, so the point
  // itself is no sample. The sides from it are: on a cone, each side of the inner limit runs from
  // the tip, and without them nothing would size the mantle.
  chart.innerlimit.Clear();
  for (const int trig : chart.InnerTriangles()) {
    chartOfTrig[trig] = number;
    for (const STLSide& side : geometry.triangles[trig].Sides()) {
      if (geometry.atlas.GetChartNr(side.neighbour) == number || edges.Contains(side)) continue;
      chart.innerlimit.Append({side.from, side.to});
    }
  }

  chart.outerlimit.Clear();
  for (const int trig : chart.OuterTriangles()) chartOfTrig[trig] = number;
  for (const int trig : chart.OuterTriangles()) {
    for (const STLSide& side : geometry.triangles[trig].Sides()) {
      if (chartOfTrig[side.neighbour] == number || edges.Contains(side)) continue;
      chart.outerlimit.Append({side.from, side.to});
    }
  }
}

std::vector<Point3d> ChartDistance::SamplePoints(const Array<IndexPair>& limit,
                                                 bool withSpiralPoints) {
  constexpr int steps = 11;
  std::vector<Point3d> samples;
  samples.reserve(steps * limit.size() + 1);
  for (const IndexPair& side : limit) {
    for (const int point : {side.i1, side.i2}) {
      if (!withSpiralPoints && geometry.edges.IsSpiralPoint(point)) continue;
      if (std::exchange(isSampled[point], 1) == 0) samples.push_back(geometry.points[point]);
    }
    const Point3d& a = geometry.points[side.i1];
    const Point3d& b = geometry.points[side.i2];
    for (int j = 1; j < steps; ++j) samples.push_back(b + (1.0 * j / steps) * (a - b));
  }
  for (const IndexPair& side : limit) isSampled[side.i1] = isSampled[side.i2] = 0;
  return samples;
}

}  // namespace kelmor
