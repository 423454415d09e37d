#pragma once

#include <vector>

#include "mesh/mesh.h"
#include "stl/stl_geometry.h"

namespace kelmor {

/// Closes the holes that stay around the tips of cones. A front cannot pass a point without a
/// tangent plane: around a slender tip each repair halves the size, and the hole only shrinks,
/// for the tip looks the same at every scale. The elements that close it must reach from the rim
/// to the tip, and so a fan of triangles does that directly.
///
/// A tip is a point that the analysis found critical, as no chart covers its fan; a line ends
/// there, so that it is a point of the mesh.
class TipFans {
public:
  /// Takes the reach of each fan from the size at its tip before any repair, so that the fans do
  /// not shrink with the hole.
  TipFans(const STLGeometry& stl, const Mesh& mesh);

  /// Closes each hole around a tip, within reach of it, with a fan from the tip over every stretch
  /// of its rim between the lines and edges that leave the tip, where elements at the tip part it.
  /// The segments of a line inside the hole make way for one from the tip to the rim. Returns the
  /// number of holes closed; the mesh is compressed when there are any.
  int CloseHoles(Mesh& mesh) const;

private:
  struct Tip {
    int point;     ///< Of the geometry.
    double reach;  ///< How far from the tip the rim of a fan may lie.
  };

  const STLGeometry& geometry;
  std::vector<Tip> tips;
};

}  // namespace kelmor
