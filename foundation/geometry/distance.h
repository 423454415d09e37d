#pragma once

#include "foundation/geometry/vec2d.h"
#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// The squared distance of `p` from the segment between `a` and `b`; never negative.
double SqrDistPointSegment2d(const Point2d& a, const Point2d& b, const Point2d& p);
double SqrDistPointSegment3d(const Point3d& a, const Point3d& b, const Point3d& p);

/// The squared distance of `p` from the triangle, which may be degenerate.
double SqrDistPointTriangle(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                            const Point3d& p);

}  // namespace kelmor
