#pragma once

#include <array>

#include "foundation/containers/array.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// Triangles that show a surface or a solid. They need not fit together, and their corners may run
/// either way: the normals tell the outside.
struct TriangleApproximation {
  struct Triangle {
    std::array<int, 3> vertices{};  ///< Numbers into `points` and `normals`.
    int surface = 0;
  };

  /// Each returns the number of what it appended.
  int AddPoint(const Point3d& p);
  int AddNormal(const Vec3d& normal);
  int AddTriangle(Triangle triangle, bool flip = false);

  /// Drops the points that no triangle uses, with their normals.
  void CompactPoints();

  Array<Point3d> points;
  Array<Vec3d> normals;
  Array<Triangle> triangles;
};

}  // namespace kelmor
