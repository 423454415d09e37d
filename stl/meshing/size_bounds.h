#pragma once

#include "mesh/mesh.h"
#include "stl/stl_geometry.h"

// A surface far larger than the mesh size would fill any memory with segments, cells and
// elements long before it was meshed. These checks refuse such a job before it allocates, by
// counts that follow from the sizes asked alone.

namespace kelmor {

/// The most segments of all lines, and the most surface elements, that a job may make.
inline constexpr double mostSurfaceElements = 1e7;
/// The most tetrahedra.
inline constexpr double mostVolumeElements = 1e7;

/// Whether the surface, meshed by triangles of at most side `h`, needs no more than
/// `mostSurfaceElements`. If not, prints an error with the count and the triangle that asks most.
[[nodiscard]] bool CheckSurfaceFits(const STLTopology& surface, double h);

/// Whether the lines, divided by the local size of `mesh`, need no more than `mostSurfaceElements`
/// segments. If not, prints an error with the count and the line that asks most.
[[nodiscard]] bool CheckLinesFit(const STLGeometry& geometry, const Mesh& mesh);

/// Whether the body that the surface encloses, filled by tetrahedra of at most side `h`, needs no
/// more than `mostVolumeElements`. If not, prints an error with the count.
[[nodiscard]] bool CheckVolumeFits(const STLTopology& surface, double h);

}  // namespace kelmor
