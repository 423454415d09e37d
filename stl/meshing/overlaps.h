#pragma once

#include "mesh/mesh.h"

namespace kelmor {

/// Sets `overlapFlag` on exactly the surface elements that cut through another or coincide with it,
/// and returns whether there are any. Unlike Mesh::CheckOverlappingBoundary, it also finds those
/// that do so from a common corner, as the two sides of a thin wall do at its rim.
bool FlagOverlaps(Mesh& mesh);

}  // namespace kelmor
