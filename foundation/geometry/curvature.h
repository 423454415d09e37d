#pragma once

#include <optional>

#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// The radius of curvature of something flat.
constexpr double flatRadius = 1e20;

/// The centre of the sphere through four points. Nothing, and a line on the debug stream, when
/// they lie in one plane.
[[nodiscard]] std::optional<Point3d> CalcSphereCenter(const Point3d& p0, const Point3d& p1,
                                                      const Point3d& p2, const Point3d& p3);

/// Estimates the radius of a surface across the edge p1 p2, from the triangles (p1, p2, p3) and
/// (p1, p2, p4) on its two sides.
double EdgeCurvatureRadius(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                           const Point3d& p4);

/// The radius of the circle in which two chords from one point have the normals `t1` and `t2` and
/// the lengths `a` and `b`. `flatRadius` when the normals are nearly parallel or one is zero.
double CircleRadiusFromChords(const Vec3d& t1, const Vec3d& t2, double a, double b);

}  // namespace kelmor
