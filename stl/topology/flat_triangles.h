#pragma once

#include "stl/topology/stl_topology.h"

namespace kelmor {

/// Gives the slivers of a consistent surface the normal of the surface beyond their longest side:
/// each triangle whose corners are collinear, to within `pointtol`, and then each triangle that
/// alone would make a corner of a face narrower than any element, or fold the surface back on
/// itself.
///
/// CAD programs write such triangles where a point of one patch lies on a side of the next, or
/// where a side bends by less than their tolerance. Their own normal would make each a face of its
/// own: one without area, one that ends in a point at an angle of nearly nothing, or one that lies
/// on its neighbours and so encloses no volume. No front closes the first two, and the filling of
/// the third has no volume.
void LendNormalsToSlivers(STLTopology& surface);

/// Closes the short side of each needle of a consistent surface that alone would make such a
/// corner: its two ends become one point, and the needle and the triangle beyond that side go.
/// A side is left open where that would join other triangles too. Returns the number closed.
///
/// A needle is a strip narrower than any element, and lending it a normal would leave its short
/// side, which may run along that normal, as a side of the face.
int CloseNeedles(STLTopology& surface);

}  // namespace kelmor
