/*
 * Evaluates a second-degree polynomial and its derivatives from ten coefficients, which derived
 * classes build up with SetRadialTerm and AddSquare. Comparison and triangulation do not use the
 * coefficients: they work on the frustum that a derived class may supply, and without one they
 * give no match and no triangles. TriangulatePatch is the common mesher, which turns any map from
 * the unit square into a grid of triangles.
 */
#include "geometry/csg/primitives/quadratic_surface.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

#include "geometry/csg/model/triangle_approximation.h"

namespace kelmor {

namespace {

// Two million triangles a surface: more than any screen can show.
constexpr double mostFacets = 1000;

}  // namespace

double QuadraticSurface::Value(const Point3d& q) const {
  return q.x * (cxx * q.x + cxy * q.y + cxz * q.z + cx) + q.y * (cyy * q.y + cyz * q.z + cy) +
         q.z * (czz * q.z + cz) + c1;
}

Vec3d QuadraticSurface::Gradient(const Point3d& q) const {
  return {2 * cxx * q.x + cxy * q.y + cxz * q.z + cx, 2 * cyy * q.y + cxy * q.x + cyz * q.z + cy,
          2 * czz * q.z + cxz * q.x + cyz * q.y + cz};
}

// The mixed coefficients appear undoubled because each mixed term is stored once, as cxy·xy, and
// not split into two halves.
Matrix3 QuadraticSurface::Hessian(const Point3d& /*q*/) const {
  return {Vec3d(2 * cxx, cxy, cxz), Vec3d(cxy, 2 * cyy, cyz), Vec3d(cxz, cyz, 2 * czz)};
}

void QuadraticSurface::Print(std::ostream& out) const {
  for (const double coefficient : {cxx, cyy, czz, cxy, cxz, cyz, cx, cy, cz}) {
    out << coefficient << "  ";
  }
  out << c1 << '\n';
}

void QuadraticSurface::PrintCoefficients(std::ostream& out) const {
  out << " cxx = " << cxx << " cyy = " << cyy << " czz = " << czz << " cxy = " << cxy
      << " cxz = " << cxz << " cyz = " << cyz << " cx = " << cx << " cy = " << cy << " cz = " << cz
      << " c1 = " << c1 << '\n';
}

// Overwrites all ten coefficients, so it has to come before any AddSquare, which only adds to
// them.
void QuadraticSurface::SetRadialTerm(double weight, const Point3d& centre, double constant) {
  cxx = cyy = czz = weight;
  cxy = cxz = cyz = 0;
  cx = -2 * weight * centre.x;
  cy = -2 * weight * centre.y;
  cz = -2 * weight * centre.z;
  c1 = weight * Vec3d(centre).Length2() + constant;
}

// For weight 1, v = (1, 1, 0) and offset 3, this adds (x + y + 3)²: 1 to cxx and cyy, 2 to cxy, 6
// to cx and cy, and 9 to c1.
void QuadraticSurface::AddSquare(double weight, const Vec3d& v, double offset) {
  cxx += weight * v.x * v.x;
  cyy += weight * v.y * v.y;
  czz += weight * v.z * v.z;
  cxy += 2 * weight * v.x * v.y;
  cxz += 2 * weight * v.x * v.z;
  cyz += 2 * weight * v.y * v.z;
  cx += 2 * weight * offset * v.x;
  cy += 2 * weight * offset * v.y;
  cz += 2 * weight * offset * v.z;
  c1 += weight * offset * offset;
}

void QuadraticSurface::TriangulatePatch(TriangleApproximation& result, double facets,
                                        const std::function<Point3d(double, double)>& pointAt) {
  // Written as a negation so that a NaN returns here too, before the conversion to int.
  if (!(facets > -1)) return;
  // The limit is applied before the cast, which keeps a huge or infinite value within int. Thus
  // 0.5 gives 1 cell each way, 5.9 gives 6, and 5000 gives 1001.
  const int cells = static_cast<int>(std::min(facets, mostFacets)) + 1;

  const int first = result.points.Size() + 1;
  for (int i = 0; i <= cells; ++i) {
    for (int j = 0; j <= cells; ++j) {
      result.AddPoint(pointAt(static_cast<double>(i) / cells, static_cast<double>(j) / cells));
    }
  }
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      // Each row has cells + 1 points. With 2 cells and first = 1, the cell i = 1, j = 0 has
      // corner 4 and above 7, giving triangles 4 5 8 and 4 8 7.
      const int corner = first + i * (cells + 1) + j;
      const int above = corner + cells + 1;
      result.AddTriangle({{corner, corner + 1, above + 1}});
      result.AddTriangle({{corner, above + 1, above}});
    }
  }
}

void QuadraticSurface::ApproximateByTriangles(TriangleApproximation& result, const Box3d& /*box*/,
                                              double facets) const {
  const std::optional<Frustum> piece = GetFrustum();
  if (!piece) return;
  const Vec3d axis = piece->b - piece->a;
  const Vec3d across1 = axis.GetNormal();
  const Vec3d across2 = Cross(axis, across1).Normalized();
  TriangulatePatch(result, facets, [&](double along, double around) {
    // The radius varies linearly between the end circles, so equal radii give a cylinder and
    // unequal ones a cone.
    const double radius = piece->ra + (piece->rb - piece->ra) * along;
    const double angle = 2 * std::numbers::pi * around;
    return piece->a + along * axis +
           radius * (std::cos(angle) * across1 + std::sin(angle) * across2);
  });
}

std::optional<RelativeOrientation> QuadraticSurface::IsSameSurface(const Surface& other,
                                                                   double eps) const {
  const auto* quadric = dynamic_cast<const QuadraticSurface*>(&other);
  const std::optional<Frustum> own = GetFrustum();
  const std::optional<Frustum> theirs = quadric ? quadric->GetFrustum() : std::nullopt;
  if (!own || !theirs) return std::nullopt;

  const Vec3d axis = own->b - own->a;
  // Tests a circle against the unbounded surface, so the two pieces may lie apart along the axis.
  // If the radius grows from 1 to 2 over the own piece, a circle three lengths along must have
  // radius 4.
  const auto holdsCircle = [&](const Point3d& centre, double radius) {
    const double along = ((centre - own->a) * axis) / axis.Length2();
    return Dist(own->a + along * axis, centre) <= eps &&
           std::abs(own->ra + along * (own->rb - own->ra) - radius) <= eps;
  };
  if (!holdsCircle(theirs->a, theirs->ra) || !holdsCircle(theirs->b, theirs->rb))
    return std::nullopt;
  return RelativeOrientation::Same;
}

Location QuadraticSurface::ClassifyDistance(double distance, double margin) {
  if (distance > margin) return Location::Outside;
  return distance < -margin ? Location::Inside : Location::Boundary;
}

}  // namespace kelmor
