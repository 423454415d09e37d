/*
 * Places the midpoints of halved edges on the geometry: on a feature line by distance along it,
 * elsewhere by projecting the straight midpoint into a chart. Activating a chart changes the
 * mutable `chart`, so SurfaceMidpoint alters the object's state although it is const.
 */
#include "stl/meshing/refinement_stl.h"

namespace kelmor {

Refinement::EdgePoint RefinementSTLGeometry::EdgeMidpoint(const Point3d& p1, const Point3d& p2,
                                                          int surfnr1, int surfnr2,
                                                          const EdgeGeomInfo& egi1,
                                                          const EdgeGeomInfo& egi2) const {
  EdgePoint middle = Refinement::EdgeMidpoint(p1, p2, surfnr1, surfnr2, egi1, egi2);
  if (geometry.lines.InRange(middle.info.edgenr)) {
    const STLLine& line = geometry.lines[middle.info.edgenr];
    middle.p = line.PointAtDistance(geometry.points, middle.info.dist).point;
  }
  return middle;
}

Refinement::SurfacePoint RefinementSTLGeometry::SurfaceMidpoint(const Point3d& p1,
                                                                const Point3d& p2, int /*surfnr*/,
                                                                int gi1, int gi2) const {
  const Point3d middle = Center(p1, p2);
  if (gi1 <= 0) return {middle, 0};

  // A long edge may leave the chart of its first end before it is halfway.
  for (const int trig : {gi1, gi2}) {
    chart.ActivateChartOfTriangle(trig);
    if (const auto hit = chart.ProjectToActiveChart(middle)) return {hit->point, hit->trig};
  }
  // The midpoint lies over neither end's chart, so it stays on the straight edge; keeping `gi1`
  // rather than 0 leaves the next halving a triangle to start from.
  return {middle, gi1};
}

}  // namespace kelmor
