#pragma once

#include <array>
#include <optional>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/box3d.h"
#include "foundation/geometry/intersection.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// A triangle as a file gives it, before equal corners become one point.
struct STLFacet {
  Vec3d normal;
  TriangleCorners corners;
};

/// One side of a triangle, in the direction in which the triangle runs along it.
struct STLSide {
  int from = 0;
  int to = 0;
  int opposite = 0;   ///< The triangle's third point.
  int neighbour = 0;  ///< The triangle across the side; 0 at an open edge.
  int edge = 0;       ///< The topology edge.
};

/// A triangle of the topology. It stores point numbers only, so the operations that need
/// coordinates take the topology's points.
struct STLTriangle {
  /// Entry j of `edges` and `neighbours` belongs to the side opposite `corners[j]`.
  std::array<int, 3> edges{};
  std::array<int, 3> neighbours{};
  Vec3d normal;  ///< Of unit length. It comes from the file and may contradict the corners.
  std::array<int, 3> corners{};
  Box3d box;
  Point3d centroid;
  double radius = 0;       ///< Largest distance of a corner from the centroid.
  int facenum = 0;         ///< 0 until the faces are built.
  bool atBadEdge = false;  ///< At an edge that is open or has more than two triangles.

  /// Corner `k`, counted cyclically from 1: corner 4 is corner 1.
  int Corner(int k) const { return corners[(k - 1) % 3]; }

  bool HasCorner(int point) const {
    return corners[0] == point || corners[1] == point || corners[2] == point;
  }
  TriangleCorners CornerPoints(const Array<Point3d>& points) const {
    return {points[corners[0]], points[corners[1]], points[corners[2]]};
  }

  /// The sides opposite the first, second and third corner, as of the last topology build.
  std::array<STLSide, 3> Sides() const {
    return {{{corners[1], corners[2], corners[0], neighbours[0], edges[0]},
             {corners[2], corners[0], corners[1], neighbours[1], edges[1]},
             {corners[0], corners[1], corners[2], neighbours[2], edges[2]}}};
  }

  /// The side that starts, and the side that ends, at one of the corners.
  STLSide SideFrom(int point) const {
    return Sides()[point == corners[0] ? 2 : point == corners[1] ? 0 : 1];
  }
  STLSide SideTo(int point) const { return SideFrom(SideFrom(point).opposite); }
  /// The side shared with a neighbour, whichever way that runs along it.
  STLSide SideTowards(const STLTriangle& other) const {
    return Sides()[!other.HasCorner(corners[0]) ? 0 : !other.HasCorner(corners[1]) ? 1 : 2];
  }

  bool HasDirectedEdge(int a, int b) const;
  /// Whether `other` is a neighbour of the same orientation.
  bool SharesEdgeReversed(const STLTriangle& other) const;
  /// Whether `other` is a neighbour of the opposite orientation.
  bool SharesEdgeSameWay(const STLTriangle& other) const;
  /// The side along which `other` runs the opposite way, if there is one.
  std::optional<STLSide> SharedEdgeAndOpposite(const STLTriangle& other) const;
  /// The ends of that side. Its absence is a system error.
  std::optional<IndexPair> SharedEdgePoints(const STLTriangle& other) const;

  /// Reverses normal and corner order. The topology must be rebuilt afterwards.
  void Flip();
  /// Stores `direction` at unit length, or (1, 0, 0) for the zero vector.
  void AssignNormal(const Vec3d& direction);
  /// Computes `box`, `centroid` and `radius`.
  void UpdateBounds(const Array<Point3d>& points);

  /// The normal that the corners give, twice as long as the area is large.
  Vec3d UnscaledNormal(const Array<Point3d>& points) const;
  double Area(const Array<Point3d>& points) const;
  double LongestSide(const Array<Point3d>& points) const;
  /// 0, with a warning, when all corners coincide.
  double HeightOnLongestSide(const Array<Point3d>& points) const;

  /// The point P1 + lambda1 (P2 - P1) + lambda2 (P3 - P1) of the triangle's plane.
  struct PlanePoint {
    Point3d point;
    double lambda1 = 0;
    double lambda2 = 0;
  };

  /// Where the line through `p` along `direction` meets the plane; (1e20, 1e20, 1e20) if nowhere.
  Point3d ProjectAlong(const Array<Point3d>& points, const Vec3d& direction,
                       const Point3d& p) const;
  /// The same point with its coordinates; none when the line is parallel to the plane.
  std::optional<PlanePoint> ProjectAlongWithCoordinates(const Array<Point3d>& points,
                                                        const Vec3d& direction,
                                                        const Point3d& p) const;
  /// The foot of `p` in the plane; `p` itself when the corners are collinear.
  Point3d ProjectToPlane(const Array<Point3d>& points, const Point3d& p) const;
  /// Whether `p`, taken to lie in the plane, is inside, up to 1e-10 in its coordinates.
  bool ContainsInPlane(const Array<Point3d>& points, const Point3d& p) const;
  Point3d NearestPoint(const Array<Point3d>& points, const Point3d& p) const;
};

/// The point of the segment from `a` to `b` that is nearest to `p`.
Point3d NearestPointOnSegment(const Point3d& a, const Point3d& b, const Point3d& p);

/// The distance of `p` from the line through `a` and `b`, or from `a` when the two coincide.
double DistanceToLine(const Point3d& a, const Point3d& b, const Point3d& p);

}  // namespace kelmor
