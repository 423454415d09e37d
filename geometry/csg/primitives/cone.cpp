#include "geometry/csg/primitives/cone.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/length_scale.h"
#include "foundation/messages/messages.h"
#include "meshing/surface/meshing2.h"

namespace kelmor {

namespace {

// The curvature grows without bound towards the tip. The mesh size stops following it at this
// fraction of the larger radius.
constexpr double tipRadiusFraction = 0.1;

}  // namespace

Cone::Cone(const Point3d& from, const Point3d& to, double fromRadius, double toRadius)
    : a(from), b(to), ra(fromRadius), rb(toRadius) {
  CalcData();
}

void Cone::CalcData() {
  minr = std::min(ra, rb);
  vab = b - a;
  vabl = vab.Length();
  t0vec = vab / vab.Length2();
  t0 = -(Vec3d(a) * t0vec);
  t1vec = (rb - ra) * t0vec;
  t1 = ra + (rb - ra) * t0;

  // The function grows with the square of the size, where those of spheres and cylinders grow with
  // the size, and tolerances on its value with the size: beyond the ordinary sizes it is divided by
  // the factor of those tolerances, so that a large cone is judged as a small one.
  const double weight = 1 / std::max(1.0, LengthScale(std::max({vabl, ra, rb})));
  SetRadialTerm(weight, a, 0);
  AddSquare(-weight * vab.Length2(), t0vec, t0);
  AddSquare(-weight, t1vec, t1);

  *debugOut << "t0vec = " << t0vec << " t0 = " << t0 << '\n';
  *debugOut << "t1vec = " << t1vec << " t1 = " << t1 << '\n';
  PrintCoefficients(*debugOut);
}

SurfaceExpansion Cone::Expand(const Point3d& q, double radius) const {
  const Vec3d around = Cross(vab, q - a) / vabl;
  const double r = around.Length();
  if (r <= 2 * radius) return Surface::Expand(q, radius);

  // The distance from the axis bends only around it, by 1/r, and that changes by less than 3/r².
  const Vec3d u = around / r;
  const double cosine = 1 / std::sqrt(1 + t1vec.Length2());
  const Vec3d bend = (cosine / r) * u;
  return {cosine * (r - RadiusAt(q)),
          cosine * (Cross(u, vab) / vabl - t1vec),
          {u.x * bend, u.y * bend, u.z * bend},
          cosine * 3 * radius / ((r - radius) * (r - radius))};
}

double Cone::CurvatureBoundNear(const Point3d& q, double /*radius*/) const {
  const double localRadius = std::max(RadiusAt(q), tipRadiusFraction * std::max(ra, rb));
  return 1 / (minr > 0 ? std::min(minr, localRadius) : localRadius);
}

std::optional<SurfaceTip> Cone::Tip() const {
  if (ra == rb) return std::nullopt;
  return SurfaceTip{a + (ra / (ra - rb)) * vab, t1vec.Normalized(), t1vec.Length()};
}

void Cone::SetTangentPlane(const Point3d& origin, const Point3d& towards) {
  SetFrame(origin, towards, UnitNormal(IsTip(origin) ? towards : origin));
}

PlanePoint Cone::MapToPlane(const Point3d& q, double h) const {
  return IsTip(q) ? PlanePoint{InFramePlane(q, h), 0} : Surface::MapToPlane(q, h);
}

std::optional<Cone::Frustum> Cone::GetFrustum() const {
  // A profile segment along the axis of a solid of revolution sweeps nothing.
  if (ra == 0 && rb == 0) return std::nullopt;
  return Frustum{a, b, ra, rb};
}

Location Cone::ClassifyBox(const SubdivBox3d& box) const {
  // For a flat cone, the gradient of the excess outgrows the usual margin of a diameter.
  return ClassifyDistance(ExcessAt(box.c),
                          box.diam * std::max(1.0, 0.5 * std::sqrt(1 + t1vec.Length2())));
}

Location Cone::ClassifyPoint(const Point3d& q, double eps) const {
  if (RadiusAt(q) < -eps) return Location::Outside;
  const Location location = OneSurfacePrimitive::ClassifyPoint(q, eps);
  if (location != Location::Boundary) return location;
  // Where the cone is narrow, f stays small much further out than eps.
  return ClassifyDistance(ExcessAt(q), eps * std::sqrt(1 + t1vec.Length2()));
}

PrimitiveData Cone::GetPrimitiveData() const {
  return {"cone", {a.x, a.y, a.z, b.x, b.y, b.z, ra, rb}};
}

bool Cone::SetPrimitiveData(std::span<const double> coefficients) {
  if (!AreCoefficients(coefficients, 8)) return false;
  const Point3d from = PointAt(coefficients, 0);
  const Point3d to = PointAt(coefficients, 3);
  const auto [smaller, larger] = std::minmax(coefficients[6], coefficients[7]);
  if (Dist(from, to) < smallestLength || smaller < 0 || larger < smallestLength) return false;

  a = from;
  b = to;
  ra = coefficients[6];
  rb = coefficients[7];
  CalcData();
  return true;
}

std::unique_ptr<Primitive> Cone::Clone() const { return std::make_unique<Cone>(a, b, ra, rb); }

void Cone::Transform(const Transformation3d& transformation) {
  a = transformation.Transform(a);
  b = transformation.Transform(b);
  CalcData();
}

}  // namespace kelmor
