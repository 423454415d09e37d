#pragma once

#include <span>
#include <vector>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// The tetrahedra that join some fixed triangles to one movable apex, and the sum of their
/// `CalcTetBadness` as a function of that apex.
///
/// This is where the optimiser spends most of its time. So whatever does not depend on the apex is
/// worked out once, and each edge at the apex is measured once, not for each of its tetrahedra.
class TetStar {
public:
  struct Badness {
    double value = 0;
    Vec3d gradient;
    /// No tetrahedron is flat or inverted.
    bool valid = true;
  };

  explicit TetStar(const Array<Point3d>& meshPoints) : points(meshPoints) {}

  /// Takes the triangles at the present positions of their points. Their normals point inwards.
  void SetFaces(std::span<const IndexTriple> triangles);

  /// Asking for the same apex again costs nothing.
  const Badness& At(const Point3d& apex);

private:
  struct Spoke {
    Point3d end;
    // For the apex last asked for:
    double length = 0;
    double badnessPerLength = 0;
  };

  struct Face {
    std::array<int, 3> spokes;
    double perimeter;
    /// The tetrahedron's volume is `volumeGradient * (apex - origin) + volumeAtOrigin`.
    Vec3d volumeGradient;
    double volumeAtOrigin;
  };

  int SpokeTo(int point);
  template <bool squared>
  Badness Evaluate(const Point3d& apex);

  const Array<Point3d>& points;
  /// A point of the star, which keeps the volumes accurate far from the origin of the coordinates.
  Point3d origin;
  std::vector<Spoke> spokes;
  std::vector<Face> faces;
  /// The position of each mesh point in `spokes`, from 1; 0 outside `SetFaces`.
  Array<int> spokeOfPoint;

  bool hasLast = false;
  Point3d lastApex;
  Badness last;
};

}  // namespace kelmor
