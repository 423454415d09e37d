#pragma once

#include <functional>

#include "foundation/containers/array.h"
#include "stl/topology/stl_topology.h"

namespace kelmor {

/// A division of the triangles into connected regions, numbered in the order of their first
/// triangles.
struct STLRegions {
  int count = 0;
  Array<int> regionOfTrig;
};

/// The regions within which one gets from triangle to triangle without crossing a border.
STLRegions FindRegions(const STLTopology& surface,
                       const std::function<bool(const STLSide&)>& isBorder);

/// The connected pieces of the surface.
STLRegions FindBodies(const STLTopology& surface);

/// Whether the surface bounds a solid: it is closed and consistently oriented, and each of its
/// pieces faces away from the material. If not, prints an error that names a place.
[[nodiscard]] bool CheckBoundsSolid(const STLTopology& surface);

}  // namespace kelmor
