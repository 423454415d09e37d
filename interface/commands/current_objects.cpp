/*
 * Holds the mesh and the geometries that the commands share, and chooses the geometry to work on.
 * Both choosers test STL first, then planar, and fall back on the CSG model, which exists from
 * start-up, so neither needs a failure case.
 */
#include "interface/commands/current_objects.h"

#include <utility>

#include "geometry/csg/model/csg_model.h"
#include "geometry/csg/refinement_surfaces.h"
#include "geometry/planar/refinement_2d.h"
#include "geometry/planar/spline_geometry_2d.h"
#include "stl/meshing/refinement_stl.h"
#include "stl/stl_geometry.h"

namespace kelmor {

MeshSlot currentMesh;
std::unique_ptr<CsgModel> currentCsgModel = std::make_unique<CsgModel>();
std::unique_ptr<STLGeometry> currentStlGeometry;
std::unique_ptr<SplineGeometry2d> currentGeometry2d;
std::string geometryFileName;
int geometryGeneration = 0;

GeometryKind LoadedGeometryKind() {
  if (currentStlGeometry) return GeometryKind::Stl;
  return currentGeometry2d ? GeometryKind::Planar : GeometryKind::Csg;
}

std::unique_ptr<Refinement> RefinementOfLoadedGeometry() {
  if (currentStlGeometry) return std::make_unique<RefinementSTLGeometry>(*currentStlGeometry);
  if (currentGeometry2d) return std::make_unique<Refinement2d>(*currentGeometry2d);
  return std::make_unique<RefinementSurfaces>(*currentCsgModel);
}

void ReplaceGeometries(std::unique_ptr<CsgModel> model, std::unique_ptr<STLGeometry> stl,
                       std::unique_ptr<SplineGeometry2d> planar) {
  // Null becomes an empty model because `RefinementOfLoadedGeometry` dereferences this pointer
  // untested.
  currentCsgModel = model ? std::move(model) : std::make_unique<CsgModel>();
  currentStlGeometry = std::move(stl);
  currentGeometry2d = std::move(planar);
  // Counts even when all three arguments are null, since the assignments above have destroyed the
  // old objects.
  ++geometryGeneration;
}

}  // namespace kelmor
