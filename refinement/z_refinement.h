#pragma once

#include <functional>

#include "mesh/mesh.h"

namespace kelmor {

struct ZRefinementOptions {
  /// So many levels halve every vertical edge, whatever the local mesh size.
  int minimumLevel = 0;
};

/// What z-refinement needs of a geometry.
struct ZRefinementGeometry {
  /// Mesh segments on singular edges. Pairs that are no edge of the mesh do no harm.
  Array<IndexPair> singularSegments;
  /// Moves the point onto the surface of that number, if there is one.
  std::function<void(int surface, Point3d& p)> project;
};

/// Cuts the mesh into slices across singular edges, segments flagged as anisotropic, and layers
/// between identified points.
///
/// Elements at such an edge become collapsed prisms that have it for their vertical edge. All
/// prisms are then halved until their vertical edges are no longer than the local mesh size.
/// Second-order elements and hexahedra are an error, and the mesh stays unchanged.
[[nodiscard]] bool ZRefinement(Mesh& mesh, const ZRefinementGeometry& geometry,
                               const ZRefinementOptions& options);

}  // namespace kelmor
