#pragma once

#include <optional>
#include <span>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/vec2d.h"
#include "stl/charts/stl_atlas.h"

namespace kelmor {

/// The chart in which a mesher, optimiser or refinement is working, with the direction along which
/// it projects and, for the mesher, a plane. The geometry owns the one that the view shows;
/// anybody may make another.
///
/// A triangle that the atlas does not know, as in a mesh that outlived its analysis, activates no
/// chart, and then nothing projects onto the active chart.
class STLActiveChart {
public:
  STLActiveChart(const STLTopology& topology, const STLAtlas& charts)
      : surface(topology), atlas(charts) {}

  /// -1 for none.
  int Number() const { return activechart; }
  const Vec3d& ProjectionNormal() const { return projectionnormal; }
  /// Whether `trig` is one of the chart's inner or outer triangles.
  bool Holds(int trig) const;

  /// Activates no chart and forgets all that was derived from the surface.
  void ResetMeshingChart();
  /// Activates the chart of `trig`, to project along the normal of that triangle.
  void ActivateChartOfTriangle(int trig);
  /// Activates the chart of `trig`, which contains `p1`, to project along the chart's normal. The
  /// plane gets its origin at `p1` and its x axis towards `p2`.
  void SetupPlane(const Point3d& p1, const Point3d& p2, int trig);

  /// The plane coordinates of `p`, in units of `h`.
  Point2d PointToPlane(const Point3d& p, double h) const;
  /// The point of the chart over `q`, if there is one.
  std::optional<STLSurfacePoint> PlaneToPoint(const Point2d& q, double h) const;
  /// Whether `p` lies within 1e-8 of the chart. Ask Holds when a triangle of `p` is known.
  bool Touches(const Point3d& p) const;

  std::optional<STLSurfacePoint> ProjectToActiveChart(const Point3d& p) const;
  /// Projects onto the whole surface, provided that the line meets it in only one place.
  std::optional<STLSurfacePoint> ProjectToSurface(const Point3d& p);

  /// Appends the outer limit of the chart: its points in the plane and in space, and its lines as
  /// positions in these lists.
  void GetPlaneChartBoundary(Array<Point2d>& planePoints, Array<Point3d>& spacePoints,
                             Array<IndexPair>& lines, double h);

private:
  bool Activate(int trig);

  const STLTopology& surface;
  const STLAtlas& atlas;
  int activechart = -1;
  Vec3d projectionnormal;
  Point3d planeorigin;
  Vec3d planex;
  Vec3d planey;
  Array<int> boundaryindex;  ///< Per point; all 0 outside GetPlaneChartBoundary.
  std::optional<BoxHierarchy> surfaceTree;
};

}  // namespace kelmor
