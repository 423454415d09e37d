#pragma once

#include <utility>

#include "foundation/geometry/double2.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// The exponent of the tetrahedron badness. The volume mesher and optimiser set it for their runs,
/// each through a `TetErrorPowerScope`. Between runs it is 2, so that no run measures by the power
/// that an earlier one was given.
inline double tetErrorPower = 2;

/// Sets `tetErrorPower` for as long as it lives, and then gives back the power that it found.
class TetErrorPowerScope {
public:
  explicit TetErrorPowerScope(double power) : outer(std::exchange(tetErrorPower, power)) {}
  ~TetErrorPowerScope() { tetErrorPower = outer; }
  TetErrorPowerScope(const TetErrorPowerScope&) = delete;
  TetErrorPowerScope& operator=(const TetErrorPowerScope&) = delete;

private:
  const double outer;
};

/// The badness of a flat or inverted tetrahedron; `tetErrorPower` is not applied to it.
inline constexpr double degenerateTetBadness = 1e24;

/// (Sum of the edges)^3 / volume of the regular tetrahedron.
inline constexpr double regularTetRatio = 1832.82;

/// Up to this share of (sum of the edges)^3, a volume counts as none.
inline constexpr double degenerateTetVolume = 1e-24;

/// The measure that the volume optimisers minimise: (sum of the edges)^3 / volume, scaled to 1 for
/// the regular tetrahedron, to the power `tetErrorPower`. With h > 0, edges that differ from h add
/// to it.
double CalcTetBadness(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4,
                      double h);

/// The same without h, for two tetrahedra in the time of one.
[[gnu::always_inline]] inline Double2 CalcTetBadness(const Vec3dPair& p1, const Vec3dPair& p2,
                                                     const Vec3dPair& p3, const Vec3dPair& p4) {
  const Vec3dPair a = p2 - p1;
  const Vec3dPair b = p3 - p1;
  const Vec3dPair c = p4 - p1;
  const Double2 sixVolumes = Cross(b, a) * c;
  const Double2 edgeSum = (a.Length() + b.Length()) + (c.Length() + (b - a).Length()) +
                          ((c - a).Length() + (c - b).Length());
  const Double2 cube = edgeSum * edgeSum * edgeSum;
  const Double2 error = (6 / regularTetRatio) * cube / sixVolumes;
  const Double2 badness = tetErrorPower == 2 ? error * error : Pow(error, tetErrorPower);
  return sixVolumes > 6 * degenerateTetVolume * cube ? badness : Double2{} + degenerateTetBadness;
}

/// The same, and in `grad` its gradient with respect to point `pi` (1 to 4): zero when degenerate.
double CalcTetBadnessGrad(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                          const Point3d& p4, double h, int pi, Vec3d& grad);

/// From 1e-10 for a flat tetrahedron to 1 for the regular one, whatever its orientation.
double CalcTetQuality(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4);

}  // namespace kelmor
