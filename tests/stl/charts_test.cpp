#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "stl/charts/mesh_size.h"
#include "stl/charts/point_cloud.h"
#include "stl/charts/rectangle_tree.h"
#include "tests/stl/stl_test.h"
#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

using Charts = STLTest;

/// A strip that winds one and a half times round the z axis and rises so slowly that all of its
/// top is within the chart angle: only the outline can keep a chart from lying over itself.
Facets SpiralRamp() {
  constexpr int steps = 36;
  const auto corner = [](int step, int k) {
    const double angle = Radians(15 * step + 0.07 * step);
    const double radius = (k % 4 == 1 || k % 4 == 2 ? 2 : 1) + 0.01 * step;
    return Point3d(radius * std::cos(angle), radius * std::sin(angle),
                   0.01 * step + (k % 4 >= 2 ? 0.1 : 0));
  };
  Facets facets;
  const auto addQuad = [&](const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& d) {
    facets.Append(Facet(a, b, c));
    facets.Append(Facet(a, c, d));
  };
  for (int i = 0; i < steps; ++i) {
    for (int k = 0; k < 4; ++k) {
      addQuad(corner(i, k), corner(i + 1, k), corner(i + 1, k + 1), corner(i, k + 1));
    }
  }
  addQuad(corner(0, 0), corner(0, 1), corner(0, 2), corner(0, 3));
  addQuad(corner(steps, 3), corner(steps, 2), corner(steps, 1), corner(steps, 0));
  return facets;
}

TEST_F(Charts, EveryChartProjectsOneToOneAndEveryTriangleHasOne) {
  for (const Facets& facets : {FacetsOf(TorusSurface(14)), ConeFacets(30, 2), SpiralRamp(),
                               ObliqueConeFacets(200, {2, 1, 3})}) {
    const STLGeometry& stl = Analyse(facets);
    int innerCount = 0;
    for (int number = 1; number <= stl.atlas.GetChartCount(); ++number) {
      const STLChart& chart = stl.atlas.GetChart(number);
      innerCount += chart.InnerTriangles().Size();
      for (int position = 1; position <= chart.TriangleCount(); ++position) {
        const int trig = chart.Triangle(position);
        const STLTriangle& triangle = stl.triangles[trig];
        const bool isInner = position <= chart.InnerTriangles().Size();
        EXPECT_EQ(stl.atlas.GetChartNr(trig) == number, isInner);
        EXPECT_TRUE(stl.atlas.TrigIsInOC(trig, number));
        EXPECT_GE(triangle.normal * chart.Normal(), CosDegrees(isInner ? 15 : 70) - 1e-12);

        const auto foot = chart.Project(triangle.centroid + 3 * chart.Normal(), chart.Normal());
        ASSERT_TRUE(foot);
        EXPECT_EQ(foot->trig, trig);
        EXPECT_LT(Dist(foot->point, triangle.centroid), 1e-12);
      }
    }
    EXPECT_EQ(innerCount, stl.triangles.Size());
  }
}

TEST_F(Charts, AFineFanAroundATipGetsAsFewChartsAsACoarseOne) {
  // The side turns by 127 degrees around the tip, and a chart takes some 34 degrees of the turn.
  const auto chartCount = [&](int sectors) {
    const STLGeometry& stl = Analyse(ConeFacets(sectors, 2));
    EXPECT_EQ(stl.edges.AtPoint(stl.GetPointNum({0, 0, 2})).size(), 1);
    return stl.atlas.GetChartCount();
  };
  const int coarse = chartCount(60);
  EXPECT_LT(coarse, 30);
  EXPECT_LE(chartCount(6000), coarse + 2);
}

// The triangles of a cylinder of 24 sectors turn by 15 degrees, just the chart angle, from one to
// the next. Rounding alone must not decide which of them a chart takes.
TEST_F(Charts, ATurnOfJustTheChartAngleIsTakenAlikeInCopiesScaledByALittle) {
  constexpr int sectors = 24;
  const auto chartsOf = [&](double scale) {
    // Sector by sector, as a program that writes each sector's faces in turn gives them.
    const auto rim = [&](int k, double z) {
      const double angle = 2 * std::numbers::pi * k / sectors;
      return Point3d(scale * std::cos(angle), scale * std::sin(angle), scale * z);
    };
    Facets facets;
    for (int k = 0; k < sectors; ++k) {
      facets.Append(Facet(rim(k, 0), rim(k + 1, 0), rim(k + 1, 3)));
      facets.Append(Facet(rim(k, 0), rim(k + 1, 3), rim(k, 3)));
      facets.Append(Facet(rim(k + 1, 0), rim(k, 0), {0, 0, 0}));
      facets.Append(Facet(rim(k, 3), rim(k + 1, 3), Point3d(0, 0, scale * 3)));
    }
    const STLGeometry& stl = Analyse(facets);
    std::vector<int> charts;
    for (const int trig : stl.triangles.Indices()) charts.push_back(stl.atlas.GetChartNr(trig));
    return charts;
  };
  const std::vector<int> charts = chartsOf(1);
  EXPECT_EQ(chartsOf(1 - 1e-9), charts);
  EXPECT_EQ(chartsOf(1 + 1e-9), charts);
}

