#pragma once

#include "stl/topology/stl_topology.h"

namespace kelmor {

/// Gives each triangle of a consistent surface whose corners are collinear, to within `pointtol`,
/// the normal of the surface beyond its longest side.
///
/// CAD programs write such triangles where a point of one patch lies on a side of the next. Their
/// normal is noise, which would make each a face of its own that has no area to mesh.
void LendNormalsToFlatTriangles(STLTopology& surface);

}  // namespace kelmor
