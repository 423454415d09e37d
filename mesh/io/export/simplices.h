#pragma once

#include "mesh/mesh.h"

namespace kelmor {

/// A conforming copy of the mesh in linear segments, triangles and tetrahedra.
///
/// Second-order elements are cut at their middle nodes, which keeps the curved boundary. Where that
/// would invert a piece, or where they stand beside linear elements that would not be cut with
/// them, all of them are reduced to their corners instead, with a warning.
Mesh SplitIntoSimplices(const Mesh& mesh);

}  // namespace kelmor
