#pragma once

#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"
#include "stl/stl_geometry.h"

namespace kelmor {

enum class STLSurfaceResult {
  Closed = 0,  ///< And free of overlapping and flipped elements.
  TooManyTrials = 3,
  Stopped = 4,
  Refused = 5,  ///< The surface cannot be meshed at the size asked; an error says why.
};

/// Meshes the lines of an analysed geometry, unless the mesh has segments already, and then its
/// faces. Holes and faulty elements are cut out and meshed again, more finely if need be. The
/// doctor's marks show where that last happened.
///
/// Before the lines are meshed, a surface that would need more elements than can be made, or that
/// crosses itself over more than the mesh size there, is refused; and when a hole stays open at a
/// smaller crossing, the meshing ends there.
[[nodiscard]] STLSurfaceResult STLMeshSurfaces(STLGeometry& geometry, Mesh& mesh);

/// Runs the passes of `parameters.optstring2d`, `parameters.optsteps2d` times over.
void OptimizeSTLSurface(STLGeometry& geometry, Mesh& mesh, const MeshingParameters& parameters);

}  // namespace kelmor
