#pragma once

#include "foundation/containers/array.h"
#include "stl/topology/stl_topology.h"

namespace kelmor {

/// The pairs of triangles that cut through each other, each pair in both orders. Triangles with a
/// common corner never count.
Array<IndexPair> FindIntersectingTriangles(const STLTopology& surface);

}  // namespace kelmor
