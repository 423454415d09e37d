#pragma once

#include "stl/stl_geometry.h"

namespace kelmor {

class Mesh;

/// Covers a consistent surface with charts, none of which grows across a feature edge, and then
/// adds the edges that cones and spirals need. The local size of `mesh` bounds the margins, and is
/// itself restricted by each chart in turn. False when stopped.
[[nodiscard]] bool MakeAtlas(STLGeometry& geometry, Mesh& mesh);

}  // namespace kelmor
