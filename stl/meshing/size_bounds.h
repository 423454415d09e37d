#pragma once

#include "mesh/element_counts.h"
#include "mesh/mesh.h"
#include "stl/stl_geometry.h"

// A surface far larger than the mesh size would fill any memory with segments, cells and
// elements long before it was meshed, and one that crosses itself over more than that size keeps
// its fronts circling the crossing. These checks refuse such a job before its lines and faces are
// meshed, by what follows from the surface and the sizes asked alone.

namespace kelmor {

/// Whether the surface, meshed by triangles of at most side `h`, needs no more than
/// `mostSurfaceElements`. If not, prints an error with the count and the triangle that asks most.
[[nodiscard]] bool CheckSurfaceFits(const STLTopology& surface, double h);

/// Whether the lines, divided by the local size of `mesh`, need no more than `mostSurfaceElements`
/// segments. If not, prints an error with the count and the line that asks most.
[[nodiscard]] bool CheckLinesFit(const STLGeometry& geometry, const Mesh& mesh);

/// Whether the body that the surface encloses, filled by tetrahedra of at most side `h`, needs no
/// more than `mostVolumeElements`. If not, prints an error with the count.
[[nodiscard]] bool CheckVolumeFits(const STLTopology& surface, double h);

/// Whether no part of the surface where it passes through or touches itself spans more than the
/// local mesh size of `mesh`. If one does, marks the crossing triangles for the doctor and prints
/// an error with the place.
[[nodiscard]] bool CheckCrossings(STLGeometry& geometry, const Mesh& mesh);

}  // namespace kelmor
