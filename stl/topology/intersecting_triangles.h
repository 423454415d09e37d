#pragma once

#include "foundation/containers/array.h"
#include "stl/topology/stl_topology.h"

namespace kelmor {

/// The pairs of triangles that cut through each other, each pair in both orders. Triangles with a
/// common corner never count.
Array<IndexPair> FindIntersectingTriangles(const STLTopology& surface);

/// A connected set of triangles that pass through or touch each other, as
/// `FindIntersectingTriangles` finds them.
struct SurfaceCrossing {
  int trig = 0;   ///< The first of its triangles in number.
  Point3d place;  ///< A point where two of them meet.
  /// Of the smaller triangle of each pair. That one holds the segment along which the two cross, so
  /// the crossing lies within. Where many triangles pass through one point, as at a pinch where the
  /// surface meets itself, it says how far they reach.
  Box3d extent = Box3d::Empty();
};

/// The crossings, in the order of their first triangles.
Array<SurfaceCrossing> FindCrossings(const STLTopology& surface);

}  // namespace kelmor
