#pragma once

#include <array>
#include <functional>

#include "mesh/mesh.h"

// Small meshes of known shape; n is the number of cells along a unit of length. Each comes with
// face descriptors, with a pair of opposite segments wherever two faces meet, and without tables.

namespace kelmor {

enum class Cells { Triangles, Quads };

// ---- Closed surfaces ----

/// The boundaries between the domains of a grid of cells that fills the box from the origin to
/// `size`. `domainOf(i, j, k)` counts cells from 0, and gives 0 for an empty one.
Mesh VoxelSurface(const std::array<int, 3>& cellCounts, const Vec3d& size,
                  const std::function<int(int, int, int)>& domainOf,
                  Cells cells = Cells::Triangles);

/// The box from the origin to `size`, with n by n cells on each of its six faces.
Mesh BoxSurface(int n, const Vec3d& size = {1, 1, 1}, Cells cells = Cells::Triangles);
/// Three unit cubes in an L.
Mesh LShapeSurface(int n);
/// A cube of edge 3 without the unit cube at its centre.
Mesh HollowBoxSurface(int n);
/// Two unit cubes side by side along x, as domains 1 and 2.
Mesh TwoBoxesSurface(int n);
/// 8 n^2 triangles on the sphere about the origin, as one face.
Mesh BallSurface(int n, double radius = 1);
/// A tube of radius 0.4 round the unit circle, as one face, with n (at least 3) cells round the
/// tube.
Mesh TorusSurface(int n);
/// The origin and the three unit points, as four faces.
Mesh TetSurface();

// ---- Filled meshes ----

/// The unit cube, each of its n^3 cells cut into 6 tetrahedra, 2 prisms, or 6 pyramids about a
/// centre point, or left a hexahedron. With `ElementType::Tet10` the surface elements have six
/// nodes too.
Mesh BoxVolumeMesh(int n, ElementType type = ElementType::Tet);
/// The tetrahedra of `VoxelSurface`: each cell cut into 6, in the domain of the cell, with the same
/// walls between the domains.
Mesh VoxelVolumeMesh(const std::array<int, 3>& cellCounts, const Vec3d& size,
                     const std::function<int(int, int, int)>& domainOf);
/// The unit square as a planar mesh of domain 1, with segments round it.
Mesh SquareMesh(int n, Cells cells = Cells::Triangles);

}  // namespace kelmor
