#pragma once

#include <array>

#include "foundation/containers/array.h"
#include "foundation/containers/bit_array.h"
#include "foundation/geometry/box3d.h"

namespace kelmor {

/// A tetrahedron of the Delaunay mesher, oriented like those of a mesh.
struct DelaunayTet {
  std::array<int, 4> pnum{};
  /// The tetrahedron across the face opposite each point, or 0.
  std::array<int, 4> nb{};

  bool IsDeleted() const { return pnum[0] == 0; }
};

/// Tetrahedra that fill a large start tetrahedron around some points.
struct DelaunayTets {
  /// The given points, and after them the four corners of the start tetrahedron.
  Array<Point3d> points;
  /// Those that are close in space are mostly close in this list. `nb` is not filled in.
  Array<DelaunayTet> tets;
  DelaunayTet startTet;

  bool IsStartPoint(int point) const { return point > points.Size() - 4; }
};

/// The Delaunay tetrahedralisation of the chosen points, which lie in `box`. Rounding may cost the
/// empty-sphere property, but never the orientation of a tetrahedron or the gapless fill. Of points
/// that coincide only one is used. After a stop request, the remaining points are left out.
DelaunayTets InsertDelaunayPoints(const Array<Point3d>& points, const BitArray& chosen,
                                  const Box3d& box);

}  // namespace kelmor
