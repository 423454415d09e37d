#pragma once

#include <optional>

#include "meshing/optimize/mesh_optimize_2d.h"
#include "meshing/surface/meshing2.h"
#include "stl/stl_geometry.h"

// On a triangulated geometry, the geometry info of a point is a triangle that contains it.

namespace kelmor {

/// Whether elements must keep clear of the outer limit of their chart. Their points always lie on
/// the chart.
enum class ChartLimits { Respect, Ignore };

/// Meshes a face in the plane of whichever chart the current base line starts on.
class MeshingSTLSurface : public Meshing2 {
public:
  /// `surfaceArea` is that of the whole geometry, which is too costly to sum for each face.
  MeshingSTLSurface(STLGeometry& geometry, double surfaceArea, ChartLimits chartLimits)
      : Meshing2(geometry.boundingbox),
        chart(geometry.activechart),
        area(surfaceArea),
        limits(chartLimits) {}

protected:
  void DefinePlaneTransformation(const Point3d& p1, const Point3d& p2, int geomInfo1,
                                 int geomInfo2) override;
  PlanePoint TransformToPlane(const Point3d& p, const GeomInfoList& geomInfos, double h) override;
  std::optional<Point3d> TransformFromPlane(const Point2d& planePoint, double h) override;
  bool BelongsToActiveChart(const Point3d& p, int geomInfo) override;
  std::optional<int> ComputePointGeomInfo(const Point3d& p) override;
  std::optional<int> SelectChartGeomInfo(const GeomInfoList& geomInfos) override;
  bool IsLineVertexOnChart(const Point3d& p1, const Point3d& p2, int end, int geomInfo) override;
  void GetChartBoundary(ChartBoundary& boundary, double h) override;
  double Area() const override { return area; }

private:
  std::optional<int> FirstOnChart(const GeomInfoList& geomInfos) const;

  STLActiveChart& chart;
  double area;
  ChartLimits limits;
};

/// Keeps the points that the optimiser moves on the triangles.
class MeshOptimizeSTLSurface : public MeshOptimize2d {
public:
  explicit MeshOptimizeSTLSurface(STLGeometry& geometry) : chart(geometry.activechart) {}

  void SelectChart(const Point3d& p, int geomInfo) override;
  /// Leaves `p` where it is when it lies over neither the chart nor a single place of the surface.
  void ProjectPoint(int surface, Point3d& p) override;
  std::optional<int> CalcPointGeomInfo(const Point3d& p) override;
  Vec3d GetNormal(int surface, const Point3d& p) override;

private:
  STLActiveChart& chart;
};

}  // namespace kelmor
