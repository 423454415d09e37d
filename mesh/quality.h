#pragma once

#include "foundation/containers/array.h"
#include "foundation/geometry/vec3d.h"
#include "mesh/tet_badness.h"

namespace kelmor {

class Mesh;

/// Qualities from 0 to 1 are counted in so many classes of equal width; class 1 is the worst.
inline constexpr int qualityClassCount = 20;

/// The tetrahedra in each quality class, as the volume optimiser last counted them for the window.
/// Empty until then.
inline Array<int> elementQualityClasses;

/// From 0 for a flat triangle to 1 for the equilateral one.
double CalcTriangleQuality(const Point3d& p1, const Point3d& p2, const Point3d& p3);

/// Writes the quality histogram of the surface elements to the debug file.
void MeshQuality2d(const Mesh& mesh);

/// Writes the quality histogram of the tetrahedra, and their total error, to the debug file.
void MeshQuality3d(const Mesh& mesh);

/// Per volume element, how many of its corners lie on open elements of its own domain; 0 for an
/// element that is not a tetrahedron. Finds the open elements first.
[[nodiscard]] Array<int> CountOpenCorners(Mesh& mesh);

/// Clears the ground after a failed volume-meshing attempt: removes the tetrahedra that have at
/// least `openCorners` corners on open elements of their own domain, and compresses the mesh.
void RemoveProblem(Mesh& mesh, int openCorners = 1);

}  // namespace kelmor
