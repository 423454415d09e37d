#pragma once

#include "geometry/csg/primitives/quadratic_surface.h"

namespace kelmor {

/// An endless round bar; f is scaled so that its gradient has length 1 on the surface.
class Cylinder final : public QuadraticSurface {
public:
  /// The two points give the axis, and the piece that is displayed.
  Cylinder(const Point3d& from, const Point3d& to, double radius) { Set(from, to, radius); }

  double HessianNormBound() const override { return 2 / r; }
  Point3d AnyPoint() const override { return a - r * vab.GetNormal(); }
  void ProjectPoint(Point3d& q) const override;
  void SetTangentPlane(const Point3d& origin, const Point3d& towards) override;
  /// Unrolls the cylinder. Beyond a quarter turn the zone is 1 on one side and 2 on the other.
  PlanePoint MapToPlane(const Point3d& q, double h) const override;

  Location ClassifyBox(const SubdivBox3d& box) const override;
  /// "cylinder": the two points, then the radius.
  PrimitiveData GetPrimitiveData() const override;
  [[nodiscard]] bool SetPrimitiveData(std::span<const double> coefficients) override;
  std::unique_ptr<Primitive> Clone() const override;
  void Transform(const Transformation3d& transformation) override;

private:
  std::optional<Frustum> GetFrustum() const override { return Frustum{a, b, r, r}; }
  void Set(const Point3d& from, const Point3d& to, double radius);
  /// The vector from the axis to q, at right angles.
  Vec3d Radial(const Point3d& q) const;
  /// The arc length from the middle of the frame, and the position along the axis.
  Point2d Unrolled(const Point3d& q) const;

  Point3d a;
  Point3d b;
  double r = 0;
  Vec3d vab;  ///< The unit axis.

  Point2d unrolledOrigin;
  Vec2d unrolledEx;
};

}  // namespace kelmor
