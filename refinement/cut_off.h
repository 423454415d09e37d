#pragma once

#include "mesh/mesh.h"

namespace kelmor {

/// Sets the surface of `other` into the volume of `mesh`.
///
/// The volume elements near that surface go, and with them those it encloses. The surface becomes
/// a new face with domain 1 outside it, and all points but those around the hole are locked. Volume
/// meshing then fills the gap. `other` must have its local mesh size, which says what "near" is.
void CutOffAndCombine(Mesh& mesh, const Mesh& other);

}  // namespace kelmor
