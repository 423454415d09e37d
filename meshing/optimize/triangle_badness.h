#pragma once

#include <numbers>

#include "foundation/geometry/double2.h"
#include "foundation/geometry/vec2d.h"
#include "foundation/geometry/vec3d.h"
#include "mesh/element_type.h"

// The badness of a triangle is 0 when it is equilateral, and grows with perimeter² / area. A
// positive `metricWeight` adds a size term, which is 0 for the area h² / 2.

namespace kelmor {

/// Area over squared perimeter of the equilateral triangle, the largest of any triangle.
inline constexpr double equilateralRoundness = std::numbers::sqrt3 / 36;
inline constexpr double flatTriangleBadness = 1e10;

/// Two plane triangles, measured in the time of one. Each has a corner at the origin and the
/// others, counter-clockwise, at `a` and `b`. Inlined, it costs a caller who wants no gradient half
/// as much.
class TrianglePair {
public:
  [[gnu::always_inline]] TrianglePair(const Vec2dPair& a, const Vec2dPair& b, double metricWeight,
                                      Double2 h)
      : lengthA(a.Length()),
        lengthB(b.Length()),
        perimeter(lengthA + (b - a).Length() + lengthB),
        area(Cross(a, b) / 2) {
    const Double2 perArea = 1 / area;
    const Double2 shape = equilateralRoundness * perimeter * perimeter * perArea;
    badness = shape - 1;
    const Double2 byPerimeter = 2 * equilateralRoundness * perimeter * perArea;
    Double2 byArea = -shape * perArea;
    if (metricWeight > 0) {
      const Double2 ratio = 2 * area / (h * h);
      badness += metricWeight * (ratio + 1 / ratio - 2);
      byArea += metricWeight * (ratio - 1 / ratio) * perArea;
    }
    const Vec2dPair towardsOthers = 1 / lengthA * a + 1 / lengthB * b;
    const Vec2dPair areaGradient(0.5 * (a.y - b.y), 0.5 * (b.x - a.x));
    gradient = byArea * areaGradient - byPerimeter * towardsOthers;
  }

  /// Of triangle 0 or 1, with the gradient for a move of the corner at the origin.
  BadnessWith<Vec2d> Badness(int k) const {
    constexpr double flatRoundness = 1e-24;
    if (!(area[k] > flatRoundness * perimeter[k] * perimeter[k])) return {flatTriangleBadness, {}};
    return {badness[k], gradient[k]};
  }

private:
  Double2 lengthA;
  Double2 lengthB;
  Double2 perimeter;
  Double2 area;
  Double2 badness;
  Vec2dPair gradient;
};

/// One such triangle.
[[gnu::always_inline]] inline BadnessWith<Vec2d> CalcTriangleBadness(const Vec2d& a, const Vec2d& b,
                                                                     double metricWeight,
                                                                     double h) {
  return TrianglePair({a, a}, {b, b}, metricWeight, Double2{h, h}).Badness(0);
}

/// A triangle in space.
double CalcTriangleBadness(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                           double metricWeight, double h);

/// A triangle as seen against the unit vector n; one that faces away counts as flat.
double CalcTriangleBadness(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Vec3d& n,
                           double metricWeight, double h);

}  // namespace kelmor
