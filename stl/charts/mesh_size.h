#pragma once

#include "stl/stl_geometry.h"

namespace kelmor {

class Mesh;

/// Gives the mesh a new, unrestricted size tree over the surface's box enlarged by 10.
void ResetMeshSizeTree(const STLTopology& surface, Mesh& mesh);

/// Restricts the local mesh size, as far as `stlOptions` asks for it, by the curvature of the
/// surface, by close lines, by bending lines, by the margins of the charts and by the lengths of
/// the lines, in this order. `h` is the global size. A stop request ends it early.
///
/// The restriction by the margins begins by clearing the size tree, so the three before it act
/// only while it is switched off.
void RestrictMeshSize(STLGeometry& geometry, Mesh& mesh, double h);

}  // namespace kelmor
