/*
 * Builds quadratics from squares and scaled sums, and finds their maximum over the unit interval
 * or square, where the square reduces to four edge problems plus one possible interior point.
 */
#include "foundation/algebra/polynomials.h"

#include <algorithm>

namespace kelmor {

double QuadraticFunction1d::MaxUnitInterval() const {
  // The peak −cx / (2·cxx) lies strictly between 0 and 1; otherwise an end point wins. For 2x −
  // 2x² it is at 1/2, with value 1/2.
  const bool peakInside = cxx < 0 && cx > 0 && cx < -2 * cxx;
  if (peakInside) return c - cx * cx / (4 * cxx);
  return cx + cxx > 0 ? c + cx + cxx : c;
}

void QuadraticFunction2d::Square(const LinearFunction2d& l) {
  *this = {l.c * l.c, 2 * l.c * l.cx, 2 * l.c * l.cy, l.cx * l.cx, 2 * l.cx * l.cy, l.cy * l.cy};
}

void QuadraticFunction2d::AddScaled(double s, const QuadraticFunction2d& q) {
  c += s * q.c;
  cx += s * q.cx;
  cy += s * q.cy;
  cxx += s * q.cxx;
  cxy += s * q.cxy;
  cyy += s * q.cyy;
}

double QuadraticFunction2d::MaxUnitSquare() const {
  const double onBoundary =
      std::max({QuadraticFunction1d(c, cx, cxx).MaxUnitInterval(),
                QuadraticFunction1d(c, cy, cyy).MaxUnitInterval(),
                QuadraticFunction1d(c + cy + cyy, cx + cxy, cxx).MaxUnitInterval(),
                QuadraticFunction1d(c + cx + cxx, cy + cxy, cyy).MaxUnitInterval()});

  // Only a definite Hessian allows a maximum that the boundary does not reach.
  const double hessianDet = 4 * cxx * cyy - cxy * cxy;
  if (hessianDet <= 0) return onBoundary;
  const double x = (cxy * cy - 2 * cyy * cx) / hessianDet;
  const double y = (cxy * cx - 2 * cxx * cy) / hessianDet;
  const bool inside = x >= 0 && x <= 1 && y >= 0 && y <= 1;
  // A positive definite Hessian makes this point a minimum, which the comparison with the boundary
  // discards without a test of sign.
  return inside ? std::max(onBoundary, Value(x, y)) : onBoundary;
}

}  // namespace kelmor
