/*
 * Answers questions about a single triangle, which holds point numbers rather than coordinates.
 * Questions about shared edges compare numbers alone, while the geometric methods look the corners
 * up in the point array they are given. Area, height and plane projections rest on the cross
 * product of two sides.
 */
#include "stl/topology/stl_triangle.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/small_solvers.h"
#include "foundation/messages/messages.h"

namespace kelmor {

bool STLTriangle::HasDirectedEdge(int a, int b) const {
  return (corners[0] == a && corners[1] == b) || (corners[1] == a && corners[2] == b) ||
         (corners[2] == a && corners[0] == b);
}

bool STLTriangle::SharesEdgeReversed(const STLTriangle& other) const {
  return SharedEdgeAndOpposite(other).has_value();
}

bool STLTriangle::SharesEdgeSameWay(const STLTriangle& other) const {
  for (int k = 1; k <= 3; ++k) {
    if (HasDirectedEdge(other.Corner(k), other.Corner(k + 1))) return true;
  }
  return false;
}

// For (4, 7, 9) and another triangle (7, 4, 2), the shared side runs from 4 to 7 here and from 7
// to 4 there. The side returned is the one of this triangle.
std::optional<STLSide> STLTriangle::SharedEdgeAndOpposite(const STLTriangle& other) const {
  for (int k = 1; k <= 3; ++k) {
    for (const STLSide& side : Sides()) {
      if (side.to == other.Corner(k) && side.from == other.Corner(k + 1)) return side;
    }
  }
  return std::nullopt;
}

std::optional<IndexPair> STLTriangle::SharedEdgePoints(const STLTriangle& other) const {
  if (const auto side = SharedEdgeAndOpposite(other)) return IndexPair(side->from, side->to);
  PrintWarning("Get neighbourpoints failed!");
  return std::nullopt;
}

// Swapping two corners reverses all three sides: (4, 7, 9) becomes (7, 4, 9). `edges` and
// `neighbours` are not reordered, so the topology must be rebuilt afterwards.
void STLTriangle::Flip() {
  normal = -normal;
  std::swap(corners[0], corners[1]);
}

void STLTriangle::AssignNormal(const Vec3d& direction) {
  normal = direction.Length() > 0 ? direction.Normalized() : Vec3d(1, 0, 0);
}

void STLTriangle::UpdateBounds(const Array<Point3d>& points) {
  const auto [p1, p2, p3] = CornerPoints(points);
  box = Box3d(p1, p2, p3);
  centroid = Center(p1, p2, p3);
  radius = std::sqrt(std::max({Dist2(centroid, p1), Dist2(centroid, p2), Dist2(centroid, p3)}));
}

// The length is twice the area: corners (0, 0, 0), (2, 0, 0) and (0, 1, 0) give (0, 0, 2), hence
// the area 1.
Vec3d STLTriangle::UnscaledNormal(const Array<Point3d>& points) const {
  const auto [p1, p2, p3] = CornerPoints(points);
  return Cross(p2 - p1, p3 - p1);
}

double STLTriangle::Area(const Array<Point3d>& points) const {
  return 0.5 * UnscaledNormal(points).Length();
}

double STLTriangle::LongestSide(const Array<Point3d>& points) const {
  const auto [p1, p2, p3] = CornerPoints(points);
  return std::sqrt(std::max({Dist2(p1, p2), Dist2(p2, p3), Dist2(p3, p1)}));
}

double STLTriangle::HeightOnLongestSide(const Array<Point3d>& points) const {
  const double side = LongestSide(points);
  if (side > 0) return 2 * Area(points) / side;
  PrintWarning("max Side Length of a triangle = 0!!!");
  return 0;
}

Point3d STLTriangle::ProjectAlong(const Array<Point3d>& points, const Vec3d& direction,
                                  const Point3d& p) const {
  constexpr Point3d farAway(1e20, 1e20, 1e20);
  const Vec3d n = UnscaledNormal(points);
  // `direction` may have any length but zero, since the quotient makes up for it. With n = (0, 0,
  // 2), a corner at the origin, p = (1, 1, 6) and direction (0, 0, 2), the quotient 12 / 4 = 3
  // leads to (1, 1, 0).
  const double slope = n * direction;
  if (slope == 0) return farAway;
  return p - (n * (p - points[corners[0]]) / slope) * direction;
}

std::optional<STLTriangle::PlanePoint> STLTriangle::ProjectAlongWithCoordinates(
    const Array<Point3d>& points, const Vec3d& direction, const Point3d& p) const {
  const auto [p1, p2, p3] = CornerPoints(points);
  const auto lambda = SolveLinearSystem(p2 - p1, p3 - p1, direction, p - p1);
  if (!lambda) return std::nullopt;
  return PlanePoint{p1 + lambda->x * (p2 - p1) + lambda->y * (p3 - p1), lambda->x, lambda->y};
}

Point3d STLTriangle::ProjectToPlane(const Array<Point3d>& points, const Point3d& p) const {
  const Vec3d n = UnscaledNormal(points);
  if (n.Length2() == 0) return p;
  return p - (n * (p - points[corners[0]]) / n.Length2()) * n;
}

// Solving along the normal ignores how far `p` lies off the plane. The tolerance applies to
// fractions of the sides, not to lengths, and lets points on the border count as inside despite
// rounding.
bool STLTriangle::ContainsInPlane(const Array<Point3d>& points, const Point3d& p) const {
  constexpr double tolerance = 1e-10;
  const auto foot = ProjectAlongWithCoordinates(points, UnscaledNormal(points).Normalized(), p);
  return foot && foot->lambda1 >= -tolerance && foot->lambda2 >= -tolerance &&
         foot->lambda1 + foot->lambda2 <= 1 + tolerance;
}

Point3d STLTriangle::NearestPoint(const Array<Point3d>& points, const Point3d& p) const {
  const Point3d foot = ProjectToPlane(points, p);
  if (ContainsInPlane(points, foot)) return foot;

  Point3d nearest;
  for (int k = 1; k <= 3; ++k) {
    const Point3d q = NearestPointOnSegment(points[Corner(k)], points[Corner(k + 1)], p);
    if (k == 1 || Dist2(q, p) < Dist2(nearest, p)) nearest = q;
  }
  return nearest;
}

Point3d NearestPointOnSegment(const Point3d& a, const Point3d& b, const Point3d& p) {
  const Vec3d along = b - a;
  // Testing this end first also covers `a` equal to `b`, where the division below would be by
  // zero. For a = (0, 0, 0), b = (4, 0, 0) and p = (1, 3, 0), the products are 12 and 4, and 4 /
  // 16 leads to (1, 0, 0).
  if (along * (b - p) <= 0) return b;
  if (along * (p - a) <= 0) return a;
  return a + (along * (p - a) / along.Length2()) * along;
}

// The line runs on past both points: for a = (0, 0, 0), b = (4, 0, 0) and p = (9, 3, 0) the result
// is 12 / 4 = 3.
double DistanceToLine(const Point3d& a, const Point3d& b, const Point3d& p) {
  const double length = Dist(a, b);
  return length > 0 ? Cross(b - a, p - a).Length() / length : Dist(a, p);
}

}  // namespace kelmor
