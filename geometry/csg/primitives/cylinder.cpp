/*
 * Describes a round bar by a quadratic function and flattens its surface for meshing. `Set`
 * derives the unit axis and the coefficients together, so changes of shape go through it.
 * `SetTangentPlane` must come before `MapToPlane`, which measures from the frame stored there.
 */
#include "geometry/csg/primitives/cylinder.h"

#include <cmath>

#include "meshing/surface/meshing2.h"

namespace kelmor {

namespace {

constexpr double quarterTurn = 1.57;

}  // namespace

void Cylinder::Set(const Point3d& from, const Point3d& to, double radius) {
  a = from;
  b = to;
  r = radius;
  vab = (b - a) / Dist(a, b);
  // With d the distance from the axis, f is (d² - r²) / 2r: for r = 2 and d = 2.1 it is 0.1025,
  // close to the true distance of 0.1.
  SetRadialTerm(0.5 / r, a, -0.5 * r);
  AddSquare(-0.5 / r, vab, -(Vec3d(a) * vab));
}

Vec3d Cylinder::Radial(const Point3d& q) const { return (q - a) - ((q - a) * vab) * vab; }

void Cylinder::ProjectPoint(Point3d& q) const {
  const Vec3d radial = Radial(q);
  // A point on the axis has no direction of its own, so any one at right angles serves.
  const Vec3d outwards = radial.Length2() > 0 ? radial.Normalized() : vab.GetNormal();
  q = (q - radial) + r * outwards;
}

void Cylinder::SetTangentPlane(const Point3d& origin, const Point3d& towards) {
  const Vec3d radial = Radial(Center(origin, towards));
  // The frame comes first, because `Unrolled` measures its angle from `ez`.
  SetFrame(origin, towards, radial / radial.Length());
  unrolledOrigin = Unrolled(origin);
  unrolledEx = Unrolled(towards) - unrolledOrigin;
  unrolledEx /= unrolledEx.Length();
}

Point2d Cylinder::Unrolled(const Point3d& q) const {
  const Vec3d v = q - a;
  // The angle jumps by a full turn opposite `ez`.
  return {r * std::atan2(Cross(vab, ez) * v, ez * v), vab * v};
}

PlanePoint Cylinder::MapToPlane(const Point3d& q, double h) const {
  const Point2d unrolled = Unrolled(q);
  const Vec2d v = unrolled - unrolledOrigin;
  int zone = 0;
  if (unrolled.x > quarterTurn * r) zone = 1;
  if (unrolled.x < -quarterTurn * r) zone = 2;
  return {{(unrolledEx * v) / h, Cross(unrolledEx, v) / h}, zone};
}

Location Cylinder::ClassifyBox(const SubdivBox3d& box) const {
  // Moving a point changes its distance from the axis by no more than the move, so half the
  // diameter bounds the whole box.
  return ClassifyDistance(Radial(box.c).Length() - r, 0.5 * box.diam);
}

PrimitiveData Cylinder::GetPrimitiveData() const {
  return {"cylinder", {a.x, a.y, a.z, b.x, b.y, b.z, r}};
}

bool Cylinder::SetPrimitiveData(std::span<const double> coefficients) {
  if (!AreCoefficients(coefficients, 7)) return false;
  const Point3d from = PointAt(coefficients, 0);
  const Point3d to = PointAt(coefficients, 3);
  if (Dist(from, to) < smallestLength || coefficients[6] < smallestLength) return false;
  Set(from, to, coefficients[6]);
  return true;
}

std::unique_ptr<Primitive> Cylinder::Clone() const { return std::make_unique<Cylinder>(a, b, r); }

void Cylinder::Transform(const Transformation3d& transformation) {
  Set(transformation.Transform(a), transformation.Transform(b), r);
}

}  // namespace kelmor
