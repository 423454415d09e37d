#pragma once

#include "mesh/mesh.h"

namespace kelmor {

/// Makes a second-order mesh valid whose straight elements were: where a curved edge turns a
/// tetrahedron, or a triangle of a planar mesh, inside out and smoothing cannot make room for it,
/// that edge is curved less, with a warning. All other boundary nodes stay on the geometry. A mesh
/// whose elements are all valid as they stand, such as one eased before, is left as it is.
///
/// Returns false when an element stays illegal, with an error, or when the job is stopped.
[[nodiscard]] bool EaseCurving(Mesh& mesh);

}  // namespace kelmor
