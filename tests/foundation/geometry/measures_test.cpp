/*
 * Checks the squared distances from a point to segments and triangles, the sphere through four
 * points, and the radius of curvature across an edge. Fixed cases have answers that can be worked
 * out by hand, while random cases are compared with a slower or inverse construction. The distance
 * functions return squares, so the tests take a root before comparing lengths.
 */
#include <gtest/gtest.h>

#include <array>

#include "foundation/geometry/curvature.h"
#include "foundation/geometry/distance.h"
#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

TEST(Distance, ToASegmentIsMeasuredToItsNearestPoint) {
  EXPECT_EQ(SqrDistPointSegment2d({0, 0}, {4, 0}, {-3, 4}), 25);
  EXPECT_EQ(SqrDistPointSegment2d({0, 0}, {4, 0}, {1, 2}), 4);
  // The foot of the perpendicular, x = 5, lies past the end, so the end (4, 0) is nearest: 1 + 1 =
  // 2.
  EXPECT_EQ(SqrDistPointSegment2d({0, 0}, {4, 0}, {5, 1}), 2);
  // A segment of no length must act as its one point, without a division by zero.
  EXPECT_EQ(SqrDistPointSegment2d({1, 1}, {1, 1}, {1, 3}), 4);

  RandomGeometry random;
  for (int i = 0; i < 100; ++i) {
    const Point3d a = random.Point();
    const Point3d b = random.Point();
    EXPECT_LT(std::sqrt(SqrDistPointSegment3d(a, b, a + 0.3 * (b - a))), 1e-14);
  }
}

TEST(Distance, ToATriangleAgreesWithSamplingIt) {
  constexpr int steps = 60;
  RandomGeometry random;
  for (int trial = 0; trial < 200; ++trial) {
    const Point3d a = random.Point();
    // Every tenth triangle collapses to a segment and another tenth has its corners in line, so
    // that degenerate input is compared too.
    const Point3d b = trial % 10 == 0 ? a : random.Point();
    const Point3d c = trial % 10 == 1 ? a + 1.7 * (b - a) : random.Point();
    const Point3d p = random.Point();
    double sampled = Dist(a, p);
    for (int i = 0; i <= steps; ++i) {
      for (int j = 0; i + j <= steps; ++j) {
        sampled = std::min(sampled, Dist(a + (i * (b - a) + j * (c - a)) / steps, p));
      }
    }
    const double distance = std::sqrt(SqrDistPointTriangle(a, b, c, p));
    EXPECT_LE(distance, sampled + 1e-12);
    // Sampling can only overestimate, by about the spacing of the samples; 2 / 60 allows for that.
    EXPECT_GE(distance, sampled - 2.0 / steps);
  }
}

TEST(Curvature, SphereCentreIsFoundUnlessThePointsAreCoplanar) {
  RandomGeometry random;
  for (int i = 0; i < 20; ++i) {
    const Point3d centre = random.Point();
    const auto onSphere = [&] { return centre + 2 * random.Vec().Normalized(); };
    const std::array corners{onSphere(), onSphere(), onSphere(), onSphere()};
    EXPECT_LT(
        Dist(CalcSphereCenter(corners[0], corners[1], corners[2], corners[3]).value(), centre),
        1e-10);
  }
  // All four points have z = 1, so no single sphere is determined.
  EXPECT_FALSE(CalcSphereCenter({0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {3, 2, 1}));
}

TEST(Curvature, RadiusAcrossAnEdgeOfACylinderIsThatOfTheCylinder) {
  const auto onCylinder = [](double angle, double z) {
    return Point3d(3 * std::cos(angle), 3 * std::sin(angle), z);
  };
  // The shared edge runs along the axis; the other two points differ in angle and height, which
  // must not affect the radius.
  EXPECT_NEAR(EdgeCurvatureRadius(onCylinder(0, 0), onCylinder(0, 2), onCylinder(0.2, 0.5),
                                  onCylinder(-0.7, 4)),
              3, 1e-12);
  EXPECT_EQ(EdgeCurvatureRadius({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}), flatRadius);
  EXPECT_EQ(CircleRadiusFromChords({}, {1, 0, 0}, 1, 1), flatRadius);
}

}  // namespace
}  // namespace kelmor
