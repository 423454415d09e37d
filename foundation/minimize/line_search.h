#pragma once

#include "foundation/algebra/vector.h"
#include "foundation/minimize/min_function.h"

namespace kelmor {

/// A point with the value and the gradient of a function there.
struct EvaluatedPoint {
  Vector x;
  double value = 0;
  Vector gradient;
};

struct LineSearchParameters {
  int trialLimit = 100;           ///< Trial steps after the first.
  double firstStep = 1;           ///< As a multiple of the direction.
  double lowestValue = -100000;   ///< Below this the function counts as unbounded.
  double decreaseFraction = 0.1;  ///< Of the decrease that the slope promises, how much must come.
  double slopeFraction = 0.1;     ///< Of the first slope, how much may remain.

  /// The range of an advance without an upper bound, as a multiple of the advance before it.
  double minExtrapolation = 1;
  double maxExtrapolation = 10;
  /// The part of the bracket, at each end, that a step back keeps clear of.
  double bracketMargin = 0.1;
  /// The range of an advance within a bracket, as a part of the way to its upper end.
  double minAdvance = 0.1;
  double maxAdvance = 0.6;
};

enum class LineSearchStatus {
  Unbounded = -1,  ///< The value fell below `lowestValue`.
  Converged = 0,   ///< The step passed both tests, or the bracket has collapsed.
  NotDescending = 1,
  OutOfTrials = 2,
};

/// Searches along `direction` for a step that lowers the value and flattens the slope enough (the
/// Wolfe conditions), by bracketing and sectioning. `end` becomes the last point tried, which need
/// not be the best; it is `start` when nothing was tried.
[[nodiscard]] LineSearchStatus BfgsLineSearch(const MinFunction& function,
                                              const EvaluatedPoint& start, const Vector& direction,
                                              const LineSearchParameters& parameters,
                                              EvaluatedPoint& end);

}  // namespace kelmor
