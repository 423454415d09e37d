/*
 * Stands in for a geometry: each new point is the plain centre of its edge, and the surface
 * numbers go unused.
 */
#include "refinement/refinement.h"

namespace kelmor {

Refinement::EdgePoint Refinement::EdgeMidpoint(const Point3d& p1, const Point3d& p2,
                                               int /*surfnr1*/, int /*surfnr2*/,
                                               const EdgeGeomInfo& egi1,
                                               const EdgeGeomInfo& egi2) const {
  // The point keeps the first end's edgenr and takes the mean dist: 0.2 and 0.6 give 0.4.
  return {Center(p1, p2), {egi1.edgenr, 0.5 * (egi1.dist + egi2.dist)}};
}

Refinement::SurfacePoint Refinement::SurfaceMidpoint(const Point3d& p1, const Point3d& p2,
                                                     int /*surfnr*/, int gi1, int /*gi2*/) const {
  return {Center(p1, p2), gi1};
}

}  // namespace kelmor
