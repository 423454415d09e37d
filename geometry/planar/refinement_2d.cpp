/*
 * Supplies the points that split the edges of a planar mesh: those on a boundary curve are moved
 * onto it, and the others stay halfway along the straight edge.
 */
#include "geometry/planar/refinement_2d.h"

#include "foundation/messages/messages.h"

namespace kelmor {

Refinement::EdgePoint Refinement2d::EdgeMidpoint(const Point3d& p1, const Point3d& p2, int surfnr1,
                                                 int surfnr2, const EdgeGeomInfo& egi1,
                                                 const EdgeGeomInfo& egi2) const {
  EdgePoint middle = Refinement::EdgeMidpoint(p1, p2, surfnr1, surfnr2, egi1, egi2);
  // An edge number without a curve keeps the base class's point.
  if (!geometry.splines.InRange(middle.info.edgenr)) return middle;

  const Point2d p = geometry.splines[middle.info.edgenr]->GetPoint(middle.info.dist);
  *debugOut << "refine 2d line, ap1.dist, ap2.dist = " << egi1.dist << ", " << egi2.dist << '\n'
            << "p1, p2 = " << p1 << p2 << ", newp = " << p << '\n';
  // Only the position is replaced; the edge number and the parameter stay, and they belong to this
  // very point of the curve.
  middle.p = {p.x, p.y, 0};
  return middle;
}

Refinement::SurfacePoint Refinement2d::SurfaceMidpoint(const Point3d& p1, const Point3d& p2,
                                                       int /*surfnr*/, int /*gi1*/,
                                                       int /*gi2*/) const {
  return {Center(p1, p2), 1};
}

}  // namespace kelmor
