#pragma once

#include "stl/stl_geometry.h"

namespace kelmor {

/// Wherever the inner triangles of a chart meet what lies beyond its margin, no element size lets
/// the mesher pass. This makes such sides feature edges, and such points line end points that have
/// an edge, so that the front starts from them instead. Needs a complete atlas. False when stopped.
[[nodiscard]] bool AddConeAndSpiralEdges(STLGeometry& geometry);

}  // namespace kelmor
