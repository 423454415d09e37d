#pragma once

#include "foundation/containers/array.h"
#include "mesh/surface_element.h"
#include "meshing/volume/adfront3.h"
#include "meshing/volume/delaunay_insertion.h"

namespace kelmor {

/// Keeps only the tetrahedra that can be part of a mesh of the domain: those that are not flat, do
/// not reach through a boundary triangle, and lie inside. None at a start point is left. The
/// normals of `boundary` point out of the domain, and `front` holds the same faces.
///
/// After a stop request no tetrahedron may be left.
void TrimToBoundary(DelaunayTets& fill, const Array<SurfaceElement>& boundary,
                    const Adfront3& front);

}  // namespace kelmor
