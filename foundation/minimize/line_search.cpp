#include "foundation/minimize/line_search.h"

#include <algorithm>
#include <cmath>

namespace kelmor {
namespace {

constexpr double roundingNoise = 1e-15;
constexpr double noUpperBound = 1e50;
constexpr double unlimitedAdvance = 1e99;

/// The function along the line at one step length.
struct Sample {
  double step;
  double value;
  double slope;
};

double Limit(double value, double low, double high) { return std::min(std::max(value, low), high); }

/// The step lengths between which the search goes on: at `lower` the function still falls steeply,
/// at `upper` it has not fallen enough.
class Bracket {
public:
  Bracket(const Sample& start, const LineSearchParameters& searchParameters)
      : parameters(searchParameters), origin(start), lower(start) {}

  bool HasCollapsed() const { return roundingNoise * upper > upper - lower.step; }

  /// The promised decrease is that of the slope at the lower end, not at the origin, which makes
  /// the test milder as the search advances.
  bool Overshoots(const Sample& trial) const {
    return trial.value - origin.value > roundingNoise * std::abs(origin.value) +
                                            parameters.decreaseFraction * trial.step * lower.slope;
  }

  bool IsFlatEnough(const Sample& trial) const {
    return trial.slope >= parameters.slopeFraction * (1 + roundingNoise) * origin.slope;
  }

  /// Makes the trial the upper end. The next step is the minimum of the parabola that fits value
  /// and slope at the lower end and the value at the trial.
  double StepBack(const Sample& trial) {
    upper = trial.step;
    hasUpper = true;
    const double width = upper - lower.step;
    const double curvature = (trial.value - lower.value - width * lower.slope) / (width * width);
    double step = lower.step - 0.5 * lower.slope / curvature;
    if (step > upper) step = MiddleOfAcceptableSteps(curvature);
    const double margin = parameters.bracketMargin * width;
    return Limit(step, lower.step + margin, upper - margin);
  }

  /// Makes the trial the lower end. The next step is where the secant of the slope reaches zero.
  double Advance(const Sample& trial) {
    const double covered = trial.step - lower.step;
    const double remaining = upper - trial.step;
    const double advance = trial.slope > lower.slope
                               ? covered * trial.slope / (lower.slope - trial.slope)
                               : unlimitedAdvance;
    lower = trial;
    return trial.step + (hasUpper ? Limit(advance, parameters.minAdvance * remaining,
                                          parameters.maxAdvance * remaining)
                                  : Limit(advance, parameters.minExtrapolation * covered,
                                          parameters.maxExtrapolation * covered));
  }

private:
  /// On the parabola, halfway between where the slope gets flat enough and where the decrease
  /// stops being enough.
  double MiddleOfAcceptableSteps(double curvature) const {
    const double rho = parameters.decreaseFraction;
    const double excessSlope = lower.slope - rho * origin.slope;
    const double excessValue = (lower.value - origin.value) - rho * lower.step * origin.slope;
    const double root = std::sqrt(excessSlope * excessSlope - 4 * curvature * excessValue);
    return lower.step + ((rho + parameters.slopeFraction) * origin.slope - 2 * lower.slope + root) /
                            (4 * curvature);
  }

  const LineSearchParameters& parameters;
  Sample origin;
  Sample lower;
  double upper = noUpperBound;
  bool hasUpper = false;
};

/// Leaves the last trial in `end`, but its gradient only if that is where the slopes come from.
LineSearchStatus TrySteps(const MinFunction& function, const EvaluatedPoint& start,
                          const Vector& direction, double startSlope,
                          const LineSearchParameters& parameters, EvaluatedPoint& end) {
  Bracket bracket({0, start.value, startSlope}, parameters);
  Sample trial{parameters.firstStep, 0, 0};
  for (int count = 0; count <= parameters.trialLimit; ++count) {
    for (int i = 1; i <= direction.Length(); ++i) end.x[i] = start.x[i] + trial.step * direction[i];
    if (function.DerivComesFromGradient()) {
      trial.value = function.FuncGrad(end.x, end.gradient);
      trial.slope = end.gradient * direction;
    } else {
      trial.value = function.FuncDeriv(end.x, direction, trial.slope);
    }
    end.value = trial.value;

    if (trial.value < parameters.lowestValue) return LineSearchStatus::Unbounded;
    if (bracket.HasCollapsed()) return LineSearchStatus::Converged;
    if (bracket.Overshoots(trial)) {
      trial.step = bracket.StepBack(trial);
    } else if (bracket.IsFlatEnough(trial)) {
      return LineSearchStatus::Converged;
    } else {
      trial.step = bracket.Advance(trial);
    }
  }
  return LineSearchStatus::OutOfTrials;
}

}  // namespace

LineSearchStatus BfgsLineSearch(const MinFunction& function, const EvaluatedPoint& start,
                                const Vector& direction, const LineSearchParameters& parameters,
                                EvaluatedPoint& end) {
  const double slope = start.gradient * direction;
  if (slope > 0 || parameters.trialLimit < 0) {
    end = start;
    return slope > 0 ? LineSearchStatus::NotDescending : LineSearchStatus::OutOfTrials;
  }

  end.x.SetLength(direction.Length());
  end.gradient.SetLength(direction.Length());
  const LineSearchStatus status = TrySteps(function, start, direction, slope, parameters, end);
  if (!function.DerivComesFromGradient()) function.FuncGrad(end.x, end.gradient);
  return status;
}

}  // namespace kelmor
