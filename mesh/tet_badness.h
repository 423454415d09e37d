#pragma once

#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// The exponent of the tetrahedron badness. The volume mesher and optimiser set it for their runs.
inline double tetErrorPower = 2;

/// The badness of a flat or inverted tetrahedron; `tetErrorPower` is not applied to it.
inline constexpr double degenerateTetBadness = 1e24;

/// (Sum of the edges)^3 / volume of the regular tetrahedron.
inline constexpr double regularTetRatio = 1832.82;

/// Whether a tetrahedron is flat or inverted. Also true when a coordinate is not a number.
inline bool IsDegenerateTet(double edgeSum, double volume) {
  return !(volume > 1e-24 * (edgeSum * edgeSum * edgeSum));
}

/// The measure that the volume optimisers minimise: (sum of the edges)^3 / volume, scaled to 1 for
/// the regular tetrahedron, to the power `tetErrorPower`. With h > 0, edges that differ from h add
/// to it.
double CalcTetBadness(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4,
                      double h);

/// The same, and in `grad` its gradient with respect to point `pi` (1 to 4): zero when degenerate.
double CalcTetBadnessGrad(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                          const Point3d& p4, double h, int pi, Vec3d& grad);

/// From 1e-10 for a flat tetrahedron to 1 for the regular one, whatever its orientation.
double CalcTetQuality(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4);

}  // namespace kelmor
