#pragma once

#include "foundation/algebra/dense_matrix.h"
#include "foundation/algebra/vector.h"

namespace kelmor {

/// A function to be minimised. Override `Func` at least, and as many of the derivatives as can be
/// had more cheaply than by differences. The same argument must always give the same result: the
/// minimiser does not ask twice.
class MinFunction {
public:
  virtual ~MinFunction() = default;

  /// The defaults of these two only complain that they were called.
  virtual double Func(const Vector& x) const;
  virtual void Grad(const Vector& x, Vector& g) const;

  /// The value, with the gradient in `g`, which has the length of `x`. By default from central
  /// differences of `Func`.
  virtual double FuncGrad(const Vector& x, Vector& g) const;

  /// The value, with the derivative along `direction` in `deriv`. By default from `FuncGrad`.
  virtual double FuncDeriv(const Vector& x, const Vector& direction, double& deriv) const;

  /// A function that keeps the default `FuncDeriv` can say so here. The line search then holds on
  /// to the gradient of its last trial instead of asking for it again.
  virtual bool DerivComesFromGradient() const { return false; }

  /// The minimiser stops when the gradient is shorter than this; 0 by default.
  virtual double GradStopping(const Vector& x) const;

  /// By default from central differences of `Func`.
  virtual void ApproximateHessian(const Vector& x, DenseMatrix& hessian) const;
};

}  // namespace kelmor
