#pragma once

#include "mesh/mesh.h"
#include "stl/stl_geometry.h"

namespace kelmor {

/// Where only two lines meet, as at the corner of a cushion, an edge that cuts the corner off
/// collapses the body: the face on the other side has the same edge, or lies in the plane of the
/// triangle. Smaller elements do not help, since a corner looks the same at every scale. So this
/// splits such edges with a point on the surface.
void OpenCollapsedCorners(const STLGeometry& geometry, Mesh& mesh);

}  // namespace kelmor
