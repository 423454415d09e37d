#pragma once

#include <optional>

#include "foundation/geometry/box3d.h"

namespace kelmor {

class CsgModel;
class Solid;
struct TopLevelEntry;

/// The distance from the origin, as the sum of the coordinates' sizes, at which an edge or a solid
/// is taken to have no end.
double FarDistance(const CsgModel& model);

/// A point of the entry on the cube about the origin with that half edge. The search is cut off
/// after some thousands of boxes, so finding none is no proof.
std::optional<Point3d> FindPointOnCube(const TopLevelEntry& entry, double halfEdge);

/// The box from which a search of the space is subdivided: it holds the cube about the origin with
/// that half edge, off its centre by odd parts of it, so that faces at round coordinates cut boxes
/// rather than lie in their sides, and parts near the origin lie off their corners. A box's own
/// tests judge by its circumscribed sphere, which a corner only touches.
SubdivBox3d SearchBox(double halfEdge);
/// The octant, enlarged a little within the box, so that nothing hides between two.
SubdivBox3d OverlappingOctant(const SubdivBox3d& box, int octant);

/// A point of a face of the solid beyond the cube about the origin with that half edge, where no
/// edge is looked for. A face there that is a whole closed surface, such as a ball's, needs no edge
/// and is not reported. The search ends at boxes a hundred times the model's tolerance across, so
/// what is smaller escapes it.
std::optional<Point3d> FindFaceBeyond(const CsgModel& model, const Solid& solid, double halfEdge);

}  // namespace kelmor
