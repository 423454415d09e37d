#include "geometry/planar/curve_2d.h"

#include <gmock/gmock.h>

#include <numbers>

#include "tests/support/captured_output.h"

namespace kelmor {
namespace {

/// Close to a circle around the origin, counter-clockwise, of a radius just under 2.
BSplineCurve2d Ring() {
  BSplineCurve2d curve;
  for (int i = 0; i < 24; ++i) {
    const double angle = i * std::numbers::pi / 12;
    curve.AddPoint({2 * std::cos(angle), 2 * std::sin(angle)});
  }
  return curve;
}

TEST(BSplineCurve2d, IsPeriodicAndAgreesWithItsDerivatives) {
  BSplineCurve2d curve;
  for (const Point2d p : {Point2d(0, 0), {1, 0}, {1, 1}, {0, 1}}) curve.AddPoint(p);
  EXPECT_EQ(curve.Evaluate(0), Point2d(0.25, 0.25));

  constexpr double step = 1e-6;
  for (const double t : {-0.3, 0.0, 0.4, 2.0, 3.9}) {
    EXPECT_LT(Dist(curve.Evaluate(t), curve.Evaluate(t + 4)), 1e-14) << t;
    const Vec2d slope = (curve.Evaluate(t + step) - curve.Evaluate(t - step)) / (2 * step);
    EXPECT_LT((slope - curve.Tangent(t)).Length(), 1e-5) << t;
    const Vec2d bend = (curve.Tangent(t + step) - curve.Tangent(t)) / step;
    EXPECT_LT((bend - curve.SecondDerivative(t)).Length(), 1e-5) << t;
  }
}

TEST(BSplineCurve2d, ProjectsAndMeasuresLikeTheCircleItApproximates) {
  const BSplineCurve2d curve = Ring();
  for (const Vec2d direction : {Vec2d(1, 0), {0.6, 0.8}, {-0.28, -0.96}}) {
    for (const double distance : {1.0, 5.0}) {
      Point2d p = Point2d() + distance * direction;
      EXPECT_NEAR(curve.NormalAtPoint(p) * direction, 1, 1e-3);
      curve.Project(p);
      EXPECT_LT(Dist(p, Point2d() + 2 * direction), 0.04);
    }
  }
  EXPECT_NEAR(curve.MaxCurvature(), 0.5, 0.03);
  EXPECT_EQ(curve.MaxCurvatureNear({0, 0}, 1), 0);
  EXPECT_LT(Dist(curve.CurvatureCentre(3.3), Point2d()), 0.05);

  const CapturedOutput output;
  EXPECT_EQ(curve.NumericalProject(curve.Evaluate(1), 2, 3), 0);
  EXPECT_THAT(output.Text(), testing::HasSubstr("lb wrong"));
}

TEST(BSplineCurve2d, RestrictionsNest) {
  BSplineCurve2d curve = Ring();
  const double east = curve.ProjectParameter({3, 0});
  const double west = curve.ProjectParameter({-3, 0});
  curve.RestrictToSquare({2, 0}, 0.5);
  curve.RestrictToSquare({9, 9}, 0.5);
  EXPECT_FALSE(curve.SegmentInUse(east));
  EXPECT_NEAR(curve.ProjectParameter({-3, 0}), west, 1e-9) << "with nothing in use, all is";

  curve.UndoRestriction();
  EXPECT_TRUE(curve.SegmentInUse(east));
  EXPECT_FALSE(curve.SegmentInUse(west));
}

}  // namespace
}  // namespace kelmor
