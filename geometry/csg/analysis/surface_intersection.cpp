#include "geometry/csg/analysis/surface_intersection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/geometry/small_solvers.h"
#include "foundation/messages/messages.h"

namespace kelmor {

namespace {

// Kantorovich's theorem asks for 1/2; the rest keeps the arc in the box nearly straight.
constexpr double convergenceBound = 0.1;
// The lengths here are for a geometry of ordinary size; each is taken times the model's scale.
constexpr double newtonTolerance = 1e-12;
constexpr double unconvergedStep = 1e-10;

// For unit normals: the least determinant to solve with, and the largest that counts as flat.
constexpr double regularDeterminant = 1e-8;
constexpr double crossEps = 1e-6;
// Cosines from which two normals give no curve to converge to, and count as touching.
constexpr double parallelCosine = 0.99999999;
constexpr double touchingCosine = 0.999999;
constexpr double touchingSine = 1e-4;

// Covers the rounding of a function value, as a distance.
constexpr double missMargin = 1e-9;
// A tangent component that merely trembles around 0 turns nothing.
constexpr double turnThreshold = 1e-14;
// Two branches part when the principal gaps in curvature differ in sign by this ratio at least.
constexpr double saddleRatio = 1e-6;
constexpr double branchPointGap = 1e-9;
constexpr double sharedCurveGap = 1e-6;
// A curve touches a surface, instead of lying in it, when it bends away by this part of their
// curvatures.
constexpr double touchBendRatio = 1e-4;

Vec3d Apply(const Matrix3& m, const Vec3d& v) { return {m[0] * v, m[1] * v, m[2] * v}; }

bool AreParallel(const Vec3d& a, const Vec3d& b, double cosine) {
  return (a * b) * (a * b) >= cosine * cosine * a.Length2() * b.Length2();
}

/// A weighted sum of surface functions. It vanishes wherever they all do, and with weights that
/// cancel the gradients it shows a gap between surfaces that are nearly parallel.
class Combination {
public:
  Combination& Add(double weight, const SurfaceSample& sample) {
    value += weight * sample.value;
    gradient.Add(weight, sample.gradient);
    for (int row = 0; row < 3; ++row) hessian[row].Add(weight, sample.hessian[row]);
    drift += std::abs(weight) * sample.hessianDrift;
    scale += std::abs(weight) * sample.gradient.Length();
    return *this;
  }

  bool HasNoZeroWithin(double radius, double lengthScale) const {
    return std::abs(value) > radius * (gradient.Length() + 0.5 * radius * (Norm(hessian) + drift)) +
                                 missMargin * lengthScale * scale;
  }

private:
  double value = 0;
  Vec3d gradient;
  Matrix3 hessian;
  double drift = 0;
  double scale = 0;
};

/// Takes the steps that `stepAt` gives, one more after the first negligible one, and none after
/// a singular matrix. Returns the last step.
template <typename StepFunction>
Vec3d Newton(Point3d& x, int mostSteps, double scale, const StepFunction& stepAt) {
  Vec3d last;
  bool converged = false;
  for (int i = 0; i < mostSteps; ++i) {
    const std::optional<Vec3d> step = stepAt(x);
    if (!step) break;
    last = *step;
    x -= last;
    if (converged) break;
    converged = last.Length() < newtonTolerance * scale;
  }
  return last;
}

std::optional<Vec3d> SolveRows(const Vec3d& row1, const Vec3d& row2, const Vec3d& row3,
                               const Vec3d& rhs) {
  const double det = Determinant(row1, row2, row3);
  if (det == 0) return std::nullopt;
  return (rhs.x * Cross(row2, row3) + rhs.y * Cross(row3, row1) + rhs.z * Cross(row1, row2)) / det;
}

/// Newton's method for the point of the curve at which its tangent has no part along the axis.
std::optional<Point3d> SolveExtremal(const Surface& s1, const Surface& s2, int axis, Point3d y,
                                     double scale) {
  Vec3d unit;
  unit.X(axis) = 1;
  const Vec3d lastStep = Newton(y, 50, scale, [&](const Point3d& x) {
    const SurfaceExpansion a = s1.Expand(x, 0);
    const SurfaceExpansion b = s2.Expand(x, 0);
    const Vec3d slope =
        Apply(a.hessian, Cross(b.gradient, unit)) + Apply(b.hessian, Cross(unit, a.gradient));
    return SolveRows(a.gradient, b.gradient, slope,
                     {a.value, b.value, Cross(a.gradient, b.gradient) * unit});
  });
  if (!(lastStep.Length() <= unconvergedStep * scale)) {
    *debugOut << "Error: extremum Newton not convergent\ndir = " << axis << "\np = " << y
              << "\nx = " << lastStep << '\n';
  }
  // Any point of the curve serves to find it, so one that has not settled is only put back on it.
  ProjectToEdge(s1, s2, y);
  return IsFinite(y) ? std::optional(y) : std::nullopt;
}

/// The derivatives of s2's function along s1, in an orthonormal tangent frame (a, b).
struct Gap {
  Gap(const Surface& s1, const Surface& s2, const Point3d& p) {
    const SurfaceSample f1(s1, p);
    const SurfaceSample f2(s2, p);
    a = f1.gradient.GetNormal();
    b = Cross(f1.gradient, a).Normalized();
    slope = {f2.gradient * a, f2.gradient * b};
    const double multiplier = (f2.gradient * f1.gradient) / f1.gradient.Length2();
    const auto bend = [&](const Vec3d& v) {
      return Apply(f2.hessian, v) - multiplier * Apply(f1.hessian, v);
    };
    aa = a * bend(a);
    ab = a * bend(b);
    bb = b * bend(b);
    scale = f2.hessianNorm + std::abs(multiplier) * f1.hessianNorm;
  }

