#pragma once

#include <optional>

#include "foundation/containers/array.h"
#include "foundation/geometry/vec2d.h"
#include "stl/charts/box_hierarchy.h"
#include "stl/topology/stl_topology.h"

namespace kelmor {

/// A point of the surface, with a triangle that contains it.
struct STLSurfacePoint {
  Point3d point;
  int trig = 0;
};

/// A patch of the surface that projects one to one into a plane: the nearly parallel inner
/// triangles, and around them a margin of outer triangles into which the mesher may step.
class STLChart {
public:
  explicit STLChart(const STLTopology& topology) : surface(&topology) {}

  void SetPlane(const Point3d& origin, const Vec3d& direction);
  const Vec3d& Normal() const { return normal; }
  Point2d PlaneCoordinates(const Point3d& p) const;

  /// Both in the order in which they joined.
  const Array<int>& InnerTriangles() const { return innertriangles; }
  const Array<int>& OuterTriangles() const { return outertriangles; }
  /// The inner triangles followed by the outer ones, by position from 1.
  int TriangleCount() const { return innertriangles.Size() + outertriangles.Size(); }
  int Triangle(int position) const;

  void AddInnerTriangle(int trig);
  void AddOuterTriangle(int trig);
  /// `positions` refer to the inner triangles and may repeat. The others keep their order.
  void MoveInnerToOuter(const Array<int>& positions);
  void RemoveInnerTriangles(const Array<int>& positions);

  /// To be called when points of the surface have moved.
  void DiscardSearchTree() { boxtree.reset(); }

  /// The triangles whose boxes meet `box`, by position. Unless `usesearchtree` is 1, the box is
  /// first enlarged by 0.0001.
  Array<int> CollectTrianglesInBox(const Box3d& box) const;

  /// Where the line through `p` along `direction` meets the chart, with the first triangle there
  /// by position. A chart that winds, as on a spring, is one to one only along its own normal; of
  /// several places the one nearest to `p` is taken.
  std::optional<STLSurfacePoint> Project(const Point3d& p, const Vec3d& direction) const;

  /// The sides, other than feature edges, at which the margin and the inner triangles end.
  Array<IndexPair> outerlimit;
  Array<IndexPair> innerlimit;

private:
  const BoxHierarchy& SearchTree() const;

  const STLTopology* surface;
  Array<int> innertriangles;
  Array<int> outertriangles;
  Vec3d normal;
  Point3d refpoint;
  Vec3d xaxis;
  Vec3d yaxis;
  /// Built by the first search, so no two threads may search at once.
  mutable std::optional<BoxHierarchy> boxtree;
};

/// Where the line through `p` along `direction` meets a triangle, if it does so to within 1e-6 in
/// the triangle's coordinates.
std::optional<Point3d> ProjectIntoTriangle(const STLTopology& surface, int trig, const Point3d& p,
                                           const Vec3d& direction);

/// A box around all that ProjectIntoTriangle can give for the triangle.
Box3d ProjectionBox(const STLTriangle& triangle);

}  // namespace kelmor
