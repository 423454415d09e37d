#pragma once

#include "mesh/mesh.h"

namespace kelmor {

/// The box of the ends of the segments; empty when there are none.
Box3d SegmentBox(const Mesh& mesh);

/// The box that a view fits: that of the surface elements and the segments, which outline the whole
/// object while its faces are still being meshed. Without either, that of the points.
Box3d OutlineBox(const Mesh& mesh);

}  // namespace kelmor
