#pragma once

#include "foundation/containers/array.h"
#include "stl/topology/stl_topology.h"

namespace kelmor {

/// The connected pieces of a surface.
struct STLBodies {
  int count = 0;
  Array<int> bodyOfTrig;  ///< Bodies are numbered in the order of their first triangles.
};

STLBodies FindBodies(const STLTopology& surface);

/// Whether the surface bounds a solid: it is closed and consistently oriented, and each of its
/// pieces faces away from the material. If not, prints an error that names a place.
[[nodiscard]] bool CheckBoundsSolid(const STLTopology& surface);

}  // namespace kelmor
