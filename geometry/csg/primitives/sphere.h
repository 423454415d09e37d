#pragma once

#include "geometry/csg/primitives/quadratic_surface.h"

namespace kelmor {

/// A ball; f is scaled so that its gradient has length 1 on the surface.
class Sphere final : public QuadraticSurface {
public:
  Sphere(const Point3d& centre, double radius) { Set(centre, radius); }

  double HessianNormBound() const override { return 2 / r; }
  Point3d AnyPoint() const override { return c + Vec3d(r, 0, 0); }
  bool IsClosed() const override { return true; }
  void ProjectPoint(Point3d& q) const override;
  std::optional<RelativeOrientation> IsSameSurface(const Surface& other, double eps) const override;
  void SetTangentPlane(const Point3d& a, const Point3d& b) override;
  /// The stereographic projection, which keeps angles. The far hemisphere has a negative zone.
  PlanePoint MapToPlane(const Point3d& q, double h) const override;
  void ApproximateByTriangles(TriangleApproximation& result, const Box3d& box,
                              double facets) const override;

  Location ClassifyBox(const SubdivBox3d& box) const override;
  /// "sphere": the centre, then the radius.
  PrimitiveData GetPrimitiveData() const override;
  [[nodiscard]] bool SetPrimitiveData(std::span<const double> coefficients) override;
  std::unique_ptr<Primitive> Clone() const override;
  void Transform(const Transformation3d& transformation) override;

private:
  void Set(const Point3d& centre, double radius);

  Point3d c;
  double r = 0;
};

}  // namespace kelmor
