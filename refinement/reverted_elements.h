#pragma once

#include "mesh/mesh.h"
#include "refinement/split_edges.h"

namespace kelmor {

/// Mends the tetrahedra that were turned inside out when the new points moved onto the geometry:
/// pulls the boundary back, smooths around them, and pushes it out again. Where that does not
/// reach the geometry, the points beside those tetrahedra stay short of it, with a warning.
///
/// Returns false, with an error, when some stay inverted; they have `flags.bad` set. Inverted
/// triangles of a planar mesh are reported in the same way, but not mended.
[[nodiscard]] bool RepairRevertedElements(Mesh& mesh, const SplitEdges& edges);

}  // namespace kelmor
