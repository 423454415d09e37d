#pragma once

#include "mesh/mesh.h"
#include "stl/meshing/surface_adapters.h"
#include "stl/stl_geometry.h"

namespace kelmor {

/// Runs the advancing front once on each face that has open segments. Holes may remain. `trial` is
/// for the messages.
void STLMeshFaces(STLGeometry& geometry, Mesh& mesh, int trial, ChartLimits limits);

}  // namespace kelmor
