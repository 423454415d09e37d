/*
 * Reduces the questions about a solid of revolution to its profile polygon, by mapping each point
 * to its position along the axis and its distance from it. Points are added first; Finish then
 * fixes the orientation and makes one cone per side, so that surface i belongs to side i.
 * Classification works on the polygon alone, and the cones serve as the surfaces that the base
 * class hands out.
 */
#include "geometry/csg/primitives/revolution.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/geometry/distance.h"

namespace kelmor {

namespace {

constexpr double onSideTolerance = 1e-5;
// A direction is judged this part of the way to the next corner of the profile.
constexpr double stepFraction = 0.01;

// A point of the axis is judged this far off it, clear of any profile side along the axis.
constexpr double axisClearance = 1e-9;

}  // namespace

Revolution::Revolution(const Point3d& from, const Point3d& to)
    : p0(from), p1(to), axis((to - from) / Dist(from, to)) {}

int Revolution::AddPoint(double x, double y) { return profile.points.Append({x, y}); }

// The counter-clockwise order matters beyond the area: IsSurfaceFlipped reads from the x direction
// of a side whether the solid lies outside its cone. Sides along the axis get a cone as well,
// which keeps surface and side numbers equal.
void Revolution::Finish() {
  if (ProfileArea() < 0) std::reverse(profile.points.begin(), profile.points.end());
  for (const int i : profile.points.Indices()) {
    const Line2d side = Side(i);
    AddSurface(cones.emplace_back(p0 + side.p1.x * axis, p0 + side.p2.x * axis, std::abs(side.p1.y),
                                  std::abs(side.p2.y)));
  }
}

double Revolution::ProfileArea() const {
  double area = 0;
  for (const int i : profile.points.Indices()) {
    area += 0.5 * Cross(Side(i).p1 - profile.points[1], Side(i).Delta());
  }
  return area;
}

// As the axis has unit length, the cross product gives the distance from it. With p0 at the origin
// and the axis along x, (2, 3, 4) becomes (2, 5).
Point2d Revolution::InProfilePlane(const Point3d& p) const {
  return {(p - p0) * axis, Cross(p - p0, axis).Length()};
}

Line2d Revolution::Side(int i) const {
  // The modulo closes the polygon: of 4 points, side 3 ends at 3 % 4 + 1 = 4 and side 4 at 4 % 4 +
  // 1 = 1.
  return {profile.points[i], profile.points[i % profile.points.Size() + 1]};
}

bool Revolution::IsSideNear(int i, const Point2d& q, double distance) const {
  return !IsOnAxis(i) && SqrDistPointSegment2d(Side(i).p1, Side(i).p2, q) < distance * distance;
}

Location Revolution::ClassifyBox(const SubdivBox3d& box) const {
  const Point2d q = InProfilePlane(box.c);
  for (const int i : profile.points.Indices()) {
    if (IsSideNear(i, q, box.diam)) return Location::Boundary;
  }
  return ClassifyPoint(box.c, 0);
}

Location Revolution::ClassifyPoint(const Point3d& p, double eps) const {
  return ClassifyInProfilePlane(InProfilePlane(p), eps);
}

Location Revolution::ClassifyInProfilePlane(const Point2d& q, double eps) const {
  for (const int i : profile.points.Indices()) {
    // eps only switches this test on; its size is not used.
    if (eps > 0 && !IsOnAxis(i) && IsOnLine(Side(i), q, onSideTolerance)) return Location::Boundary;
  }
  return profile.IsIn({q.x, std::max(q.y, axisClearance)}) ? Location::Inside : Location::Outside;
}

Location Revolution::ClassifyDirection(const Point3d& p, const Vec3d& v, double eps) const {
  // A step in space along a narrow circle would leave the surface; its image here does not.
  const Point2d q = InProfilePlane(p);
  const Vec3d outwards = ((p - p0) - q.x * axis).Normalized();
  // On the axis no outward direction exists, and any sideways motion leads away from it, so the
  // whole sideways length of v counts as outward.
  const Vec2d image(v * axis, q.y > eps ? v * outwards : Cross(v, axis).Length());
  if (image.Length() <= directionEps) return ClassifyInProfilePlane(q, eps);

  double nearestCorner = std::numeric_limits<double>::infinity();
  for (const int i : profile.points.Indices()) {
    const double distance = Dist(q, profile.points[i]);
    // A corner at p itself is left out, as it would make the step 0. With the next corner 2 away,
    // the point judged lies 0.02 from q.
    if (distance > eps) nearestCorner = std::min(nearestCorner, distance);
  }
  return ClassifyInProfilePlane(q + (stepFraction * nearestCorner / image.Length()) * image, eps);
}

void Revolution::RestrictToBox(const SubdivBox3d& box) {
  const Point2d q = InProfilePlane(box.c);
  for (int i = 1; i <= SurfaceCount(); ++i) SetSurfaceActive(i, IsSideNear(i, q, 0.5 * box.diam));
}

PrimitiveData Revolution::GetPrimitiveData() const {
  return {"Revolution", {static_cast<double>(profile.points.Size())}};
}

std::unique_ptr<Primitive> Revolution::Clone() const {
  auto clone = std::make_unique<Revolution>(p0, p1);
  clone->profile = profile;
  // The copied profile is already counter-clockwise, so Finish keeps its order and the surface
  // numbers agree.
  clone->Finish();
  return clone;
}

void Revolution::Transform(const Transformation3d& transformation) {
  p0 = transformation.Transform(p0);
  p1 = transformation.Transform(p1);
  axis = transformation.Transform(axis);
  for (Cone& cone : cones) cone.Transform(transformation);
}

}  // namespace kelmor
