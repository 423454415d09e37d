#pragma once

#include <functional>
#include <optional>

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

  /// Puts the boundary into the wanted state, then takes the nodes of spoiled elements back, half
  /// the way each time, until none is spoiled. The elements are those that fill the mesh's
  /// dimension, given by number.
  ///
  /// Identified points go back alike, so that each stays the image of its partner.
  ///
  /// Returns how many points stay short; nothing, with an error, when an element is spoiled in the
  /// valid state too.
  [[nodiscard]] std::optional<int> PlaceWherePossible(const std::function<bool(int)>& isSpoiled);

  /// Takes the mesh's positions for the valid state.
  void Accept() { can = mesh.points; }

private:
  void Place(int point, double lambda);
  bool TakeBack(std::span<const int> nodes, Array<double>& lambdas, BitArray& moved);
  void MatchPartners(Array<double>& lambdas, BitArray& moved);

  Mesh& mesh;
  Array<Point3d> should;
  Array<Point3d> can;
  BitArray boundary;
  Array<IndexPair> partners;
};

}  // namespace kelmor
