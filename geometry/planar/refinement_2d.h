#pragma once

#include "geometry/planar/spline_geometry_2d.h"
#include "refinement/refinement.h"

namespace kelmor {

/// Puts new boundary points on the curves of a planar geometry, at the mean of the parameters.
class Refinement2d : public Refinement {
public:
  explicit Refinement2d(const SplineGeometry2d& curves) : geometry(curves) {}

  EdgePoint EdgeMidpoint(const Point3d& p1, const Point3d& p2, int surfnr1, int surfnr2,
                         const EdgeGeomInfo& egi1, const EdgeGeomInfo& egi2) const override;
  SurfacePoint SurfaceMidpoint(const Point3d& p1, const Point3d& p2, int surfnr, int gi1,
                               int gi2) const override;

private:
  const SplineGeometry2d& geometry;
};

}  // namespace kelmor
