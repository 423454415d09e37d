#pragma once

#include "foundation/containers/array.h"
#include "foundation/geometry/vec3d.h"
#include "interface/views/visual_scene.h"
#include "mesh/mesh.h"

namespace kelmor {

/// The mesh's local mesh size at each of the points, when the picture is to be coloured by it;
/// otherwise empty. The sizes can change without a new time stamp, so a view asks on every draw.
Array<double> SizesToShow(const Mesh& mesh, const Array<Point3d>& points);

/// The ends of the colour scale for the sizes: 1 to 10 when there are none. On a logarithmic
/// scale a smallest size of 0 counts as a tenth of the largest.
ValueRange SizeRange(const Array<double>& sizes, ScaleLabels scale = ScaleLabels::Linear);

}  // namespace kelmor
