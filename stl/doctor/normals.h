#pragma once

#include "stl/stl_geometry.h"

// Finding and mending stored normals that would mislead the analysis, which takes its edges and
// charts from them and not from the corners. No point moves.

namespace kelmor {

/// Gives each triangle the normal of its corners.
void STLDoctorCalcNormals(STLGeometry& geometry);

/// Builds the feature edges, and then makes each normal in turn the least-squares compromise
/// between standing upright on its triangle and, with the weight `smoothnormalsweight`, agreeing
/// with its neighbours on the same side of those edges. A normal that this leaves open stays.
void Smoothnormals(STLGeometry& geometry);

/// Marks the triangles whose normal differs from a neighbour's by more than `yangle`, although no
/// feature edge lies between them.
void MarkNonSmoothNormals(STLGeometry& geometry);

/// Marks the dirty triangles: those whose height is less than `dirtytrigfact` times their length,
/// and whose normal differs from a neighbour's by more than half of `yangle`. Returns their number.
int MarkDirtyTrigs(STLGeometry& geometry);

/// Gives each dirty triangle the normal of a sound neighbour along one of its long sides. Those
/// that are still dirty afterwards are marked.
void SmoothDirtyTrigs(STLGeometry& geometry);

}  // namespace kelmor
