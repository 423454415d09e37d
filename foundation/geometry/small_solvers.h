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

/// The matrix of the dot products of two vectors. `det` is the squared area that they span, and
/// both operations divide by it.
struct GramMatrix {
  double aa, ab, bb;
  double det;

  GramMatrix(const Vec3d& a, const Vec3d& b)
      : aa(a * a), ab(a * b), bb(b * b), det(aa * bb - ab * ab) {}

  /// The combination s·a + t·b whose dot products with a and b are `ra` and `rb`.
  PlaneCoordinates Solve(double ra, double rb) const {
    return {(bb * ra - ab * rb) / det, (aa * rb - ab * ra) / det};
  }

  DualBasis Dual(const Vec3d& a, const Vec3d& b) const {
    return {(bb * a - ab * b) / det, (aa * b - ab * a) / det};
  }
};

/// The least-squares solution of v = s·a + t·b. Not finite unless `a` and `b` are independent.
inline PlaneCoordinates LocalCoordinates(const Vec3d& a, const Vec3d& b, const Vec3d& v) {
  return GramMatrix(a, b).Solve(a * v, b * v);
}

}  // namespace kelmor
