#pragma once

#include <optional>

#include "foundation/geometry/vec3d.h"

namespace kelmor {

class CsgModel;
struct TopLevelEntry;

/// The distance from the origin, as the sum of the coordinates' sizes, at which an edge or a solid
/// is taken to have no end.
double FarDistance(const CsgModel& model);

/// A point of the entry on the cube about the origin with that half edge. The search is cut off
/// after some thousands of boxes, so finding none is no proof.
std::optional<Point3d> FindPointOnCube(const TopLevelEntry& entry, double halfEdge);

}  // namespace kelmor
