#pragma once

#include <optional>

#include "mesh/mesh.h"

namespace kelmor {

/// Two surface elements of a planar mesh that cover a common area, if there are any; touching does
/// not count. The elements must run counter-clockwise, and every edge without a neighbour must be a
/// segment.
std::optional<IndexPair> FindPlanarOverlap(const Mesh& mesh);

}  // namespace kelmor