  double Det() const { return aa * bb - ab * ab; }
  bool IsSaddle() const { return Det() < -saddleRatio * scale * scale; }

  Vec3d a;
  Vec3d b;
  Vec2d slope;
  double aa;
  double ab;
  double bb;
  double scale;
};

/// The derivatives of s3's function along the common curve of s1 and s2, by arc length.
struct Approach {
  Approach(const Surface& s1, const Surface& s2, const Surface& s3, const Point3d& p) {
    const SurfaceSample a(s1, p);
    const SurfaceSample b(s2, p);
    const SurfaceSample c(s3, p);
    const Vec3d cross = Cross(a.gradient, b.gradient);
    t = cross.Normalized();
    slope = c.gradient * t;
    // The part of the third gradient across the curve, in terms of the other two.
    const double alongA = (c.gradient * Cross(b.gradient, cross)) / cross.Length2();
    const double alongB = (c.gradient * Cross(cross, a.gradient)) / cross.Length2();
    bend = t * (Apply(c.hessian, t) - alongA * Apply(a.hessian, t) - alongB * Apply(b.hessian, t));
    scale = c.hessianNorm + std::abs(alongA) * a.hessianNorm + std::abs(alongB) * b.hessianNorm;
  }

  bool BendsAway() const { return std::abs(bend) > touchBendRatio * scale; }

