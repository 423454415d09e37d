#pragma once

#include <optional>

#include "foundation/geometry/vec2d.h"

namespace kelmor {

/// The line through two points, directed from `p1` to `p2`.
struct Line2d {
  Point2d p1;
  Point2d p2;

  constexpr Line2d() = default;
  constexpr Line2d(const Point2d& from, const Point2d& to) : p1(from), p2(to) {}

  constexpr Vec2d Delta() const { return p2 - p1; }
};

/// Where two lines cross, as a parameter on each: 0 at its `p1`, 1 at its `p2`.
struct LineCrossing {
  double lambda1;
  double lambda2;
};

/// Nothing when the lines are exactly parallel.
[[nodiscard]] inline std::optional<LineCrossing> CrossPointBarycentric(const Line2d& l1,
                                                                       const Line2d& l2) {
  const Vec2d d1 = l1.Delta();
  const Vec2d d2 = l2.Delta();
  const double det = Cross(d2, d1);
  if (det == 0) return std::nullopt;
  const Vec2d w = l2.p1 - l1.p1;
  return LineCrossing{Cross(d2, w) / det, Cross(d1, w) / det};
}

/// The crossing point; the first point of `l1` when the lines are exactly parallel.
inline Point2d CrossPoint(const Line2d& l1, const Line2d& l2) {
  const auto crossing = CrossPointBarycentric(l1, l2);
  return crossing ? l1.p1 + crossing->lambda1 * l1.Delta() : l1.p1;
}

/// Whether `p` lies on the segment, within `eps` times its length, along and across.
inline bool IsOnLine(const Line2d& line, const Point2d& p, double eps) {
  const Vec2d d = line.Delta();
  // A segment without length has no direction to measure along, and would accept every point.
  if (d.Length2() == 0) return p == line.p1;
  const double tolerance = eps * d.Length2();
  return (p - line.p1) * d >= -tolerance && (p - line.p2) * d <= tolerance &&
         std::abs(Cross(d, p - line.p1)) <= tolerance;
}

}  // namespace kelmor
