#pragma once

#include <array>
#include <deque>
#include <optional>

#include "foundation/geometry/small_solvers.h"
#include "geometry/csg/primitives/plain.h"

namespace kelmor {

/// A triangle of a polyhedron, with what its tests need.
struct PolyhedraFace {
  PolyhedraFace() = default;
  PolyhedraFace(const std::array<int, 3>& numbers, const Array<Point3d>& points);

  std::array<int, 3> pointNumbers{};
  int planeNumber = 0;
  Box3d box;
  Vec3d crossNormal;  ///< Twice as long as the area is large.
  Vec3d unitNormal;
  DualBasis dual;  ///< Gives the coordinates along the two edges from the first point.
};

/// A solid within a closed surface of triangles. Its surfaces are their distinct oriented planes.
class Polyhedra final : public Primitive {
public:
  /// Each returns the number of what it appended.
  int AddPoint(const Point3d& p);
  /// The points exist, span an area, and run counter-clockwise as seen from outside.
  int AddFace(int i1, int i2, int i3);

  const Array<Point3d>& Points() const { return points; }
  /// Whether the oriented areas of the faces cancel, as they do on a closed surface.
  bool IsClosed() const;
  /// Negative when the faces are turned inward.
  double Volume() const;

  Location ClassifyBox(const SubdivBox3d& box) const override;
  /// On the boundary within the distance eps, else by the parity of the faces that a fixed ray from
  /// p crosses.
  Location ClassifyPoint(const Point3d& p, double eps) const override;
  Location ClassifyDirection(const Point3d& p, const Vec3d& v, double eps) const override;
  /// When it is convex.
  bool IsIntersectionOfSides() const override;
  void RestrictToBox(const SubdivBox3d& box) override;

  /// "Polyhedra": the numbers of points, faces and planes.
  PrimitiveData GetPrimitiveData() const override;
  std::unique_ptr<Primitive> Clone() const override;
  void Transform(const Transformation3d& transformation) override;

private:
  const Point3d& Corner(const PolyhedraFace& face, int k) const {
    return points[face.pointNumbers[k]];
  }
  double SqrDistToFace(const PolyhedraFace& face, const Point3d& p) const;
  bool IsFaceNear(const PolyhedraFace& face, const Point3d& p, double distance) const;
  bool RayCrosses(const PolyhedraFace& face, const Point3d& p) const;
  /// Whether the face comes within the box's circumscribed sphere, and its own box meets the box.
  bool FaceBoxIntersection(const PolyhedraFace& face, const SubdivBox3d& box) const;

  Array<Point3d> points;
  Array<PolyhedraFace> faces;
  std::deque<Plain> planes;
  mutable std::optional<bool> convex;  ///< Known once asked, until a point or face is added.
};

}  // namespace kelmor
