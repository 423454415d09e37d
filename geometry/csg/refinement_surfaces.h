#pragma once

#include "geometry/csg/model/csg_model.h"
#include "refinement/refinement.h"
#include "refinement/z_refinement.h"

namespace kelmor {

/// Projects new boundary points onto the surfaces of a solid model.
class RefinementSurfaces : public Refinement {
public:
  explicit RefinementSurfaces(const CsgModel& solids) : model(solids) {}

  EdgePoint EdgeMidpoint(const Point3d& p1, const Point3d& p2, int surfnr1, int surfnr2,
                         const EdgeGeomInfo& egi1, const EdgeGeomInfo& egi2) const override;
  SurfacePoint SurfaceMidpoint(const Point3d& p1, const Point3d& p2, int surfnr, int gi1,
                               int gi2) const override;

private:
  const CsgModel& model;
};

/// z-refinement towards the singular edges of the model.
[[nodiscard]] bool ZRefinement(Mesh& mesh, const CsgModel& model,
                               const ZRefinementOptions& options);

}  // namespace kelmor
