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

/// Closes the short side of each needle of a consistent surface that lies at the border of its
/// face, where a feature angle turns the surface away from a side at its tip: the two ends of the
/// short side become one point, and the needle and the triangle beyond that side go. A needle's
/// short side is shorter than both others by the narrowest corner, in radians, so no point moves
/// by more than that share of the sides beside it, nor by more than a two-hundredth of the
/// surface's diagonal, and the closings change the enclosed volume by a hundredth of it at most. A
/// side stays where closing it would join other triangles too, or would leave the surface
/// inconsistent. Returns the number closed.
///
/// A needle there makes its face, or a strip of two of them, narrower than any element, and
/// lending it a normal would leave its short side, which may run along that normal, as a side of
/// the face. Needles within a face, as in the fans of a cone, stay.
int CloseNeedles(STLTopology& surface);

}  // namespace kelmor
