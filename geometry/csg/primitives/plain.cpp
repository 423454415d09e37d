/*
 * Implements a half-space through a point and an outward unit normal. `Set` keeps the normal and
 * the coefficients of the quadratic form in step, so new data and transformations pass through it.
 * The signed distance then serves the comparisons, the classification of boxes and the projection
 * behind the displayed triangle.
 */
#include "geometry/csg/primitives/plain.h"

#include <cmath>
#include <numbers>

#include "geometry/csg/model/triangle_approximation.h"
#include "meshing/surface/meshing2.h"

namespace kelmor {

namespace {

// Normalising a unit vector can change its last digit, and a saved plane is to come back exactly.
constexpr double unitLengthRounding = 1e-15;

}  // namespace

void Plain::Set(const Point3d& point, const Vec3d& normal) {
  p = point;
  n = normal;
  if (std::abs(n.Length2() - 1) > unitLengthRounding) n /= n.Length();
  cx = n.x;
  cy = n.y;
  cz = n.z;
  // Makes the value 0 at p: for p = (0, 0, 2) and an upward normal, c1 is -2 and the point (0, 0,
  // 5) has the value 3.
  c1 = -(n * Vec3d(p));
}

std::optional<RelativeOrientation> Plain::IsSameSurface(const Surface& other, double eps) const {
  if (std::abs(other.Value(p)) > eps) return std::nullopt;
  const auto* plane = dynamic_cast<const Plain*>(&other);
  if (!plane) return std::nullopt;

  // Together with p, these directions give three points that are not in line; if all lie on the
  // other plane, the planes agree within eps there.
  const Vec3d t1 = n.GetNormal();
  const Vec3d t2 = Cross(n, t1);
  if (std::abs(plane->Value(p + t1)) > eps || std::abs(plane->Value(p + t2)) > eps) {
    return std::nullopt;
  }
  return n * plane->n < 0 ? RelativeOrientation::Inverse : RelativeOrientation::Same;
}

PlanePoint Plain::MapToPlane(const Point3d& q, double h) const { return {InFramePlane(q, h), 0}; }

Point3d Plain::MapFromPlane(const Point2d& planePoint, double h) const {
  return PointOfFramePlane(planePoint, h);
}

void Plain::ApproximateByTriangles(TriangleApproximation& result, const Box3d& box,
                                   double /*facets*/) const {
  Point3d centre = box.Center();
  ProjectPoint(centre);
  const Vec3d t1 = n.GetNormal();
  // The corners lie one box diameter from the centre and the sides half a diameter. The section is
  // within half a diameter of the projected centre, so it is covered.
  const Vec3d across = (0.5 * std::numbers::sqrt3 * box.Diameter()) * t1;
  const Vec3d up = box.Diameter() * Cross(n, t1).Normalized();
  result.AddTriangle({{result.AddPoint(centre + across - 0.5 * up),
                       result.AddPoint(centre - across - 0.5 * up), result.AddPoint(centre + up)}});
}

Location Plain::ClassifyBox(const SubdivBox3d& box) const {
  const double value = Value(box.c);
  // The most by which the value can differ from that at the centre. For an upward normal and a box
  // from z = 1 to 3 it is 1; with the plane at z = 0 the centre has 2, hence Outside.
  const double reach =
      0.5 * (std::abs(n.x) * (box.maxx - box.minx) + std::abs(n.y) * (box.maxy - box.miny) +
             std::abs(n.z) * (box.maxz - box.minz));
  if (std::abs(value) < reach) return Location::Boundary;
  return value <= 0 ? Location::Inside : Location::Outside;
}

PrimitiveData Plain::GetPrimitiveData() const { return {"plane", {p.x, p.y, p.z, n.x, n.y, n.z}}; }

bool Plain::SetPrimitiveData(std::span<const double> coefficients) {
  if (!AreCoefficients(coefficients, 6)) return false;
  const Vec3d normal(PointAt(coefficients, 3));
  // `Set` divides by this length.
  if (normal.Length() < smallestLength) return false;
  Set(PointAt(coefficients, 0), normal);
  return true;
}

std::unique_ptr<Primitive> Plain::Clone() const { return std::make_unique<Plain>(p, n); }

void Plain::Transform(const Transformation3d& transformation) {
  Set(transformation.Transform(p), transformation.Transform(n));
}

}  // namespace kelmor
