/*
 * Describes a ball by its centre and radius, from which Set derives the polynomial coefficients,
 * so every change of shape must go through Set. Distances come directly from centre and radius,
 * while the point tests are inherited and use the polynomial. For meshing, SetTangentPlane must
 * set the frame before MapToPlane projects onto it.
 */
#include "geometry/csg/primitives/sphere.h"

#include <cmath>
#include <numbers>

#include "meshing/surface/meshing2.h"

namespace kelmor {

void Sphere::Set(const Point3d& centre, double radius) {
  c = centre;
  r = radius;
  // Gives f = (|x − c|² − r²) / 2r. Near the surface this is close to the distance, but not
  // farther out: for r = 2, a point 4 from the centre has f = 3.
  SetRadialTerm(0.5 / r, c, -0.5 * r);
}

void Sphere::ProjectPoint(Point3d& q) const {
  // The centre has no nearest point and would divide by zero, so a fixed point of the sphere
  // stands in.
  q = q == c ? AnyPoint() : c + (r / Dist(q, c)) * (q - c);
}

std::optional<RelativeOrientation> Sphere::IsSameSurface(const Surface& other, double eps) const {
  const auto* sphere = dynamic_cast<const Sphere*>(&other);
  if (!sphere || Dist(sphere->c, c) > eps || std::abs(sphere->r - r) > eps) return std::nullopt;
  return RelativeOrientation::Same;
}

void Sphere::SetTangentPlane(const Point3d& a, const Point3d& b) {
  SetFrame(a, b, (a - c) / Dist(a, c));
}

PlanePoint Sphere::MapToPlane(const Point3d& q, double h) const {
  const Point3d antipode = c - (p1 - c);
  const Vec3d ray = q - antipode;
  const double height = ray * ez;
  const double diameter = (p1 - antipode) * ez;
  // At the antipode itself the ray has no direction, and next to it only that of its rounding.
  constexpr double antipodeHeight = 1e-12;
  if (height <= antipodeHeight * diameter) return {hiddenPlanePoint, -1};

  // Extends the ray from the antipode to the tangent plane at p1. For r = 1, a point on the
  // equator has height 1 of 2, so stretch is 2, the last value still in zone 0.
  const double stretch = diameter / height;
  return {{stretch * (ray * ex) / h, stretch * (ray * ey) / h}, stretch > 2 ? -1 : 0};
}

void Sphere::ApproximateByTriangles(TriangleApproximation& result, const Box3d& /*box*/,
                                    double facets) const {
  TriangulatePatch(result, facets, [this](double up, double around) {
    const double latitude = std::numbers::pi * (up - 0.5);
    const double longitude = 2 * std::numbers::pi * around;
    return c + r * Vec3d(std::sin(longitude) * std::cos(latitude),
                         std::cos(longitude) * std::cos(latitude), std::sin(latitude));
  });
}

Location Sphere::ClassifyBox(const SubdivBox3d& box) const {
  return ClassifyDistance(Dist(box.c, c) - r, 0.5 * box.diam);
}

PrimitiveData Sphere::GetPrimitiveData() const { return {"sphere", {c.x, c.y, c.z, r}}; }

bool Sphere::SetPrimitiveData(std::span<const double> coefficients) {
  // The lower bound also refuses zero and negative radii, before anything is changed.
  if (!AreCoefficients(coefficients, 4) || coefficients[3] < smallestLength) return false;
  Set(PointAt(coefficients, 0), coefficients[3]);
  return true;
}

std::unique_ptr<Primitive> Sphere::Clone() const { return std::make_unique<Sphere>(c, r); }

void Sphere::Transform(const Transformation3d& transformation) {
  Set(transformation.Transform(c), r);
}

}  // namespace kelmor
