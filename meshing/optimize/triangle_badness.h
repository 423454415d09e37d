#pragma once

#include <numbers>

#include "foundation/geometry/vec2d.h"
#include "foundation/geometry/vec3d.h"
#include "mesh/element_type.h"

// The badness of a triangle is 0 when it is equilateral, and grows with perimeter² / area. A
// positive `metricWeight` adds a size term, which is 0 for the area h² / 2.

namespace kelmor {

/// Area over squared perimeter of the equilateral triangle, the largest of any triangle.
inline constexpr double equilateralRoundness = std::numbers::sqrt3 / 36;
inline constexpr double flatTriangleBadness = 1e10;

/// The plane triangle with a corner at the origin and the others, counter-clockwise, at `a` and
/// `b`; with the gradient for a move of the first corner. Inlined, it costs a caller who wants no
/// gradient half as much.
[[gnu::always_inline]] inline BadnessWith<Vec2d> CalcTriangleBadness(const Vec2d& a, const Vec2d& b,
                                                                     double metricWeight,
                                                                     double h) {
  constexpr double flatRoundness = 1e-24;
  const double lengthA = a.Length();
  const double lengthB = b.Length();
  const double perimeter = lengthA + (b - a).Length() + lengthB;
  const double area = Cross(a, b) / 2;
  if (!(area > flatRoundness * perimeter * perimeter)) return {flatTriangleBadness, {}};

  const double perArea = 1 / area;
  const double shape = equilateralRoundness * perimeter * perimeter * perArea;
  double badness = shape - 1;
  const double byPerimeter = 2 * equilateralRoundness * perimeter * perArea;
  double byArea = -shape * perArea;
  if (metricWeight > 0) {
    const double ratio = 2 * area / (h * h);
    badness += metricWeight * (ratio + 1 / ratio - 2);
    byArea += metricWeight * (ratio - 1 / ratio) * perArea;
  }
  const Vec2d perimeterGradient = -(1 / lengthA * a + 1 / lengthB * b);
  const Vec2d areaGradient = 0.5 * Vec2d(a.y - b.y, b.x - a.x);
  return {badness, byPerimeter * perimeterGradient + byArea * areaGradient};
}

/// A triangle in space.
double CalcTriangleBadness(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                           double metricWeight, double h);

/// A triangle as seen against the unit vector n; one that faces away counts as flat.
double CalcTriangleBadness(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Vec3d& n,
                           double metricWeight, double h);

}  // namespace kelmor
