#pragma once

#include "foundation/containers/array.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

class CsgModel;

/// The points from which every edge of the model's top-level entries can be reached: where three
/// surfaces cross or touch, where the curve of two surfaces branches, turns back along an axis or
/// meets a tip, and the user's points.
/// Only the cube of `CsgModel::MaxSize` is searched.
///
/// A stop request leaves the list incomplete. A search that does not come to an end ends the
/// process.
Array<Point3d> FindSpecialPoints(const CsgModel& model);

}  // namespace kelmor
