/*
 * Solves small systems through determinants, and returns nothing before it would divide by one too
 * near zero.
 */
#include "foundation/geometry/small_solvers.h"

namespace kelmor {
namespace {

constexpr double singularDeterminant = 1e-40;

// Bounds the Gram determinant of two vectors, relative to the product of their lengths.
constexpr double parallelTolerance = 1e-12;
constexpr double squaredParallelTolerance = 1e-24;

}  // namespace

std::optional<Vec3d> SolveLinearSystem(const Vec3d& col1, const Vec3d& col2, const Vec3d& col3,
                                       const Vec3d& rhs) {
  const double det = Determinant(col1, col2, col3);
  // Negated so that a NaN determinant, for which the comparison is false, gives nothing too.
  if (!(std::abs(det) >= singularDeterminant)) return std::nullopt;
  return Vec3d(Determinant(col2, col3, rhs) / det, Determinant(col3, col1, rhs) / det,
               Determinant(col1, col2, rhs) / det);
}

std::optional<Vec3d> SolveMinNormSystem2x3(const Vec3d& a, const Vec3d& b, double ra, double rb) {
  const GramMatrix g(a, b);
  // The test of PseudoInverse squared, which spares the roots; a zero vector ends here as well, by
  // 0 <= 0.
  if (g.det * g.det <= g.aa * g.bb * squaredParallelTolerance) return std::nullopt;
  const auto [s, t] = g.Solve(ra, rb);
  // A part perpendicular to both a and b would change neither dot product and only add length.
  return s * a + t * b;
}

std::optional<DualBasis> PseudoInverse(const Vec3d& a, const Vec3d& b) {
  const GramMatrix g(a, b);
  if (std::abs(g.det) <= parallelTolerance * a.Length() * b.Length()) return std::nullopt;
  return g.Dual(a, b);
}

}  // namespace kelmor
