/*
 * Supplies derivatives to functions that define only part of the interface. The defaults lean on
 * one another through virtual calls: the directional derivative takes its gradient from
 * `FuncGrad`, which differences `Func`, so an override at one level also serves those above it.
 * The Hessian goes straight to `Func` and gains nothing from an overridden gradient.
 */
#include "foundation/minimize/min_function.h"

#include <ostream>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

// The step h of the central differences, and their weights 1/(2h), 1/h² and 1/(4h²).
constexpr double differenceStep = 1e-6;
constexpr double firstDerivativeWeight = 5e5;
constexpr double secondDerivativeWeight = 1e12;
constexpr double mixedDerivativeWeight = 2.5e11;

}  // namespace

double MinFunction::Func(const Vector& /*x*/) const {
  *errorOut << "Func of MinFunction called" << std::endl;
  return 0;
}

void MinFunction::Grad(const Vector& /*x*/, Vector& /*g*/) const {
  *errorOut << "Grad of MinFunction called" << std::endl;
}

double MinFunction::FuncGrad(const Vector& x, Vector& g) const {
  g.SetLength(x.Length());
  Vector probe = x;
  for (int i = 1; i <= x.Length(); ++i) {
    probe[i] = x[i] + differenceStep;
    const double ahead = Func(probe);
    probe[i] = x[i] - differenceStep;
    g[i] = (ahead - Func(probe)) * firstDerivativeWeight;
    // Restores the exact coordinate, so that the next difference varies one coordinate only.
    probe[i] = x[i];
  }
  return Func(x);
}

double MinFunction::FuncDeriv(const Vector& x, const Vector& direction, double& deriv) const {
  Vector gradient(x.Length());
  const double value = FuncGrad(x, gradient);
  deriv = gradient * direction;
  return value;
}

// `HasConverged` asks whether this exceeds the gradient's norm, which 0 never does.
double MinFunction::GradStopping(const Vector& /*x*/) const { return 0; }

void MinFunction::ApproximateHessian(const Vector& x, DenseMatrix& hessian) const {
  const auto shifted = [&](int i, int stepsI, int j, int stepsJ) {
    Vector probe = x;
    probe[i] += stepsI * differenceStep;
    probe[j] += stepsJ * differenceStep;
    return Func(probe);
  };

  const double value = Func(x);
  hessian.SetSize(x.Length());
  for (int i = 1; i <= x.Length(); ++i) {
    // For x² at 0 this gives (1e-12 + 1e-12 - 0) · 1e12 = 2.
    hessian(i, i) =
        (shifted(i, 1, i, 0) + shifted(i, -1, i, 0) - 2 * value) * secondDerivativeWeight;
    for (int j = 1; j < i; ++j) {
      // For the product of two coordinates at the origin, the four terms add up to 4e-12, which
      // the weight turns into 1.
      const double twist =
          shifted(i, 1, j, 1) + shifted(i, -1, j, -1) - shifted(i, 1, j, -1) - shifted(i, -1, j, 1);
      hessian(i, j) = hessian(j, i) = twist * mixedDerivativeWeight;
    }
  }
}

}  // namespace kelmor
