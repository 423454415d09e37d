#pragma once

#include "mesh/mesh.h"

namespace kelmor {

/// Grades a mesh of linear triangles and tetrahedra towards all its segments, and towards the
/// corners where three faces meet. Each level halves the elements that touch them, and leaves
/// quadrilaterals, prisms and hexahedra behind. New points are not moved onto the geometry.
///
/// An element that touches more than one edge or vertex stays whole, with a warning: the mesh is
/// not conforming there. Any other kind of element is an error, and the mesh stays unchanged.
[[nodiscard]] bool HPRefinement(Mesh& mesh, int levels);

}  // namespace kelmor
