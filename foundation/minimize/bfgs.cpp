#include "foundation/minimize/bfgs.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "foundation/algebra/dense_matrix.h"
#include "foundation/messages/messages.h"
#include "foundation/minimize/ldlt.h"
#include "foundation/minimize/line_search.h"

namespace kelmor {
namespace {

// The curvature gathered far back along the path misleads, so it is forgotten at intervals.
constexpr int iterationsPerUnknownBetweenRestarts = 5;

// A step that gains more than this part of the value is never the last.
constexpr double smallRelativeDecrease = 0.1;

/// The estimate B of the Hessian, kept factorised.
class HessianEstimate {
public:
  explicit HessianEstimate(int n) : l(n), d(n), step(n), gradientChange(n), predictedChange(n) {}

  void Restart(double curvature) {
    l = 0;
    std::fill(d.begin(), d.end(), curvature);
  }

  /// The Newton direction −B⁻¹·gradient.
  void FindDirection(const Vector& gradient, Vector& direction) const {
    SolveLDLt(l, d, gradient, direction);
    for (double& component : direction) component = -component;
  }

  /// Makes B map the step onto the change of the gradient, unless the step has seen no positive
  /// curvature. Fails when rounding has cost B its definiteness.
  [[nodiscard]] bool Learn(const EvaluatedPoint& from, const EvaluatedPoint& to) {
    for (int i = 1; i <= step.Length(); ++i) {
      step[i] = to.x[i] - from.x[i];
      gradientChange[i] = to.gradient[i] - from.gradient[i];
    }
    MultLDLt(l, d, step, predictedChange);
    const double seen = gradientChange * step;
    const double predicted = step * predictedChange;
    if (!(seen > 0 && predicted > 0)) return true;
    return Update(1 / seen, gradientChange, "update error1") &&
           Update(-1 / predicted, predictedChange, "update error2");
  }

private:
  bool Update(double a, const Vector& u, const char* complaint) {
    if (LDLtUpdate(l, d, a, u)) return true;
    *errorOut << complaint << std::endl;
    return false;
  }

  DenseMatrix l;
  Vector d;
  Vector step;
  Vector gradientChange;
  Vector predictedChange;
};

bool HasConverged(const MinFunction& function, const EvaluatedPoint& point, double previousValue,
                  const BfgsOptions& options, double eps) {
  if (function.GradStopping(point.x) > point.gradient.EuclideanNorm()) return true;

  const double valueScale = std::max(std::abs(point.value), options.typicalValue);
  for (int i = 1; i <= point.x.Length(); ++i) {
    const double coordinateScale = std::max(options.typicalCoordinate, std::abs(point.x[i]));
    if (!(std::abs(point.gradient[i]) * coordinateScale <= eps * valueScale)) return false;
  }
  return previousValue - point.value <= smallRelativeDecrease * valueScale;
}

/// Moves `point` downhill until it converges or the iterations run out; false after a breakdown.
bool Descend(const MinFunction& function, EvaluatedPoint& point, const BfgsOptions& options,
             double eps) {
  const int n = point.x.Length();
  const LineSearchParameters searchParameters{.trialLimit = options.lineSearchLimit};
  const double typicalCurvature =
      options.typicalValue / (options.typicalCoordinate * options.typicalCoordinate);
  HessianEstimate hessian(n);
  Vector direction(n);
  EvaluatedPoint previous;

  bool descending = true;
  for (int iteration = 0; iteration < options.iterationLimit; ++iteration) {
    if (iteration % (iterationsPerUnknownBetweenRestarts * n) == 0) {
      hessian.Restart(typicalCurvature);
    }
    hessian.FindDirection(point.gradient, direction);
    previous = point;
    const LineSearchStatus status =
        BfgsLineSearch(function, previous, direction, searchParameters, point);
    if (status != LineSearchStatus::OutOfTrials) {
      descending = status != LineSearchStatus::NotDescending;
    }

    if (!hessian.Learn(previous, point)) return false;
    if (HasConverged(function, point, previous.value, options, eps)) return descending;
  }
  return true;
}

bool IsFinite(const Vector& v) {
  return std::all_of(v.begin(), v.end(), [](double element) { return std::isfinite(element); });
}

}  // namespace

double BfgsMinimize(Vector& x, const MinFunction& function, const BfgsOptions& options,
                    double eps) {
  EvaluatedPoint point{x, 0, Vector(x.Length())};
  const double startValue = point.value = function.FuncGrad(point.x, point.gradient);
  if (x.Length() == 0) return startValue;

  if (Descend(function, point, options, eps) && point.value <= startValue && IsFinite(point.x)) {
    x = point.x;
    return point.value;
  }
  *debugOut << "fail, f = " << point.value << " f0 = " << startValue << '\n';
  return startValue;
}

}  // namespace kelmor
