#pragma once

#include <istream>

#include "mesh/mesh.h"

namespace kelmor {

/// Asks on the console for the number of a boundary of a planar mesh, and puts a layer of
/// quadrilaterals without thickness along it, as face 2. The segments keep their points; the other
/// elements move to copies of them.
///
/// Without an integer in the answer, or with a mesh of volume or second-order elements, it prints
/// an error and changes nothing.
[[nodiscard]] bool InsertVirtualBoundaryLayer(Mesh& mesh, std::istream& console);

}  // namespace kelmor