TEST_F(Charts, ASlantedProjectionStaysOnTheNearestSheet) {
  const STLFacet facet = Facet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  STLChart chart(Load(Joined({facet}, Moved({facet}, 1, {1, 0, 5}))));
  chart.AddInnerTriangle(1);
  chart.AddOuterTriangle(2);
  const Vec3d slanted = Vec3d(1, 0, 5).Normalized();
  EXPECT_EQ(chart.Project({0.2, 0.2, 0.1}, slanted).value().trig, 1);
  EXPECT_EQ(chart.Project({1.2, 0.2, 4.9}, slanted).value().trig, 2);
}

TEST_F(Charts, OnlyTheSearchTreeSwitchOneDropsTheMarginOfABoxSearch) {
  // The triangle's box ends 0.00005 short of the one searched: only the margin reaches it.
  STLChart chart(Load({Facet({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}));
  chart.AddInnerTriangle(1);
  const Box3d box({1.00005, 0, 0}, {2, 1, 1});
  const int level = messageLevel.exchange(7);
  for (const int setting : {0, 2, -1, 1}) {
    stlOptions.usesearchtree = setting;
    EXPECT_EQ(chart.CollectTrianglesInBox(box).Size(), setting == 1 ? 0 : 1) << setting;
    chart.RemoveInnerTriangles({});
    EXPECT_EQ(Printed("unsecure routine"), setting == 1) << setting;
  }
  messageLevel = level;
}

TEST_F(Charts, ATipAndASmoothBodyGetEdgesToStartFrom) {
  Analyse(ConeFacets(30, 2));
  const int tip = geometry->GetPointNum({0, 0, 2});
  EXPECT_TRUE(geometry->edges.IsSpiralPoint(tip));
  EXPECT_EQ(geometry->edges.AtPoint(tip).size(), 1);

  stlDoctorSettings.conecheck = false;
  EXPECT_TRUE(Analyse(ConeFacets(30, 2)).edges.AtPoint(tip).empty());

  EXPECT_EQ(Analyse(FacetsOf(BallSurface(10))).nofaces, 1);
  EXPECT_TRUE(Printed("Face1 has no edge!"));
  EXPECT_FALSE(geometry->lines.Empty());
}

TEST_F(Charts, TheActiveChartMapsToItsPlaneAndBack) {
  const STLGeometry& ball = Analyse(FacetsOf(BallSurface(10)));
  STLActiveChart chart(ball, ball.atlas);
  const STLTriangle& triangle = ball.triangles[50];
  const Point3d other = ball.triangles[triangle.neighbours[0]].centroid;
  chart.SetupPlane(triangle.centroid, other, 50);

  const Point2d q = chart.PointToPlane(other, 0.5);
  EXPECT_GT(q.x, 0);
  EXPECT_NEAR(q.y, 0, 1e-12);
  EXPECT_LT(Dist(chart.PlaneToPoint(q, 0.5).value().point, other), 1e-12);
  EXPECT_FALSE(chart.PlaneToPoint({10, 0}, 0.5));
  EXPECT_TRUE(chart.Touches(other));
  EXPECT_FALSE(chart.Touches(other + 1e-7 * triangle.normal));
  EXPECT_FALSE(chart.ProjectToSurface(other)) << "the line also meets the far side";

  Array<Point2d> plane;
  Array<Point3d> space;
  Array<IndexPair> lines;
  chart.GetPlaneChartBoundary(plane, space, lines, 0.5);
  EXPECT_GT(lines.Size(), 3);
  EXPECT_EQ(plane.Size(), lines.Size()) << "the limit is a closed polygon";

  chart.ActivateChartOfTriangle(ball.triangles.Size() + 1);
  EXPECT_FALSE(chart.ProjectToActiveChart(other));
}

TEST_F(Charts, EachRestrictionGivesItsSize) {
  const auto sizeAt = [&](const Facets& facets, const Point3d& p,
                          std::initializer_list<bool STLOptions::*> switches) {
    stlOptions.resthchartdistenable = stlOptions.resthcloseedgeenable = false;
    stlOptions.resthlinelengthenable = stlOptions.resthsurfcurvenable = false;
    stlOptions.resthedgeangleenable = false;
    for (const auto enable : switches) stlOptions.*enable = true;
    Analyse(facets);
    ResetMeshSizeTree(*geometry, *slot.Get());
    RestrictMeshSize(*geometry, *slot.Get(), 1000);
    return slot.Get()->GetH(p);
  };
  // The size tree leaves a size alone that is little above the one asked for.
  const auto about = [](double h) { return testing::DoubleNear(1.1 * h, 0.2 * h); };
  const Facets disc = CylinderFacets(40, 0.01);
  const Facets rod = CylinderFacets(40, 5);

  EXPECT_THAT(sizeAt(rod, {1, 0, 2.5}, {&STLOptions::resthsurfcurvenable}), about(0.5));
  EXPECT_THAT(sizeAt(disc, {1, 0, 0}, {&STLOptions::resthcloseedgeenable}), about(0.1));
  EXPECT_THAT(sizeAt(Cube(), {0, 0, 0}, {&STLOptions::resthlinelengthenable}), about(2));
  EXPECT_LT(sizeAt(rod, {0, 1, 0}, {&STLOptions::resthedgeangleenable}), 1.3);
  EXPECT_LT(sizeAt(rod, {1, 0, 2.5}, {&STLOptions::resthchartdistenable}), 1.3);
  EXPECT_EQ(sizeAt(disc, {1, 0, 0}, {&STLOptions::resthchartdistenable}),
            sizeAt(disc, {1, 0, 0},
                   {&STLOptions::resthchartdistenable, &STLOptions::resthcloseedgeenable}));
}

// On a smooth body the margins alone size the mesh. A chart's margin turns from the chart angle to
// the outer chart angle, so the least size is the chord of that turn on the body's radius, divided
// by the factor: under a factor near 1 the elements are about as large as the radius.
TEST_F(Charts, TheMarginsSizeABallByItsRadiusAndTheFactor) {
  const double turn = Radians(stlOptions.outerchartangle - stlOptions.chartangle);
  for (const double radius : {1.0, 3.0}) {
    for (const double factor : {0.8, 2.0}) {
      stlOptions.resthchartdistfac = factor;
      stlOptions.resthlinelengthenable = stlOptions.resthcloseedgeenable = false;
      Analyse(FacetsOf(BallSurface(24, radius)));
      ResetMeshSizeTree(*geometry, *slot.Get());
      RestrictMeshSize(*geometry, *slot.Get(), 1000);

      double least = std::numeric_limits<double>::max();
      for (const Point3d& p : geometry->points) least = std::min(least, slot.Get()->GetH(p));
      EXPECT_NEAR(least * factor / radius, 2 * std::sin(turn / 2), 0.1)
          << "radius " << radius << ", factor " << factor;
    }
  }
}

// Every side of a cone's mantle runs from its tip, where the margins of the charts meet. Only the
// tip itself is left out: along the mantle the margins size the elements by the radius there.
TEST_F(Charts, TheMarginsSizeTheMantleOfAConeUpToItsTip) {
  const double turn = Radians(stlOptions.outerchartangle - stlOptions.chartangle);
  stlOptions.resthchartdistfac = 1;
  stlOptions.resthlinelengthenable = stlOptions.resthcloseedgeenable = false;
  constexpr double height = 10;
  Analyse(ConeFacets(48, height));
  ResetMeshSizeTree(*geometry, *slot.Get());
  RestrictMeshSize(*geometry, *slot.Get(), 1000);

  // The size tree keeps a size per cell, so a point between the sampled sides gets up to about
  // twice its chord.
  const double chord = 2 * std::sin(turn / 2);
  for (const double z : {1.0, 5.0, 8.0}) {
    const double radius = 1 - z / height;
    for (const double angle : {0.0, 1.0, 2.0, 3.0}) {
      const Point3d p(radius * std::cos(angle), radius * std::sin(angle), z);
      const double h = slot.Get()->GetH(p);
      EXPECT_GT(h, 0.5 * chord * radius) << "at height " << z << ", angle " << angle;
      EXPECT_LT(h, 2 * chord * radius) << "at height " << z << ", angle " << angle;
    }
  }
}

TEST(PointCloud, AgreesWithASweepOfAllPoints) {
  RandomGeometry random;
  std::vector<Point3d> points(300);
  for (Point3d& p : points) p = random.Point(0, 1);
  const PointCloud cloud(points);

  constexpr double reach = 0.08;
  for (int i = 0; i < 300; ++i) {
    const Point3d p = random.Point(0, 1);
    Box3d box(p);
    box.Increase(reach);
    double nearest = 9;
    for (const Point3d& q : points) {
      if (box.Contains(q)) nearest = std::min(nearest, Dist(p, q));
    }
    EXPECT_EQ(cloud.DistanceInBox(p, reach, 1).value_or(9), nearest);
    EXPECT_EQ(cloud.DistanceInBox(p, reach, 0.05).value_or(9), nearest < 0.05 ? nearest : 9);
    EXPECT_EQ(cloud.ComesWithin(p, reach), nearest < reach);
  }
}

/// How far the box lies from the line through `p` and `q`, on one side; 0 when the line meets it.
double ClearanceFromLine(const Box3d& box, const Point3d& p, const Point3d& q) {
  const Vec2d across = Vec2d(p.y - q.y, q.x - p.x) / Dist(p, q);
  double least = std::numeric_limits<double>::infinity();
  double most = -least;
  for (const double x : {box.PMin().x, box.PMax().x}) {
    for (const double y : {box.PMin().y, box.PMax().y}) {
      const double offset = across * Vec2d(x - p.x, y - p.y);
      least = std::min(least, offset);
      most = std::max(most, offset);
    }
  }
  return std::max({least, -most, 0.0});
}

TEST(RectangleTree, FindsAlongASegmentAllThatItPassesWhileRectanglesComeAndGo) {
  RandomGeometry random;
  RectangleTree tree;
  for (const int count : {600, 70}) {
    tree.Clear();
    Array<Box3d> boxes;
    for (int number = 1; number <= count; ++number) {
      const Point3d p = random.Point(0, 1);
      Point3d q = p + random.Vec(-0.2, 0.2);
      if (number % 5 == 0) q.y = p.y;  // segments along the axes have flat boxes
      if (number % 7 == 0) q.x = p.x;
      const Box3d box(Point3d(p.x, p.y, 0), Point3d(q.x, q.y, 0));
      std::vector<int> passed;
      std::vector<int> inBox;
      for (const int i : boxes.Indices()) {
        if (boxes[i].IsEmpty() || !boxes[i].Intersects(box)) continue;
        inBox.push_back(i);
        if (ClearanceFromLine(boxes[i], p, q) == 0) passed.push_back(i);
      }
      std::vector<int> found;
      EXPECT_FALSE(tree.AnyAlong({p.x, p.y}, {q.x, q.y}, [&](int i) {
        found.push_back(i);
        return false;
      }));
      std::ranges::sort(found);
      ASSERT_TRUE(std::ranges::includes(found, passed));
      ASSERT_TRUE(std::ranges::includes(inBox, found));

      ASSERT_EQ(tree.Add({p.x, p.y}, {q.x, q.y}), boxes.Append(box));
      if (number == count / 2) {
        for (const int i : boxes.Indices()) tree.Remove(i);
        boxes.Fill(Box3d::Empty());
      }
      tree.Remove(number / 2 + 1);
      boxes[number / 2 + 1] = Box3d::Empty();
    }
  }
}

TEST(RectangleTree, LooksAtFewOfTheSmallRectanglesInTheBoxOfALongSegment) {
  // As the rim of an overhanging fan lies in the box of each spoke.
  constexpr int side = 100;
  RectangleTree tree;
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      const Point2d corner(1.0 * i / side, 1.0 * j / side);
      tree.Add(corner, corner + Vec2d(0.5 / side, 0.5 / side));
    }
  }
  int asked = 0;
  EXPECT_FALSE(tree.AnyAlong({0, 0.002}, {1, 0.998}, [&](int) { return ++asked < 0; }));
  EXPECT_GE(asked, side);
  EXPECT_LT(asked, side * side / 10);
}

