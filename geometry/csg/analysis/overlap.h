#pragma once

#include <optional>

#include "foundation/geometry/vec3d.h"

namespace kelmor {

class CsgModel;
class Solid;

/// A point that lies inside both solids, clear of their boundaries by the model's tolerance, when
/// they have a volume in common. Solids that share a face, touch along a curve or at a point, or
/// lie apart have none, and neither have those whose common part is no thicker than about a
/// hundred times that tolerance. The cube of `CsgModel::MaxSize` is subdivided down to boxes of
/// that size, so the work is bounded by the geometry.
std::optional<Point3d> FindCommonPoint(const CsgModel& model, const Solid& a, const Solid& b);

}  // namespace kelmor
