#pragma once

#include "refinement/refinement.h"
#include "stl/stl_geometry.h"

namespace kelmor {

/// Puts new boundary points on the feature lines and triangles of an analysed STL geometry.
class RefinementSTLGeometry : public Refinement {
public:
  explicit RefinementSTLGeometry(const STLGeometry& surface)
      : geometry(surface), chart(surface, surface.atlas) {}

  EdgePoint EdgeMidpoint(const Point3d& p1, const Point3d& p2, int surfnr1, int surfnr2,
                         const EdgeGeomInfo& egi1, const EdgeGeomInfo& egi2) const override;
  SurfacePoint SurfaceMidpoint(const Point3d& p1, const Point3d& p2, int surfnr, int gi1,
                               int gi2) const override;

private:
  const STLGeometry& geometry;
  mutable STLActiveChart chart;
};

}  // namespace kelmor
