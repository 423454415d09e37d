#pragma once

#include <optional>

#include "foundation/containers/array.h"
#include "foundation/geometry/vec3d.h"
#include "mesh/surface_element.h"

namespace kelmor {

/// The point that lies deepest behind the planes of all faces, whose normals point out of the
/// cavity; nothing unless its depth exceeds a thousandth of the longest edge. The faces' numbers
/// index `points`, and only three points of each face count. The cost grows with the fourth power
/// of the number of faces.
std::optional<Point3d> ComputeInnerPoint(const Array<Point3d>& points,
                                         const Array<SurfaceElement>& faces);

}  // namespace kelmor
