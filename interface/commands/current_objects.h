#pragma once

#include <memory>
#include <string>

#include "mesh/mesh_slot.h"

namespace kelmor {

class CsgModel;
class Refinement;
class SplineGeometry2d;
class STLGeometry;

// What the user is working on. The geometries are replaced only by the window's thread and never
// during a job. The job may replace the mesh, so a reader holds on to what `Get` gave it.

extern MeshSlot currentMesh;
/// Never null: without a solid geometry it is an empty model.
extern std::unique_ptr<CsgModel> currentCsgModel;
extern std::unique_ptr<STLGeometry> currentStlGeometry;
extern std::unique_ptr<SplineGeometry2d> currentGeometry2d;

/// The file that the geometry was last loaded from.
extern std::string geometryFileName;

/// Grows whenever a geometry is replaced or deleted. A new object may reuse the address and the
/// counters of the old one, so this is how a view knows that its picture is of something else.
extern int geometryGeneration;

enum class GeometryKind { Stl, Planar, Csg };

/// The geometry that jobs, refinement and views work on: the first that exists, in the order of
/// `GeometryKind`.
GeometryKind LoadedGeometryKind();

/// The adapter that puts new points on that geometry. It borrows the geometry.
std::unique_ptr<Refinement> RefinementOfLoadedGeometry();

/// Makes these the current geometries; a null model stands for an empty one.
void ReplaceGeometries(std::unique_ptr<CsgModel> model, std::unique_ptr<STLGeometry> stl,
                       std::unique_ptr<SplineGeometry2d> planar);

}  // namespace kelmor
