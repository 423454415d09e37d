/*
 * Tests the minimizer from the bottom up: the updated LDLt factors, the line search, the BFGS
 * iteration built on them, and the default difference formulas for derivatives. One objective
 * wraps a formula and counts its evaluations, and its two settings steer when the minimizer stops
 * and whether it shares gradient work. Vectors are indexed from 1 here. Besides closeness to the
 * minimum, the tests demand that the value, gradient and point handed back belong together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "foundation/minimize/bfgs.h"
#include "foundation/minimize/ldlt.h"
#include "foundation/minimize/line_search.h"

namespace kelmor {
namespace {

/// Gives only values, so all derivatives are the default differences.
struct Objective : MinFunction {
  explicit Objective(std::function<double(const Vector&)> f) : formula(std::move(f)) {}

  double Func(const Vector& x) const override {
    // Func is const, so the counter has to be mutable.
    ++evaluations;
    return formula(x);
  }
  double GradStopping(const Vector&) const override { return stoppingGradient; }
  bool DerivComesFromGradient() const override { return sharesGradient; }

  EvaluatedPoint At(const Vector& x) const {
    EvaluatedPoint point{x, 0, {}};
    point.value = FuncGrad(x, point.gradient);
    return point;
  }

  std::function<double(const Vector&)> formula;
  double stoppingGradient = 0;
  bool sharesGradient = false;
  mutable int evaluations = 0;
};

double Square(double x) { return x * x; }
// The minimum is 0 at (1, 1), at the end of a curved, narrow valley.
double Valley(const Vector& x) { return 100 * Square(x[2] - x[1] * x[1]) + Square(1 - x[1]); }
// All three terms vanish at (1, 1, 1), so the tests can expect 1 for every coordinate.
double Bowl(const Vector& x) {
  return Square(x[1] - 1) + 10 * Square(x[1] + x[2] - 2) + 50 * Square(x[2] - x[3]);
}
/// Like the badness of a point that may not leave its cavity.
double Walled(const Vector& x) { return x[1] <= 0 || x[1] >= 2 ? 1e24 : 1 / (x[1] * (2 - x[1])); }

TEST(LDLt, FollowsRankOneUpdatesWhileTheyAreDefinite) {
  DenseMatrix l(3);
  Vector d{2, 3, 4};
  const Vector u{1, -2, 3};
  const Vector w{0.5, 1, 0.25};
  ASSERT_TRUE(LDLtUpdate(l, d, 2, u));
  ASSERT_TRUE(LDLtUpdate(l, d, -1, w));

  const Vector x{1, 10, 100};
  Vector expected{2, 30, 400};
  // The factors now stand for A = diag(2, 3, 4) + 2uu' - ww', so Ax is the diagonal part plus
  // 2(u*x)u - (w*x)w, with u*x = 281 and w*x = 35.5.
  expected.Add(2 * (u * x), u, -(w * x), w);
  Vector result;
  MultLDLt(l, d, x, result);
  EXPECT_LT((result - expected).L1Norm(), 1e-11);
  SolveLDLt(l, d, expected, result);
  EXPECT_LT((result - x).L1Norm(), 1e-11);
  // Along u the matrix gives u'Au of about 441, but this update would take off 10 * 14 * 14 =
  // 1960, so the result is no longer definite and must be refused.
  EXPECT_FALSE(LDLtUpdate(l, d, -10, u));
}

TEST(LineSearch, FindsAnAcceptableStepHoweverBadTheFirst) {
  const Objective f(Walled);
  const EvaluatedPoint start = f.At({0.1});
  // From 0.1 these steps are far too short, exactly right, just inside the far wall at 1.99, and
  // far beyond it.
  for (const double length : {1e-5, 0.9, 1.89, 1e4}) {
    EvaluatedPoint end;
    EXPECT_EQ(BfgsLineSearch(f, start, {length}, {}, end), LineSearchStatus::Converged);
    EXPECT_LT(end.value, start.value);
    // The slope at the start is negative, so this asks that it has risen to at least a tenth of
    // its former steepness; a step that is merely lower but too short fails.
    EXPECT_GE(end.gradient[1], 0.1 * start.gradient[1]);
  }
}

TEST(LineSearch, ValueAndGradientBelongToTheReturnedPointAtEveryExit) {
  const Objective f([](const Vector& x) { return -x[1] * x[1]; });
  // The function falls without end. The expected points show each extension ten times the one
  // before: 1 + 1 + 10 = 12, and 1 + 1 + 10 + 100 + 1000 = 1112.
  const struct {
    double direction;
    int trialLimit;
    LineSearchStatus status;
    double x;
  } cases[] = {
      {-1, 5, LineSearchStatus::NotDescending, 1},
      {1, -1, LineSearchStatus::OutOfTrials, 1},
      {1, 1, LineSearchStatus::OutOfTrials, 12},
      {1, 9, LineSearchStatus::Unbounded, 1112},
  };
  for (const auto& c : cases) {
    // Starting from an unrelated point exposes any exit that leaves the result unwritten.
    EvaluatedPoint end = f.At({77});
    EXPECT_EQ(BfgsLineSearch(f, f.At({1}), {c.direction}, {.trialLimit = c.trialLimit}, end),
              c.status);
    EXPECT_EQ(end.x[1], c.x);
    EXPECT_EQ(end.value, -c.x * c.x);
    EXPECT_NEAR(end.gradient[1], -2 * c.x, 1e-3);
  }
}

TEST(Bfgs, ReachesTheMinimumAndSharingTheGradientOnlySavesWork) {
  const struct {
    double (*formula)(const Vector&);
    Vector start;
    int iterations;
  } cases[] = {{Bowl, {5, -3, 8}, 8}, {Valley, {-1.2, 1}, 60}, {Walled, {0.01}, 10}};
  for (const auto& c : cases) {
    Objective f(c.formula);
    Vector x = c.start;
    const double value = BfgsMinimize(x, f, {.iterationLimit = c.iterations});
    EXPECT_EQ(value, c.formula(x));
    for (const double coordinate : x) EXPECT_NEAR(coordinate, 1, 1e-5);

    // Resets the counter, so that the second run is counted by itself.
    const int evaluations = std::exchange(f.evaluations, 0);
    f.sharesGradient = true;
    Vector again = c.start;
    BfgsMinimize(again, f, {.iterationLimit = c.iterations});
    // Not just close but equal: sharing the gradient must not alter a single step.
    EXPECT_EQ((again - x).L1Norm(), 0);
    EXPECT_LT(f.evaluations, evaluations);
  }
}

TEST(Bfgs, StopsAtTheIterationLimitOrWhenTheFunctionIsContent) {
  Objective f(Valley);
  const auto minimize = [&](int iterations) {
    Vector x{-1.2, 1};
    return BfgsMinimize(x, f, {.iterationLimit = iterations});
  };
  EXPECT_EQ(minimize(0), Valley({-1.2, 1}));
  const double afterOne = minimize(1);
  EXPECT_LT(minimize(2), afterOne);
  f.stoppingGradient = 1e9;
  // Content with any gradient, the minimizer still makes one iteration before it asks, so 50
  // allowed iterations end where one does.
  EXPECT_EQ(minimize(50), afterOne);
}

TEST(Bfgs, KeepsTheStartWhenItEndsHigherOrNowhere) {
  for (const double beyond : {std::numeric_limits<double>::quiet_NaN(), 5.0}) {
    // Falls with slope -1 up to 0.5 and then jumps to 5 or to NaN. A NaN compares false with
    // everything, so a plain test for "higher" would let it through.
    const Objective f([&](const Vector& x) { return x[1] < 0.5 ? -x[1] : beyond; });
    Vector x{0};
    EXPECT_EQ(BfgsMinimize(x, f, {.lineSearchLimit = 0, .iterationLimit = 3}), 0);
    EXPECT_EQ(x[1], 0);
  }
}

TEST(MinFunction, DefaultHessianMatchesTheSecondDerivatives) {
  const Objective f([](const Vector& x) { return x[1] * x[1] + 3 * x[1] * x[2] - x[2] * x[2]; });
  DenseMatrix hessian;
  f.ApproximateHessian({0.01, 0.02}, hessian);
  EXPECT_NEAR(hessian(1, 1), 2, 1e-5);
  EXPECT_NEAR(hessian(1, 2), 3, 1e-5);
  EXPECT_NEAR(hessian(2, 1), 3, 1e-5);
  EXPECT_NEAR(hessian(2, 2), -2, 1e-5);
}

}  // namespace
}  // namespace kelmor