/// A pyramid on its tip. From its flat top rises a low ramp, whose crest overhangs the top.
Facets WithOverhang() {
  const Point3d west(-2, 0, 0), south(0, -2, 0), east(2, 0, 0), north(0, 2, 0), tip(0, 0, -2);
  const Point3d left(0, -0.3, 0), right(0, 0.3, 0), foot(1, 0, 0), crest(-0.1, 0, 0.03);
  return {Facet(west, tip, south),   Facet(south, tip, east),   Facet(east, tip, north),
          Facet(north, tip, west),   Facet(west, south, left),  Facet(west, left, right),
          Facet(west, right, north), Facet(south, foot, left),  Facet(south, east, foot),
          Facet(east, north, foot),  Facet(north, right, foot), Facet(left, foot, crest),
          Facet(foot, right, crest), Facet(left, crest, right)};
}

TEST_F(Charts, NoChartHoldsBothSidesOfAnOverhang) {
  const STLAtlas& atlas = Analyse(WithOverhang()).atlas;
  constexpr int underCrest = 6;
  for (int chart = 1; chart <= atlas.GetChartCount(); ++chart) {
    if (!atlas.TrigIsInOC(underCrest, chart)) continue;
    for (const int ramp : {12, 13}) EXPECT_FALSE(atlas.TrigIsInOC(ramp, chart)) << chart;
  }
}

}  // namespace
}  // namespace kelmor
