#pragma once

#include <array>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

class Mesh;
class Solid;

/// A line on the boundary of two solids towards which the mesh is to be graded.
class SingularEdge {
public:
  /// The exponent is brought into the range from 0.001 to 1, with a warning.
  SingularEdge(double gradingExponent, const Solid& solid1, const Solid& solid2);

  /// Collects the segments whose ends both lie on the boundary of both solids.
  void FindPointsOnEdge(const Mesh& mesh);
  /// Restricts the mesh size to h^(1/beta) at the points last collected.
  void SetMeshSize(Mesh& mesh, double h) const;

  double beta;
  Array<Point3d> points;      ///< Both ends of every segment.
  Array<IndexPair> segments;  ///< Point numbers, in the order that the segment has them.

private:
  std::array<const Solid*, 2> solids;
};

/// A point on the boundary of three solids towards which the mesh is to be graded.
class SingularPoint {
public:
  SingularPoint(double gradingExponent, const Solid& solid1, const Solid& solid2,
                const Solid& solid3);

  /// Collects the mesh points on the boundary of all three solids.
  void FindPoints(const Mesh& mesh);
  /// Restricts the mesh size to h^(1/beta) at the points last collected.
  void SetMeshSize(Mesh& mesh, double h) const;

  double beta;
  Array<Point3d> points;

private:
  std::array<const Solid*, 3> solids;
};

}  // namespace kelmor
