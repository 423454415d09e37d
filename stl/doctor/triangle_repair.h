#pragma once

#include "stl/stl_geometry.h"

// Finding and mending faults in the triangulation itself, by deleting triangles and moving points.

namespace kelmor {

/// Marks the triangles at edges that are open or have more than two triangles.
void MarkTopErrorTrigs(STLGeometry& geometry);

/// Deletes fins and loose scraps: again and again, a triangle with two equal corners, fewer than
/// three neighbours, or a corner that at most two triangles use. Then rebuilds the topology.
///
/// The rim of a hole is such a scrap too, and so in the end is the whole body that has the hole.
/// That earns a warning, and when nothing at all would remain, nothing changes.
void STLDoctorDestroy0Trigs(STLGeometry& geometry);

/// Moves the selected point a fifth of the way to the middle of its neighbours. The normals stay.
void STLDoctorMovePointToMiddle(STLGeometry& geometry);

/// Marks the triangles whose corners fold them against a neighbour by more than `smoothangle`
/// where there is no feature edge. Builds the feature edges if there are none yet.
void MarkRevertedTrigs(STLGeometry& geometry);

/// Moves each corner of these triangles the share `dirtytrigfact` of the way to the middle of its
/// neighbours, if that takes a tenth off the fold. Those that are still folded are marked.
void SmoothRevertedTrigs(STLGeometry& geometry);

}  // namespace kelmor
