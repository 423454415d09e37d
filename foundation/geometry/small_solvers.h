#pragma once

#include <optional>

#include "foundation/geometry/vec3d.h"

// Linear systems in at most three unknowns, all by Cramer's rule. The thresholds for singularity
// are not scale-free: they only keep the division safe, and say little about the conditioning.

namespace kelmor {

/// Solves x·col1 + y·col2 + z·col3 = rhs. Nothing when the determinant is below 1e-40 in size.
[[nodiscard]] std::optional<Vec3d> SolveLinearSystem(const Vec3d& col1, const Vec3d& col2,
                                                     const Vec3d& col3, const Vec3d& rhs);

/// The shortest x with x·a = ra and x·b = rb. Nothing when `a` and `b` are nearly parallel;
/// `value_or(Vec3d())` is then the natural answer.
[[nodiscard]] std::optional<Vec3d> SolveMinNormSystem2x3(const Vec3d& a, const Vec3d& b, double ra,
                                                         double rb);

/// For vectors a and b, the two vectors in their plane with x = (wa·x)·a + (wb·x)·b for every x in
/// that plane.
struct DualBasis {
  Vec3d wa;
  Vec3d wb;
};

/// The rows of the pseudo-inverse of the matrix with the columns `a` and `b`. Nothing when they
/// are nearly parallel or one is zero; `value_or(DualBasis())` then gives two zero vectors.
[[nodiscard]] std::optional<DualBasis> PseudoInverse(const Vec3d& a, const Vec3d& b);

struct PlaneCoordinates {
  double s;
  double t;
};

/// The least-squares solution of v = s·a + t·b. Not finite unless `a` and `b` are independent.
inline PlaneCoordinates LocalCoordinates(const Vec3d& a, const Vec3d& b, const Vec3d& v) {
  const double aa = a * a;
  const double ab = a * b;
  const double bb = b * b;
  const double av = a * v;
  const double bv = b * v;
  const double det = aa * bb - ab * ab;
  return {(bb * av - ab * bv) / det, (aa * bv - ab * av) / det};
}

}  // namespace kelmor
