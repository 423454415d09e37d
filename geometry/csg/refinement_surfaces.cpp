/*
 * Puts the new points of a refined mesh on the surfaces of a solid model. Midpoints start from the
 * base class's result and are then projected onto one surface or onto the curve where two meet.
 * The z-refinement receives its surface projection as a callback.
 */
#include "geometry/csg/refinement_surfaces.h"

#include "geometry/csg/primitives/surface.h"

namespace kelmor {

Refinement::EdgePoint RefinementSurfaces::EdgeMidpoint(const Point3d& p1, const Point3d& p2,
                                                       int surfnr1, int surfnr2,
                                                       const EdgeGeomInfo& egi1,
                                                       const EdgeGeomInfo& egi2) const {
  EdgePoint middle = Refinement::EdgeMidpoint(p1, p2, surfnr1, surfnr2, egi1, egi2);
  const Surface* first = model.GetSurface(surfnr1);
  const Surface* second = model.GetSurface(surfnr2);
  if (first == nullptr) return middle;

  // The same surface given twice defines no intersection curve, so that case projects onto the one
  // surface and leaves edgenr as the base class set it.
  if (second != nullptr && second != first) {
    ProjectToEdge(*first, *second, middle.p);
    middle.info.edgenr = 1;
  } else {
    first->ProjectPoint(middle.p);
  }
  return middle;
}

Refinement::SurfacePoint RefinementSurfaces::SurfaceMidpoint(const Point3d& p1, const Point3d& p2,
                                                             int surfnr, int gi1, int gi2) const {
  SurfacePoint middle = Refinement::SurfaceMidpoint(p1, p2, surfnr, gi1, gi2);
  if (const Surface* surface = model.GetSurface(surfnr)) {
    surface->ProjectPoint(middle.p);
    middle.info = 1;
  }
  return middle;
}

bool ZRefinement(Mesh& mesh, const CsgModel& model, const ZRefinementOptions& options) {
  ZRefinementGeometry geometry;
  for (const SingularEdge& edge : model.singularEdges) {
    for (const IndexPair& segment : edge.segments) geometry.singularSegments.Append(segment);
  }
  // The callback refers to the model instead of copying it, and leaves a point unmoved when its
  // number has no surface.
  geometry.project = [&](int number, Point3d& p) {
    if (const Surface* surface = model.GetSurface(number)) surface->ProjectPoint(p);
  };
  return ZRefinement(mesh, geometry, options);
}

}  // namespace kelmor
