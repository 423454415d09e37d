#pragma once

#include "mesh/mesh.h"
#include "stl/stl_geometry.h"

// The edge geometry info of a segment's end is its line and its distance along that line.

namespace kelmor {

/// Restricts the local size from an analysed geometry and divides its lines by that size. Each
/// piece becomes two opposite segments of the mesh, one for the face on either side. False, after
/// an error, for a surface or lines that would need more elements than can be made, and for a
/// surface that crosses itself over more than the mesh size (see size_bounds.h).
[[nodiscard]] bool STLMeshFeatureLines(STLGeometry& geometry, Mesh& mesh);

/// Halves, along their lines, the segments that lie on one of the `edges`, and restricts the local
/// size to the halves. No surface element may touch them.
void SplitSegments(const STLGeometry& geometry, Mesh& mesh, const Array<Segment>& edges);

}  // namespace kelmor
