#pragma once

#include "mesh/mesh.h"
#include "stl/stl_geometry.h"

namespace kelmor {

/// Splits, with a point on the surface, each inner edge of a face that the mesh also has elsewhere.
///
/// Where only two lines meet, as at the corner of a cushion, the faces above and below each cut the
/// corner off by the same edge, and the body collapses there. Smaller elements do not help, since a
/// corner looks the same at every scale.
void SplitSharedEdges(const STLGeometry& geometry, Mesh& mesh);

}  // namespace kelmor
