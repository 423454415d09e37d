#pragma once

#include "foundation/search/point_grid.h"
#include "mesh/mesh.h"

namespace kelmor {

/// Finds the points of a growing mesh by their position. It does not survive a renumbering.
class MeshPointIndex {
public:
  /// Points closer than this, times the model's `CsgModel::LengthScale`, are the same.
  static constexpr double sameDistance = 1e-6;

  MeshPointIndex(Mesh& indexedMesh, double lengthScale)
      : mesh(indexedMesh), distance(sameDistance * lengthScale), grid(100 * distance) {}

  /// The first (last) mesh point at p, which is added when there is none.
  int FirstOrAdd(const Point3d& p) { return OrAdd(Grid().FindFirst(p, distance), p); }
  int LastOrAdd(const Point3d& p) { return OrAdd(Grid().FindLast(p, distance), p); }
  double SameDistance() const { return distance; }

  Mesh& mesh;

private:
  int OrAdd(int point, const Point3d& p) { return point != 0 ? point : mesh.AddPoint(p); }

  const PointGrid& Grid() {
    while (known < mesh.points.Size()) {
      ++known;
      grid.Insert(mesh.points[known], known);
    }
    return grid;
  }

  const double distance;
  PointGrid grid;
  int known = 0;
};

}  // namespace kelmor
