#pragma once

#include "geometry/csg/primitives/quadratic_surface.h"

namespace kelmor {

/// The cone through two circles, from its tip outwards without end.
///
/// f is the squared distance from the axis less the squared radius at that height. It is not
/// scaled, so tolerances on f are tighter where the cone is wide.
/// f is negative in the mirror image
/// beyond the tip too, but that is no part of the solid.
class Cone final : public QuadraticSurface {
public:
  Cone(const Point3d& from, const Point3d& to, double fromRadius, double toRadius);

  /// Away from the axis, the signed distance. The f of a flat cone is far from linear, since its
  /// mirror image lies close by.
  SurfaceExpansion Expand(const Point3d& q, double radius) const override;
  /// Infinite when one of the two radii is 0.
  double HessianNormBound() const override { return 2 / minr; }
  /// Follows the radius at q where the cone is narrower than both circles, or one is its tip.
  double CurvatureBoundNear(const Point3d& q, double radius) const override;
  Point3d AnyPoint() const override { return a + ra * vab.GetNormal(); }
  std::optional<SurfaceTip> Tip() const override;
  /// The tip has no tangent plane of its own, but lies in that of every other point.
  void SetTangentPlane(const Point3d& origin, const Point3d& towards) override;
  PlanePoint MapToPlane(const Point3d& q, double h) const override;

  Location ClassifyBox(const SubdivBox3d& box) const override;
  /// A point on the boundary has |f| below eps, and is no further than that from the surface.
  Location ClassifyPoint(const Point3d& q, double eps) const override;
  /// "cone": the two points, then the two radii.
  PrimitiveData GetPrimitiveData() const override;
  [[nodiscard]] bool SetPrimitiveData(std::span<const double> coefficients) override;
  std::unique_ptr<Primitive> Clone() const override;
  void Transform(const Transformation3d& transformation) override;

private:
  std::optional<Frustum> GetFrustum() const override;
  void CalcData();
  /// Negative beyond the tip.
  double RadiusAt(const Point3d& q) const { return Vec3d(q) * t1vec + t1; }
  /// The distance from the axis less the radius. Its gradient has the length sqrt(1 + slope²).
  double ExcessAt(const Point3d& q) const {
    return Cross(q - a, vab).Length() / vabl - RadiusAt(q);
  }

  Point3d a;
  Point3d b;
  double ra;
  double rb;
  double minr = 0;
  Vec3d vab;  ///< From a to b.
  double vabl = 0;
  Vec3d t0vec;  ///< x·t0vec + t0 runs from 0 at a to 1 at b.
  double t0 = 0;
  Vec3d t1vec;  ///< x·t1vec + t1 is the radius.
  double t1 = 0;
};

}  // namespace kelmor
