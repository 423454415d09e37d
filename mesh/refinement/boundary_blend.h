#pragma once

#include "mesh/mesh.h"

namespace kelmor {

/// Moves the boundary between two states: on the geometry, where it should be but may invert
/// elements, and a state in which the mesh is known to be valid.
class BoundaryBlend {
public:
  /// The mesh's positions are the wanted ones. The first valid state has every point halfway
  /// between its parents, which have smaller numbers; (0, 0) marks a point without.
  BoundaryBlend(Mesh& target, const Array<IndexPair>& parents);

  bool IsOnBoundary(int point) const { return boundary.Test(point); }

  /// Puts the boundary the fraction `lambda` of the way from the valid state to the wanted one, and
  /// all other points into the valid state.
  void Place(double lambda);

  /// Takes the mesh's positions for the valid state.
  void Accept() { can = mesh.points; }

private:
  Mesh& mesh;
  Array<Point3d> should;
  Array<Point3d> can;
  BitArray boundary;
};

}  // namespace kelmor