  Vec3d t;
  double slope;
  double bend;
  double scale;
};

/// Newton's method for the point at which the common curve of s1 and s2 comes nearest to s3.
std::optional<Point3d> SolveTouch(const Surface& s1, const Surface& s2, const Surface& s3,
                                  Point3d x, double scale) {
  ProjectToEdge(s1, s2, x);
  const Vec3d lastStep = Newton(x, 20, scale, [&](const Point3d& p) -> std::optional<Vec3d> {
    const Approach approach(s1, s2, s3, p);
    if (!approach.BendsAway()) return std::nullopt;
    Point3d next = p - (approach.slope / approach.bend) * approach.t;
    ProjectToEdge(s1, s2, next);
    return p - next;
  });
  const double gap = sharedCurveGap * scale;
  const bool found = lastStep.Length() < gap && !SurfacesTouch(s1, s2, x) &&
                     Approach(s1, s2, s3, x).BendsAway() && std::abs(DistanceEstimate(s3, x)) < gap;
  return found ? std::optional(x) : std::nullopt;
}

}  // namespace

double Norm(const Matrix3& m) {
  return std::sqrt(m[0].Length2() + m[1].Length2() + m[2].Length2());
}

SurfaceSample::SurfaceSample(const Surface& sampled, const Point3d& p, double radius)
    : SurfaceExpansion(sampled.Expand(p, radius)),
      surface(&sampled),
      hessianNorm(Norm(hessian) + hessianDrift) {}

bool PairMisses(const SurfaceSample& a, const SurfaceSample& b, double radius, double scale) {
  const double ab = a.gradient * b.gradient;
  return Combination().Add(b.gradient.Length2(), a).Add(-ab, b).HasNoZeroWithin(radius, scale) ||
         Combination().Add(a.gradient.Length2(), b).Add(-ab, a).HasNoZeroWithin(radius, scale);
}

bool TripleMisses(const SurfaceSample& a, const SurfaceSample& b, const SurfaceSample& c,
                  double radius, double scale) {
  const Vec3d bc = Cross(b.gradient, c.gradient);
  const Vec3d ca = Cross(c.gradient, a.gradient);
  const Vec3d ab = Cross(a.gradient, b.gradient);
  for (int k = 1; k <= 3; ++k) {
    if (Combination()
            .Add(bc.X(k), a)
            .Add(ca.X(k), b)
            .Add(ab.X(k), c)
            .HasNoZeroWithin(radius, scale)) {
      return true;
    }
  }
  return false;
}

bool PairConverges(const SurfaceSample& a, const SurfaceSample& b, double radius) {
  if (AreParallel(a.gradient, b.gradient, parallelCosine)) return false;
  const Vec3d t = Cross(a.gradient, b.gradient);
  const Vec3d dualA = Cross(b.gradient, t) / t.Length2();
  const Vec3d dualB = Cross(t, a.gradient) / t.Length2();
  const double step = (a.value * dualA + b.value * dualB).Length();
  const double bending = dualA.Length() * a.hessianNorm + dualB.Length() * b.hessianNorm;
  return bending * std::max(step, radius) < convergenceBound;
}

bool TripleConverges(const SurfaceSample& a, const SurfaceSample& b, const SurfaceSample& c,
                     double radius) {
  const double det = Determinant(a.gradient, b.gradient, c.gradient);
  if (std::abs(det) <=
      regularDeterminant * a.gradient.Length() * b.gradient.Length() * c.gradient.Length()) {
    return false;
  }
  const Vec3d dualA = Cross(b.gradient, c.gradient) / det;
  const Vec3d dualB = Cross(c.gradient, a.gradient) / det;
  const Vec3d dualC = Cross(a.gradient, b.gradient) / det;
  const double step = (a.value * dualA + b.value * dualB + c.value * dualC).Length();
  const double bending = dualA.Length() * a.hessianNorm + dualB.Length() * b.hessianNorm +
                         dualC.Length() * c.hessianNorm;
  return bending * std::max(step, radius) < convergenceBound;
}

bool PairDegenerate(const Surface& s1, const Surface& s2, const SubdivBox3d& box, double scale) {
  bool touching = false;
  Point3d point = box.c;
  Newton(point, 20, scale, [&](const Point3d& x) -> std::optional<Vec3d> {
    if (Dist(x, box.c) > box.diam) return std::nullopt;
    const SurfaceExpansion a = s1.Expand(x, 0);
    const SurfaceExpansion b = s2.Expand(x, 0);
    touching = AreParallel(a.gradient, b.gradient, touchingCosine);
    if (touching) return std::nullopt;
    return SolveMinNormSystem2x3(a.gradient, b.gradient, a.value, b.value);
  });
  return touching;
}

bool TripleDegenerate(const SurfaceSample& a, const SurfaceSample& b, const SurfaceSample& c) {
  return a.gradient.Length() * b.gradient.Length() * c.gradient.Length() * crossEps >
         std::abs(Determinant(a.gradient, b.gradient, c.gradient));
}

bool TripleSharesCurve(const SurfaceSample& a, const SurfaceSample& b, const SurfaceSample& c,
                       const Point3d& centre, double radius, double scale) {
  const std::array samples{&a, &b, &c};
  for (int k = 0; k < 3; ++k) {
    if (!PairConverges(*samples[k], *samples[(k + 1) % 3], radius)) continue;
    const Surface& s1 = *samples[k]->surface;
    const Surface& s2 = *samples[(k + 1) % 3]->surface;
    const Vec3d along = radius * EdgeTangent(s1, s2, centre);
    std::array points{centre, centre - along, centre + along};
    return std::all_of(points.begin(), points.end(), [&](Point3d& p) {
      ProjectToEdge(s1, s2, p);
      return std::abs(DistanceEstimate(*samples[(k + 2) % 3]->surface, p)) < sharedCurveGap * scale;
    });
  }
  return false;
}

bool SurfacesTouch(const Surface& s1, const Surface& s2, const Point3d& p) {
  return Cross(s1.Gradient(p).Normalized(), s2.Gradient(p).Normalized()).Length() < touchingSine;
}

Point3d SolveTriple(const Surface& s1, const Surface& s2, const Surface& s3, Point3d x,
                    double scale) {
  Newton(x, 10, scale, [&](const Point3d& p) {
    const SurfaceExpansion a = s1.Expand(p, 0);
    const SurfaceExpansion b = s2.Expand(p, 0);
    const SurfaceExpansion c = s3.Expand(p, 0);
    return SolveRows(a.gradient, b.gradient, c.gradient, {a.value, b.value, c.value});
  });
  return x;
}

std::optional<Point3d> SolveTouchPoint(const SurfaceSample& a, const SurfaceSample& b,
                                       const SurfaceSample& c, const Point3d& centre,
                                       double scale) {
  // The two surfaces that cross at the widest angle give the curve most precisely.
  const std::array samples{&a, &b, &c};
  const auto sine = [&](int k) {
    return Cross(samples[k]->gradient.Normalized(), samples[(k + 1) % 3]->gradient.Normalized())
        .Length();
  };
  const int k = std::max({0, 1, 2}, [&](int i, int j) { return sine(i) < sine(j); });
  if (sine(k) < touchingSine) return std::nullopt;
  return SolveTouch(*samples[k]->surface, *samples[(k + 1) % 3]->surface,
                    *samples[(k + 2) % 3]->surface, centre, scale);
}

std::optional<Point3d> ExtremalCandidate(const Surface& s1, const Surface& s2, const Point3d& x,
                                         int axis, double radius, double scale) {
  // Within the radius the tangent turns by less than this, so a larger component keeps its sign.
  const Vec3d t = EdgeTangent(s1, s2, x);
  if (std::abs(t.X(axis)) > 2 * convergenceBound) return std::nullopt;

  const auto componentAt = [&](Point3d p) {
    ProjectToEdge(s1, s2, p);
    return EdgeTangent(s1, s2, p).X(axis);
  };
  if (componentAt(x + radius * t) * componentAt(x - radius * t) >= -turnThreshold) {
    return std::nullopt;
  }
  return SolveExtremal(s1, s2, axis, x, scale);
}

std::optional<Point3d> SolveBranchPoint(const Surface& s1, const Surface& s2, Point3d x,
                                        double scale) {
  s1.ProjectPoint(x);
  Newton(x, 20, scale, [&](const Point3d& p) -> std::optional<Vec3d> {
    const Gap gap(s1, s2, p);
    if (!gap.IsSaddle()) return std::nullopt;
    Point3d next = p - ((gap.bb * gap.slope.x - gap.ab * gap.slope.y) / gap.Det()) * gap.a -
                   ((gap.aa * gap.slope.y - gap.ab * gap.slope.x) / gap.Det()) * gap.b;
    s1.ProjectPoint(next);
    return p - next;
  });
  const bool found = std::abs(DistanceEstimate(s2, x)) < branchPointGap * scale &&
                     SurfacesTouch(s1, s2, x) && Gap(s1, s2, x).IsSaddle();
  return found ? std::optional(x) : std::nullopt;
}

std::optional<std::array<Vec3d, 2>> BranchDirections(const Surface& s1, const Surface& s2,
                                                     const Point3d& p) {
  const Gap gap(s1, s2, p);
  if (!gap.IsSaddle()) return std::nullopt;
  // The roots of aa·u² + 2ab·uv + bb·v² = 0, in the form that suffers no cancellation.
  const double q = -(gap.ab + std::copysign(std::sqrt(-gap.Det()), gap.ab));
  return std::array{(q * gap.a + gap.aa * gap.b).Normalized(),
                    (gap.bb * gap.a + q * gap.b).Normalized()};
}

std::optional<std::array<Vec3d, 2>> TipDirections(const SurfaceTip& tip, const Surface& other) {
  // A line of the cone runs along axis + slope·u, for a unit vector u across the axis.
  const Vec3d normal = other.Gradient(tip.p).Normalized();
  const Vec3d across = normal - (normal * tip.axis) * tip.axis;
  const double cosine = -(normal * tip.axis) / (tip.slope * across.Length());
  if (!(std::abs(cosine) < touchingCosine)) return std::nullopt;

  const Vec3d middle = tip.axis + (tip.slope * cosine) * across.Normalized();
  const Vec3d aside =
      (tip.slope * std::sqrt(1 - cosine * cosine)) * Cross(tip.axis, across.Normalized());
  return std::array{(middle + aside).Normalized(), (middle - aside).Normalized()};
}

double DistanceEstimate(const Surface& surface, const Point3d& p) {
  const SurfaceExpansion f = surface.Expand(p, 0);
  const double slope = f.gradient.Length();
  return slope > 0 ? f.value / slope : std::numeric_limits<double>::infinity();
}

}  // namespace kelmor
