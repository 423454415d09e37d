/*
 * Builds the default behaviour of implicit surfaces on the value and gradient that a concrete
 * surface supplies, and finds the curve in which two surfaces meet. Newton steps pull points onto
 * one surface or onto such a curve. The plane maps read the origin and axes that SetTangentPlane
 * or SetFrame stores, so one of these must run first.
 */
#include "geometry/csg/primitives/surface.h"

#include <cmath>

#include "foundation/geometry/small_solvers.h"
#include "mesh/meshing_parameters.h"
#include "meshing/surface/meshing2.h"

namespace kelmor {

namespace {

constexpr int projectionSteps = 10;
constexpr double hessianDifferenceStep = 1e-5;
constexpr double edgeResidualTolerance = 1e-12;
constexpr double tipDistance = 1e-6;

}  // namespace

Matrix3 Surface::Hessian(const Point3d& p) const {
  Matrix3 rows;
  for (int axis = 1; axis <= 3; ++axis) {
    Vec3d step;
    // X counts axes from 1, the array its rows from 0; each row is the change of the gradient
    // along one axis.
    step.X(axis) = hessianDifferenceStep;
    rows[axis - 1] = (1 / (2 * hessianDifferenceStep)) * (Gradient(p + step) - Gradient(p - step));
  }
  return rows;
}

Vec3d Surface::UnitNormal(const Point3d& p) const {
  const Vec3d gradient = Gradient(p);
  return gradient / gradient.Length();
}

SurfaceExpansion Surface::Expand(const Point3d& p, double /*radius*/) const {
  // The drift stays 0, since a quadric has the same Hessian everywhere.
  return {Value(p), Gradient(p), Hessian(p)};
}

// The bound is on f, not on distance: where the gradient has length 2, an eps of 1e-6 admits
// points about 5e-7 away.
bool Surface::IsOnSurface(const Point3d& p, double eps) const { return std::abs(Value(p)) < eps; }

std::optional<RelativeOrientation> Surface::IsSameSurface(const Surface& /*other*/,
                                                          double /*eps*/) const {
  return std::nullopt;
}

bool Surface::IsTip(const Point3d& p) const {
  const std::optional<SurfaceTip> tip = Tip();
  return tip && Dist(tip->p, p) < tipDistance;
}

void Surface::ProjectPoint(Point3d& p) const {
  for (int step = 0; step < projectionSteps; ++step) {
    const Vec3d gradient = Gradient(p);
    if (gradient.Length2() == 0) return;
    // For f = x² + y² + z² - 4 at (3, 0, 0), f is 5 and the gradient (6, 0, 0), so x moves by 5/36
    // · 6 to about 2.17, near the root 2.
    const Point3d next = p - (Value(p) / gradient.Length2()) * gradient;
    if (next == p) return;
    p = next;
  }
}

double Surface::HessianNormBoundNear(const Point3d& /*p*/, double /*radius*/) const {
  return HessianNormBound();
}

double Surface::CurvatureBound() const { return 0.5 * HessianNormBound(); }

double Surface::CurvatureBoundNear(const Point3d& /*p*/, double /*radius*/) const {
  return CurvatureBound();
}

double Surface::LocalMeshSize(const Point3d& p, double radiusFactor, double safetyFactor,
                              double hmax) const {
  const double kappa =
      CurvatureBoundNear(p, radiusFactor * hmax) * meshingParameters.curvaturesafety * safetyFactor;
  // With kappa 1, an hmax of 4 gives 1 and an hmax of 0.5 stays; zero curvature takes the first
  // branch and never divides.
  return hmax * kappa < 1 ? hmax : 1 / kappa;
}

void Surface::SetTangentPlane(const Point3d& a, const Point3d& b) { SetFrame(a, b, UnitNormal(a)); }

void Surface::SetFrame(const Point3d& a, const Point3d& b, const Vec3d& normal) {
  p1 = a;
  p2 = b;
  ez = normal;
  ex = p2 - p1;
  // Removes the part along the normal, which must have unit length. If b - a is zero or parallel
  // to the normal, nothing is left to normalise.
  ex -= (ex * ez) * ez;
  ex /= ex.Length();
  ey = Cross(ez, ex);
}

PlanePoint Surface::MapToPlane(const Point3d& p, double h) const {
  if (Gradient(p) * ez < 0) return {hiddenPlanePoint, -1};
  return {InFramePlane(p, h), 0};
}

Point2d Surface::InFramePlane(const Point3d& p, double h) const {
  const Vec3d v = (p - p1) / h;
  return {v * ex, v * ey};
}

Point3d Surface::PointOfFramePlane(const Point2d& planePoint, double h) const {
  return p1 + (h * planePoint.x) * ex + (h * planePoint.y) * ey;
}

Point3d Surface::MapFromPlane(const Point2d& planePoint, double h) const {
  Point3d p = PointOfFramePlane(planePoint, h);
  // The plane point is pulled along the gradient, while MapToPlane drops the part along ez, so on
  // a curved surface the two maps need not be exact inverses.
  ProjectPoint(p);
  return p;
}

void Surface::ApproximateByTriangles(TriangleApproximation& /*result*/, const Box3d& /*box*/,
                                     double /*facets*/) const {}

void ProjectToEdge(const Surface& s1, const Surface& s2, Point3d& p) {
  bool converged = false;
  for (int i = 0; i < projectionSteps; ++i) {
    const SurfaceExpansion a = s1.Expand(p, 0);
    const SurfaceExpansion b = s2.Expand(p, 0);
    const auto step = SolveMinNormSystem2x3(a.gradient, b.gradient, a.value, b.value);
    if (!step) return;
    p -= *step;
    // The residual is measured before its step, so one further step follows the first residual
    // below the tolerance.
    if (converged) return;
    converged = Vec2d(a.value, b.value).Length() < edgeResidualTolerance;
  }
}

Vec3d EdgeTangent(const Surface& s1, const Surface& s2, const Point3d& p) {
  // Swapping the surfaces reverses the tangent.
  return Cross(s1.Expand(p, 0).gradient, s2.Expand(p, 0).gradient).Normalized();
}

}  // namespace kelmor
