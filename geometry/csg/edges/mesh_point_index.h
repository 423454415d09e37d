#pragma once

#include "foundation/search/point_grid.h"
#include "mesh/mesh.h"

namespace kelmor {

/// Finds the points of a growing mesh by their position. It does not survive a renumbering.
class MeshPointIndex {
public:
  /// Points closer than this are the same.
  static constexpr double sameDistance = 1e-6;

  explicit MeshPointIndex(Mesh& indexedMesh) : mesh(indexedMesh) {}

  /// The first (last) mesh point at p, which is added when there is none.
  int FirstOrAdd(const Point3d& p) { return OrAdd(Grid().FindFirst(p, sameDistance), p); }
  int LastOrAdd(const Point3d& p) { return OrAdd(Grid().FindLast(p, sameDistance), p); }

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

  PointGrid grid{100 * sameDistance};
  int known = 0;
};

}  // namespace kelmor
