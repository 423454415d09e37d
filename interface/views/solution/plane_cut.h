#pragma once

#include <array>
#include <vector>

#include "interface/views/plane.h"
#include "mesh/mesh.h"

// What the clipping plane meets of the volume mesh.

namespace kelmor {

/// Where the plane crosses the line between two corners, counted from 1, of a volume element.
struct CutPoint {
  int cornerA = 0;
  int cornerB = 0;
  double lambda = 0;  ///< 1 at corner A, 0 at corner B.
  Point3d position;
};

struct CutTriangle {
  int element = 0;
  std::array<CutPoint, 3> corners;
};

/// Triangles that tile the cross-section. A ten-node tetrahedron counts as that of its corners.
std::vector<CutTriangle> GetClippingPlaneTrigs(const Mesh& mesh, const Plane& plane);

struct GridPoint {
  Point3d position;
  PointLocation place;
};

/// The points of a square grid in the plane that lie in a volume element. The grid reaches `steps`
/// cells of size `radius / steps` to each side of the point nearest to `center`. It is empty when
/// `steps` is below 1 or the plane has no normal.
std::vector<GridPoint> GetClippingPlaneGrid(Mesh& mesh, const Plane& plane, const Point3d& center,
                                            double radius, int steps);

}  // namespace kelmor
