#pragma once

#include <array>

#include "foundation/containers/array.h"

namespace kelmor {

/// The numbering of edges and faces from which the mesh view takes its labels. No operation of
/// Kelmor numbers them, so both lists are empty.
struct MeshTopology {
  /// Announces the update on the console.
  void Update();

  std::array<int, 2> GetEdgeVertices(int edge) const { return edges[edge]; }
  /// Three or four vertices.
  Array<int> GetFaceVertices(int face) const;

  Array<std::array<int, 2>> edges;
  Array<std::array<int, 4>> faces;  ///< The fourth vertex of a triangle is 0.
};

/// The grouping of nodes into clusters. Kelmor forms none, so the list is empty.
struct MeshClusters {
  void Update() {}

  Array<int> representatives;
};

}  // namespace kelmor
