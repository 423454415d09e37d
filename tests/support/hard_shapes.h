#pragma once

#include "mesh/mesh.h"

// Closed surfaces that put a volume mesher to the test, made like those of shapes.h.

namespace kelmor {

/// A triangular prism whose top is turned so that every side folds inwards. No tetrahedron on its
/// six points lies inside it.
Mesh TwistedPrismSurface();

/// `BallSurface(n)` with its points drawn towards one pole: the triangles keep their shape, and
/// those at the other pole are `ratio` times as large.
Mesh GradedBallSurface(int n, double ratio);

/// A ball, ring, block or hollow block of well-shaped triangles: jittered, bent, turned and scaled.
Mesh RandomSurface(unsigned seed);

/// A square sheet of n by n cells and the given thickness: its two sides have the same triangles
/// and identified points, and its rim is of quadrilaterals.
Mesh SheetSurface(int n, double thickness);

/// The same sheet, running into a wall that stands on its last two rows of cells. The identified
/// layer ends at the foot of the wall, inside the body.
Mesh SheetWithWallSurface(int n, double thickness);

}  // namespace kelmor
