#pragma once

#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// A polynomial of degree two in x, y and z; each coefficient is named after its monomial.
struct QuadraticFunction3d {
  double c0 = 0;
  double cx = 0, cy = 0, cz = 0;
  double cxx = 0, cyy = 0, czz = 0;
  double cxy = 0, cxz = 0, cyz = 0;

  QuadraticFunction3d() = default;
  /// The squared distance from the line through `p` with the direction `v`.
  QuadraticFunction3d(const Point3d& p, const Vec3d& v);

  double Value(double x, double y, double z) const {
    return c0 + cx * x + cy * y + cz * z + cxx * x * x + cyy * y * y + czz * z * z + cxy * x * y +
           cxz * x * z + cyz * y * z;
  }
  double Value(const Point3d& p) const { return Value(p.x, p.y, p.z); }
};

}  // namespace kelmor
