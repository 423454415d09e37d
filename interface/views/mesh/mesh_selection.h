#pragma once

#include <array>

#include "mesh/mesh.h"

namespace kelmor {

/// What the user has picked in a mesh.
class MeshSelection {
public:
  static constexpr int none = -1;

  /// Selects a surface element with its face, and its next corner. When a segment joins that corner
  /// to the one selected before, also the segment's edge. Tells all this on the console.
  /// A number out of range clears the selection.
  void Pick(const Mesh& mesh, int surfaceElement);

  /// Forgets everything if this is another mesh, and otherwise the element and the point if their
  /// numbers have come to mean something else.
  void DropStale(const Mesh& mesh);

  int face = none;
  int element = none;
  int point = none;
  int edge = none;  ///< The `edgenr` of its segments.

private:
  void SelectEdgeBetween(const Mesh& mesh, int a, int b);

  int cornerCounter = 1;
  // What the numbers meant when they were picked.
  int meshMajorStamp = 0;
  std::array<int, SurfaceElement::maxNodes> elementPoints = {};
  Point3d position;
};

}  // namespace kelmor
