#include "geometry/planar/spline_geometry_2d.h"

#include <gmock/gmock.h>

#include <sstream>

#include "mesh/mesh.h"
#include "tests/support/captured_output.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

TEST(SplineSegments, SplineAndArcDrawTheSameQuarterCircleInEveryQuadrant) {
  Vec2d u(1, 0);
  for (int quadrant = 0; quadrant < 4; ++quadrant, u = {-u.y, u.x}) {
    for (const Vec2d v : {Vec2d(-u.y, u.x), Vec2d(u.y, -u.x)}) {
      const SplinePoint2d start{u.x, u.y}, control{u.x + v.x, u.y + v.y}, end{v.x, v.y};
      const splinesegment3 spline(start, control, end);
      const circlesegment arc(start, control, end);
      for (const splinesegment* curve : std::array<const splinesegment*, 2>{&spline, &arc}) {
        EXPECT_LT(Dist(curve->GetPoint(0.5), Point2d() + std::sqrt(0.5) * (u + v)), 1e-14);
        EXPECT_NEAR(curve->Length(), std::acos(0), 1e-4);
      }
    }
  }
}

TEST(SplineSegments, LieOnTheConicsTheyPrint) {
  const SplinePoint2d start{3, 1}, control{4, 3}, end{2, 4};
  const linesegment line(start, end);
  const splinesegment3 spline(start, control, end);
  const circlesegment arc(start, control, end);
  for (const splinesegment* curve : std::array<const splinesegment*, 3>{&line, &spline, &arc}) {
    std::stringstream text;
    text.precision(17);
    curve->PrintCoefficients(text);
    double xx = 0, yy = 0, xy = 0, x = 0, y = 0, one = 0;
    ASSERT_TRUE(text >> xx >> yy >> xy >> x >> y >> one);
    for (const Point2d& p : curve->GetPoints(7)) {
      EXPECT_NEAR((xx * p.x + xy * p.y + x) * p.x + (yy * p.y + y) * p.y + one, 0, 1e-12);
    }
  }
}

TEST(SplineSegments, PartitionGrowsFromARefinedEndByDistanceOverGrading) {
  const auto even = linesegment({0, 0}, {1, 0}).Partition(0.3, 1e9, 100).value();
  ASSERT_EQ(even.size(), 5U);
  for (int i = 0; i <= 4; ++i) {
    EXPECT_NEAR(even[i].position.x, 0.25 * i, 1e-9);
    EXPECT_NEAR(even[i].parameter, 0.25 * i, 1e-9);
  }

  const auto graded = linesegment({0, 0}, {10, 0, 20}).Partition(1, 4, 100).value();
  for (std::size_t i = 1; i < graded.size(); ++i) {
    const double middle = Center(graded[i - 1].position, graded[i].position).x;
    const double wanted = std::min(1.0, 0.05 + (10 - middle) / 4);
    EXPECT_NEAR(Dist(graded[i - 1].position, graded[i].position) / wanted, 0.95, 0.06);
  }
}

TEST(SplineGeometry2d, JoinsTheEndsOfCurvesButNeverThoseOfOneSegment) {
  for (const double size : {1.0, 1e-5}) {
    std::ostringstream text;
    text << "x 1 4  0 0 1  " << size << " 0 1  0 " << size << " 1  " << 1e-5 * size << " 0 1 "
         << "3  1 0 2 1 2 1  1 0 2 2 3 1  1 2 2 3 4 1";
    SplineGeometry2d geometry;
    ASSERT_TRUE(geometry.Parse(text.str(), "triangle"));
    Mesh mesh;
    ASSERT_TRUE(geometry.PartitionBoundary(0.3 * size, mesh));
    ASSERT_EQ(mesh.points.Size(), 13);
    ASSERT_EQ(mesh.segments.Size(), 13);
    const Segment& last = mesh.segments.Last();
    EXPECT_EQ(IndexPair(last.p1, last.p2), IndexPair(13, 1));
    EXPECT_EQ(IndexPair(last.domin, last.domout), IndexPair(1, 2));
    EXPECT_EQ(last.egi1.edgenr, 3);
    EXPECT_NEAR(last.egi1.dist, 0.75, 1e-9);
  }
}

TEST(SplineGeometry2d, RefusesABadFileAndKeepsWhatItHad) {
  const std::string head = "x 1\n3  0 0 1  1 0 1  2 0 1\n";
  const std::pair<std::string, std::string> cases[] = {
      {"", "bad.in2d"},
      {"x -1 0 0", "grading"},
      {"x 1 2000000000 0 0 1", "bad.in2d"},
      {"x 1 1 nan 0 1 0", "nan"},
      {"x 1 1 1e300 0 1 0", "coordinate"},
      {head + "-1", "line 3"},
      {head + "1 1 0 5 1 2 1", "segment kind"},
      {head + "1 1 0 2 1 4 1", "point number"},
      {head + "1 -1 0 2 1 2 1", "domain number"},
      {head + "1 1 0 2 1 2 -1", "refinement"},
      {head + "1 1 0 2 2 2 1", "ends where it starts"},
      {head + "1 1 0 4 1 2 3 1", "one line"},
      {head + "2 1 0 2 1 2 1", "bad.in2d"},
  };
  SplineGeometry2d geometry;
  ASSERT_TRUE(geometry.Parse(head + "1 1 0 2 1 3 1", "good.in2d"));
  for (const auto& [text, complaint] : cases) {
    const CapturedOutput output;
    EXPECT_FALSE(geometry.Parse(text, "bad.in2d")) << text;
    EXPECT_THAT(output.Text(), testing::AllOf(HasSubstr("FILE ERROR"), HasSubstr(complaint)));
    EXPECT_EQ(geometry.GetBoundingBox().pmax, Point2d(2, 0));
  }
}

}  // namespace
}  // namespace kelmor
