#include "foundation/geometry/curvature.h"

#include "foundation/geometry/small_solvers.h"
#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

constexpr double parallelSine2 = 1e-14;

}  // namespace

std::optional<Point3d> CalcSphereCenter(const Point3d& p0, const Point3d& p1, const Point3d& p2,
                                        const Point3d& p3) {
  // The centre lies in the bisecting plane of each edge e at p0: e·(centre − p0) = |e|²/2.
  Vec3d a = p1 - p0;
  Vec3d b = p2 - p0;
  Vec3d c = p3 - p0;
  const Vec3d rhs = 0.5 * Vec3d(a.Length2(), b.Length2(), c.Length2());
  Transpose(a, b, c);
  if (const auto offset = SolveLinearSystem(a, b, c, rhs)) return p0 + *offset;
  *debugOut << "CalcSphereCenter: degenerated\n";
  return std::nullopt;
}

double EdgeCurvatureRadius(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                           const Point3d& p4) {
  // Seen along the edge, the heights of the two triangles are chords of the surface.
  const Vec3d edge = p2 - p1;
  const Vec3d na = Cross(edge, p3 - p1);
  const Vec3d nb = Cross(p4 - p1, edge);
  const Vec3d unitA = na / na.Length();
  const Vec3d unitB = nb / nb.Length();
  return CircleRadiusFromChords(unitA, unitB, na.Length() / edge.Length(),
                                nb.Length() / edge.Length());
}

double CircleRadiusFromChords(const Vec3d& t1, const Vec3d& t2, double a, double b) {
  const GramMatrix gram(t1, t2);
  if (std::abs(gram.det) <= parallelSine2 * gram.aa * gram.bb) return flatRadius;

  // Each dual vector runs along the chord of the other normal, and the centre projects onto the
  // middle of both chords.
  const DualBasis dual = gram.Dual(t1, t2);
  const Vec3d alongB = dual.wa.Normalized();
  const Vec3d alongA = dual.wb.Normalized();
  return ((0.5 * b / (t1 * alongB)) * t1 + (0.5 * a / (t2 * alongA)) * t2).Length();
}

}  // namespace kelmor
