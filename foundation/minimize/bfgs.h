#pragma once

#include "foundation/algebra/vector.h"
#include "foundation/minimize/min_function.h"

namespace kelmor {

struct BfgsOptions {
  int lineSearchLimit = 100;     ///< Trial steps of one line search, after the first.
  int iterationLimit = 100;      ///< Line searches.
  double typicalValue = 1;       ///< The usual size of the function's value.
  double typicalCoordinate = 1;  ///< The usual size of a coordinate.
};

/// Moves `x` towards a local minimum by the BFGS quasi-Newton method and returns the value there.
/// `eps` bounds the gradient at the end, relative to the sizes of value and coordinates.
///
/// The result is never worse than the start: when the iteration breaks down, or ends at a higher
/// value or at a point that is not finite, `x` stays and the debug stream is told.
double BfgsMinimize(Vector& x, const MinFunction& function, const BfgsOptions& options,
                    double eps = 1e-8);

}  // namespace kelmor
