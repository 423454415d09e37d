/*
 * Connects the surface mesher and the surface optimiser to the charts of a triangulated geometry,
 * handing their calls to an STLActiveChart. Both classes refer to the geometry's one active chart,
 * so activating another through either changes it for both. The plane must be set up, or a chart
 * selected, before points are mapped, projected or given a normal.
 */
#include "stl/meshing/surface_adapters.h"

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

std::optional<int> TrigUnder(const STLActiveChart& chart, const Point3d& p) {
  const auto foot = chart.ProjectToActiveChart(p);
  if (!foot) return std::nullopt;
  return foot->trig;
}

}  // namespace

void MeshingSTLSurface::DefinePlaneTransformation(const Point3d& p1, const Point3d& p2,
                                                  int geomInfo1, int /*geomInfo2*/) {
  chart.SetupPlane(p1, p2, geomInfo1);
}

PlanePoint MeshingSTLSurface::TransformToPlane(const Point3d& p, const GeomInfoList& geomInfos,
                                               double h) {
  // The second value is 0 if at least one triangle of the point lies on the active chart, else -1;
  // the plane position is computed either way.
  return {chart.PointToPlane(p, h), FirstOnChart(geomInfos) ? 0 : -1};
}

std::optional<Point3d> MeshingSTLSurface::TransformFromPlane(const Point2d& planePoint, double h) {
  const auto foot = chart.PlaneToPoint(planePoint, h);
  if (!foot) return std::nullopt;
  return foot->point;
}

bool MeshingSTLSurface::BelongsToActiveChart(const Point3d& /*p*/, int geomInfo) {
  return chart.Holds(geomInfo);
}

std::optional<int> MeshingSTLSurface::ComputePointGeomInfo(const Point3d& p) {
  return TrigUnder(chart, p);
}

std::optional<int> MeshingSTLSurface::SelectChartGeomInfo(const GeomInfoList& geomInfos) {
  const std::optional<int> trig = FirstOnChart(geomInfos);
  if (!trig) PrintMessage(7, "INFORM: no gi on chart");
  return trig;
}

bool MeshingSTLSurface::IsLineVertexOnChart(const Point3d& /*p1*/, const Point3d& /*p2*/,
                                            int /*end*/, int geomInfo) {
  return chart.Holds(geomInfo);
}

void MeshingSTLSurface::GetChartBoundary(ChartBoundary& boundary, double h) {
  if (limits == ChartLimits::Ignore) return;
  chart.GetPlaneChartBoundary(boundary.planePoints, boundary.points, boundary.lines, h);
}

std::optional<int> MeshingSTLSurface::FirstOnChart(const GeomInfoList& geomInfos) const {
  // The first match wins: of triangles 7, 12 and 15, with only 12 and 15 on the chart, this gives
  // 12.
  for (const int trig : geomInfos) {
    if (chart.Holds(trig)) return trig;
  }
  return std::nullopt;
}

void MeshOptimizeSTLSurface::SelectChart(const Point3d& /*p*/, int geomInfo) {
  chart.ActivateChartOfTriangle(geomInfo);
}

void MeshOptimizeSTLSurface::ProjectPoint(int /*surface*/, Point3d& p) {
  auto foot = chart.ProjectToActiveChart(p);
  if (!foot) {
    PrintMessage(7, "project failed");
    foot = chart.ProjectToSurface(p);
  }
  if (foot) {
    // The foot's triangle is dropped here. CalcPointGeomInfo looks it up again, but in the active
    // chart alone, so it may find none after the fallback to the whole surface.
    p = foot->point;
  } else {
    PrintMessage(7, "project on whole surface failed");
  }
}

std::optional<int> MeshOptimizeSTLSurface::CalcPointGeomInfo(const Point3d& p) {
  return TrigUnder(chart, p);
}

// One direction serves the whole active chart, whatever the point.
Vec3d MeshOptimizeSTLSurface::GetNormal(int /*surface*/, const Point3d& /*p*/) {
  return chart.ProjectionNormal();
}

}  // namespace kelmor
