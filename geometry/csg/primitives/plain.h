#pragma once

#include "geometry/csg/primitives/quadratic_surface.h"

namespace kelmor {

/// The half-space behind a plane; f is the signed distance.
class Plain final : public QuadraticSurface {
public:
  /// The normal points to the outer side, and may have any length but 0.
  explicit Plain(const Point3d& point = {}, const Vec3d& normal = {0, 0, 1}) { Set(point, normal); }
  void Set(const Point3d& point, const Vec3d& normal);

  double Value(const Point3d& q) const override { return n * Vec3d(q) + c1; }
  Vec3d Gradient(const Point3d& /*q*/) const override { return n; }
  double HessianNormBound() const override { return 0; }
  Point3d AnyPoint() const override { return p; }
  void ProjectPoint(Point3d& q) const override { q -= Value(q) * n; }
  std::optional<RelativeOrientation> IsSameSurface(const Surface& other, double eps) const override;
  PlanePoint MapToPlane(const Point3d& q, double h) const override;
  Point3d MapFromPlane(const Point2d& planePoint, double h) const override;
  /// One triangle that covers the section of the box.
  void ApproximateByTriangles(TriangleApproximation& result, const Box3d& box,
                              double facets) const override;

  Location ClassifyBox(const SubdivBox3d& box) const override;
  /// "plane": the point, then the unit normal.
  PrimitiveData GetPrimitiveData() const override;
  [[nodiscard]] bool SetPrimitiveData(std::span<const double> coefficients) override;
  std::unique_ptr<Primitive> Clone() const override;
  void Transform(const Transformation3d& transformation) override;

private:
  Point3d p;
  Vec3d n;
};

}  // namespace kelmor
