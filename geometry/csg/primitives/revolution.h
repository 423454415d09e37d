#pragma once

#include <deque>
#include <optional>

#include "foundation/geometry/line2d.h"
#include "foundation/geometry/polygon2d.h"
#include "geometry/csg/primitives/cone.h"

namespace kelmor {

/// The solid swept by a closed polygon that turns about an axis. In this profile, x is the
/// distance along the axis and y the distance from it. Surface i is the cone of its side i.
class Revolution final : public Primitive {
public:
  /// x is 0 at `from`, and grows towards `to`.
  Revolution(const Point3d& from, const Point3d& to);

  /// Returns the number of profile points. Neighbours differ in x, since a cone cannot be flat.
  int AddPoint(double x, double y);
  /// Makes the surfaces, after turning a clockwise profile round. To be called once.
  void Finish();

  const Array<Point2d>& Profile() const { return profile.points; }
  /// Negative for a clockwise profile.
  double ProfileArea() const;

  Location ClassifyBox(const SubdivBox3d& box) const override;
  /// Any positive eps stands for a tolerance relative to the length of each side.
  Location ClassifyPoint(const Point3d& p, double eps) const override;
  Location ClassifyDirection(const Point3d& p, const Vec3d& v, double eps) const override;
  bool IsSurfaceFlipped(int i) const override { return Side(i).Delta().x > 0; }
  void RestrictToBox(const SubdivBox3d& box) override;

  /// "Revolution": the number of profile points.
  PrimitiveData GetPrimitiveData() const override;
  std::unique_ptr<Primitive> Clone() const override;
  void Transform(const Transformation3d& transformation) override;

private:
  Point2d InProfilePlane(const Point3d& p) const;
  Location ClassifyInProfilePlane(const Point2d& q, double eps) const;
  Line2d Side(int i) const;
  /// A side along the axis sweeps no surface.
  bool IsOnAxis(int i) const { return Side(i).p1.y == 0 && Side(i).p2.y == 0; }
  bool IsSideNear(int i, const Point2d& q, double distance) const;

  Point3d p0;
  Point3d p1;
  Vec3d axis;
  Polygon2d profile;
  std::deque<Cone> cones;
};

}  // namespace kelmor
