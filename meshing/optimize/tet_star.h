#pragma once

#include <array>
#include <span>
#include <vector>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/double2.h"

namespace kelmor {

/// The tetrahedra that join some fixed triangles to one movable apex, and the sum of their
/// `CalcTetBadness` as a function of that apex.
///
/// This is where the optimiser spends most of its time. So whatever does not depend on the apex is
/// worked out once; each edge at the apex, a spoke, is measured once and not for each of its
/// tetrahedra; and spokes and faces are taken two at a time.
class TetStar {
public:
  explicit TetStar(const Array<Point3d>& meshPoints) : points(meshPoints) {}

  /// Takes the triangles at the present positions of their points. Their normals point inwards.
  void SetFaces(std::span<const IndexTriple> triangles);

  // Further questions about the same apex reuse the work done for the first.

  /// `degenerateTetBadness`, with no gradient, unless the star is valid.
  double Value(const Point3d& apex) {
    if (!hasValue || apex != lastApex) Evaluate(apex);
    return value;
  }
  const Vec3d& Gradient(const Point3d& apex) {
    Value(apex);
    return gradient;
  }
  /// No tetrahedron is flat or inverted.
  bool IsValid(const Point3d& apex) {
    Value(apex);
    return valid;
  }

private:
  struct FacePair {
    std::array<std::array<int, 2>, 3> spokes;
    Double2 perimeter;
    /// Six times the tetrahedron's volume is `normal * (apex - origin) + volumeAtOrigin`.
    Vec3dPair normal;
    Double2 volumeAtOrigin;
    /// 1, or 0 for the copy that makes up an odd number of faces.
    Double2 weight;
    /// For the apex last asked about.
    Double2 sixVolumes;
  };

  void NumberSpokes(std::span<const IndexTriple> triangles);
  void Evaluate(const Point3d& apex);
  /// Returns whether all are positive.
  bool FindVolumes(const Vec3dPair& apex);
  template <bool squared>
  void SumBadness(const Vec3dPair& apex);

  const Array<Point3d>& points;
  /// A point of the star. All positions are kept relative to it, so that the volumes stay accurate
  /// far from the origin of the coordinates.
  Point3d origin;
  std::vector<FacePair> faces;
  std::vector<Vec3dPair> spokeEnds;
  std::vector<int> spokePoints;
  /// The position of each mesh point in `spokePoints`, from 1; 0 outside `SetFaces`.
  Array<int> spokeOfPoint;

  // For the apex last asked about.
  bool hasValue = false;
  Point3d lastApex;
  std::vector<double> spokeLengths;
  std::vector<double> badnessPerLength;
  double value = 0;
  Vec3d gradient;
  bool valid = true;
};

}  // namespace kelmor
