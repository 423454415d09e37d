#pragma once

// Polynomials of degree at most two. Each coefficient is named after its monomial.

namespace kelmor {

struct QuadraticFunction1d {
  double c;
  double cx;
  double cxx;

  constexpr QuadraticFunction1d(double constant, double ofX, double ofXX)
      : c(constant), cx(ofX), cxx(ofXX) {}

  /// The maximum over [0, 1].
  double MaxUnitInterval() const;
};

struct LinearFunction2d {
  double c;
  double cx;
  double cy;

  constexpr LinearFunction2d(double constant, double ofX, double ofY)
      : c(constant), cx(ofX), cy(ofY) {}
};

struct QuadraticFunction2d {
  double c = 0;
  double cx = 0, cy = 0;
  double cxx = 0, cxy = 0, cyy = 0;

  constexpr QuadraticFunction2d() = default;
  constexpr QuadraticFunction2d(double constant, double ofX, double ofY, double ofXX, double ofXY,
                                double ofYY)
      : c(constant), cx(ofX), cy(ofY), cxx(ofXX), cxy(ofXY), cyy(ofYY) {}

  /// Becomes the square of `l`.
  void Square(const LinearFunction2d& l);
  /// Adds s·q.
  void AddScaled(double s, const QuadraticFunction2d& q);

  double Value(double x, double y) const {
    return x * (x * cxx + y * cxy + cx) + y * (y * cyy + cy) + c;
  }

  /// The maximum over [0, 1] × [0, 1].
  double MaxUnitSquare() const;
};

}  // namespace kelmor
