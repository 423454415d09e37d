#pragma once

#include <optional>

#include "foundation/containers/array.h"
#include "foundation/geometry/vec3d.h"
#include "mesh/surface_element.h"

namespace kelmor {

/// The point that lies deepest behind the planes of all faces, whose normals point out of the
/// cavity; nothing unless its depth exceeds a thousandth of the longest edge. The faces' numbers
/// index `points`, and only three points of each face count. Up to `mostFacesSearchedWhole`
/// faces, every four of them are tried, at a cost that grows with the fourth power of their number;
/// more are searched from a subset that gives the same point.
std::optional<Point3d> ComputeInnerPoint(const Array<Point3d>& points,
                                         const Array<SurfaceElement>& faces,
                                         int mostFacesSearchedWhole = 40);

}  // namespace kelmor
