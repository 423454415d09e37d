#pragma once

#include "mesh/mesh.h"

// Closed surfaces that put a volume mesher to the test, made like those of shapes.h.

namespace kelmor {

/// A triangular prism whose top is turned so that every side folds inwards. No tetrahedron on its
/// six points lies inside it.
Mesh TwistedPrismSurface();

/// A tube of `layers` layers of height `layerHeight` on a regular polygon of `sides` corners on the
/// unit circle, each layer turned by `turnDegrees` against the one below, with fans round the
/// centres of its ends. Every side folds inwards: a few such layers leave no point inside that sees
/// every face, and no tetrahedron on the corners alone fits inside. With a hole of the given radius
/// about the axis, turned alike, the ends are rings, and only the wall of the hole folds inwards.
Mesh TwistedTubeSurface(int sides, int layers, double turnDegrees, double layerHeight,
                        double holeRadius = 0);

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
