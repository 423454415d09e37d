/*
 * Checks the geometric building blocks: vectors, lines, polygons, boxes, coordinate maps and small
 * linear solvers. Simple cases are compared with results worked by hand, often exactly because the
 * numbers have no rounding. Random cases construct the right side from a known solution and ask
 * for it back. Degenerate input must give a defined fallback or an empty result.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "foundation/geometry/box3d.h"
#include "foundation/geometry/line2d.h"
#include "foundation/geometry/polygon2d.h"
#include "foundation/geometry/quadratic_function3d.h"
#include "foundation/geometry/reference_transform3d.h"
#include "foundation/geometry/small_solvers.h"
#include "foundation/geometry/transformation3d.h"
#include "tests/support/captured_output.h"
#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

using std::numbers::pi;

TEST(Vectors, DivisionByZeroIsReportedAndChangesNothing) {
  const CapturedOutput output;
  // Normalising the zero vector is silent: the captured text holds messages from the two divisions
  // alone.
  EXPECT_EQ(Vec3d().Normalized(), Vec3d());
  EXPECT_EQ(Vec3d(1, 2, 3) / 0, Vec3d(1, 2, 3));
  EXPECT_EQ(Vec2d(1, 2) / 0, Vec2d(1, 2));
  EXPECT_EQ(output.Text(), "Vec div by 0, v = (1, 2, 3)\nVec2d::operator /=: Division by zero");
}

TEST(Vectors, NormalIsAnOrthogonalUnitVector) {
  EXPECT_EQ(Vec3d().GetNormal(), Vec3d(1, 0, 0));
  EXPECT_EQ(Vec3d(0, 0, 1).GetNormal(), Vec3d(0, 1, 0));
  EXPECT_EQ(Vec3d(1, 0, 0).GetNormal(), Vec3d(0, 1, 0));
  RandomGeometry random;
  for (int i = 0; i < 20; ++i) {
    const Vec3d v = random.Vec();
    EXPECT_NEAR(v.GetNormal() * v, 0, 1e-15);
    EXPECT_NEAR(v.GetNormal().Length(), 1, 1e-15);
    // Near -1 the arc cosine magnifies errors: a cosine off by 1e-16 shifts the angle by about
    // 1.4e-8, hence the wider tolerance.
    EXPECT_NEAR(Angle(v, -3 * v), pi, 1e-7) << "the cosine may round to below -1";
  }
}

TEST(Vectors, PlaneAnglesRunCounterClockwise) {
  // For a negative zero in x, atan2 alone would return pi, but the zero vector must give 0.
  EXPECT_EQ(Angle(Vec2d(-0.0, 0)), 0);
  EXPECT_DOUBLE_EQ(Angle(Vec2d(0, -1)), 1.5 * pi);
  EXPECT_DOUBLE_EQ(Angle(Vec2d(1, 0), Vec2d(0, -1)), 1.5 * pi);
  EXPECT_DOUBLE_EQ(Angle(Vec2d(0, -1), Vec2d(1, 0)), 0.5 * pi);
}

TEST(Lines, CrossUnlessParallel) {
  const Line2d line({1, 1}, {5, 1});
  const Line2d steep({2, -2}, {2, 0});
  const auto crossing = CrossPointBarycentric(line, steep);
  ASSERT_TRUE(crossing);
  EXPECT_EQ(crossing->lambda1, 0.25);
  EXPECT_EQ(crossing->lambda2, 1.5);
  EXPECT_EQ(CrossPoint(line, steep), Point2d(2, 1));
  EXPECT_EQ(CrossPoint(line, Line2d({0, 3}, {1, 3})), line.p1);
}

TEST(Polygon, TellsInsideOutsideAndBoundaryInEitherOrientation) {
  // An L with one corner given twice.
  Polygon2d polygon{{{0, 0}, {2, 0}, {2, 1}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}};
  // The second pass runs over the reversed corners. The point (1.5, 1.5) lies in the notch, and
  // (2.1, 0) is in line with the bottom side but beyond its end.
  for (int turn = 0; turn < 2; ++turn) {
    EXPECT_TRUE(polygon.IsIn({0.5, 1.5}));
    EXPECT_FALSE(polygon.IsIn({1.5, 1.5}));
    EXPECT_TRUE(polygon.IsOn({-1e-5, 1}));
    EXPECT_FALSE(polygon.IsOn({-3e-5, 1}));
    EXPECT_FALSE(polygon.IsOn({2.1, 0}));
    std::reverse(polygon.points.begin(), polygon.points.end());
  }
}

TEST(Boxes, EachOctantSpansTheCentreAndItsCorner) {
  const SubdivBox3d box(0, 2, 10, 14, -3, 3);
  // Corner numbers less one act as bits for x, y and z: 7 - 1 = 6 selects the upper y and z, and
  // the lower x.
  EXPECT_EQ(box.GetCorner(2), Point3d(2, 10, -3));
  EXPECT_EQ(box.GetCorner(7), Point3d(0, 14, 3));
  EXPECT_EQ(box.inner, 1);
  for (int nr = 1; nr <= 8; ++nr) {
    const SubdivBox3d octant = box.GetSubBox(nr);
    const SubdivBox3d expected(Box3d(Point3d(1, 12, 0), box.GetCorner(nr)));
    EXPECT_EQ(octant.PMin(), expected.PMin());
    EXPECT_EQ(octant.PMax(), expected.PMax());
    EXPECT_EQ(octant.c, expected.c);
    EXPECT_DOUBLE_EQ(octant.diam, expected.diam);
    EXPECT_EQ(octant.inner, expected.inner);
  }
}

TEST(Maps, TransformationMovesPointsButNotVectors) {
  Transformation3d map(Vec3d(10, 20, 30));
  // The first row now adds y to x: 1 + 2 = 3 for the vector, and 3 + 10 = 13 for the point, which
  // is also translated.
  map.matrix[0] = {1, 1, 0};
  EXPECT_EQ(map.Transform(Point3d(1, 2, 3)), Point3d(13, 22, 33));
  EXPECT_EQ(map.Transform(Vec3d(1, 2, 3)), Vec3d(3, 2, 3));
}

TEST(Maps, ReferenceFrameLaysTheTriangleFlat) {
  ReferenceTransform3d frame;
  // The first side gives the x axis, the triangle's plane the y axis, and lengths are divided by
  // 2. The third corner lies 2 along and 6 across, so it maps to (1, 3); a point 1 off the plane
  // gets height 0.5.
  frame.Set({1, 1, 1}, {1, 5, 1}, {1, 3, 7}, 2);
  const Array<Point3d> points{{1, 5, 1}, {1, 3, 7}, {2, 1, 1}};
  Array<Point3d> plain;
  frame.ToPlain(points, plain);
  EXPECT_EQ(plain, (Array<Point3d>{{2, 0, 0}, {1, 3, 0}, {0, 0, 0.5}}));
  for (const int i : points.Indices()) EXPECT_EQ(frame.FromPlain(plain[i]), points[i]);
}

TEST(Maps, QuadraticFunctionIsTheSquaredDistanceFromItsLine) {
  RandomGeometry random;
  for (int i = 0; i < 20; ++i) {
    const Point3d base = random.Point();
    const Vec3d direction = random.Vec();
    const Point3d p = random.Point();
    EXPECT_NEAR(QuadraticFunction3d(base, direction).Value(p),
                Cross(p - base, direction.Normalized()).Length2(), 1e-10);
  }
}

TEST(SmallSolvers, SatisfyTheirEquations) {
  RandomGeometry random;
  for (int i = 0; i < 50; ++i) {
    const Vec3d a = random.Vec();
    const Vec3d b = random.Vec();
    const Vec3d c = random.Vec();
    const Vec3d x = random.Vec();
    const Vec3d inPlane = x.x * a + x.y * b;
    EXPECT_LT((SolveLinearSystem(a, b, c, inPlane + x.z * c).value() - x).Length(), 1e-11);
    // Of all vectors with these two products, the shortest lies in the span of a and b, so it must
    // be inPlane itself.
    EXPECT_LT((SolveMinNormSystem2x3(a, b, inPlane * a, inPlane * b).value() - inPlane).Length(),
              1e-11);

    // The added part is orthogonal to both vectors, so the dual basis and the local coordinates
    // must ignore it.
    const Vec3d offPlane = inPlane + Cross(a, b);
    const DualBasis dual = PseudoInverse(a, b).value();
    EXPECT_NEAR(dual.wa * offPlane, x.x, 1e-11);
    EXPECT_NEAR(dual.wb * offPlane, x.y, 1e-11);
    EXPECT_NEAR(LocalCoordinates(a, b, offPlane).s, x.x, 1e-11);
    EXPECT_NEAR(LocalCoordinates(a, b, offPlane).t, x.y, 1e-11);
  }
}

TEST(SmallSolvers, AMinorThatIsRoundingNoiseDoesNoHarm) {
  // 300.3 * 300.3 and 100.1 * 900.9 are equal in exact arithmetic, so this minor is zero up to
  // rounding. Dividing by it would ruin the result, although the system as a whole is well
  // solvable.
  const Vec3d a(300.3, 100.1, 0);
  const Vec3d b(900.9, 300.3, 500);
  const Vec3d c(0, 700, 0);
  const Vec3d x = SolveLinearSystem(a, b, c, 0.25 * (a + b + c)).value();
  EXPECT_LT((x - Vec3d(0.25, 0.25, 0.25)).Length(), 1e-14);
}

TEST(SmallSolvers, RefuseDependentVectors) {
  const Vec3d a(1, 2, 3);
  // Refusal depends on the vectors and not on the right side: the first system has solutions,
  // since its right side is a itself, but no unique one.
  for (const Vec3d& b : {a, -2 * a, Vec3d()}) {
    EXPECT_FALSE(SolveLinearSystem(a, b, {0, 0, 1}, a));
    EXPECT_FALSE(SolveMinNormSystem2x3(a, b, 1, 1));
    EXPECT_FALSE(PseudoInverse(a, b));
  }
}

}  // namespace
}  // namespace kelmor
