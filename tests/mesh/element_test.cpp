/*
 * Checks elements and their quality measures against values worked out independently. Volumes are
 * compared with known fractions of the unit cube, and analytic derivatives with central
 * differences from `Slope`. `Numbered` gives node i the point number i, so the array from
 * `NodesOf` can serve directly as the points of that element. Arrays, nodes and axes count from 1
 * here.
 */
#include "mesh/element.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numeric>
#include <sstream>

#include "foundation/algebra/dense_matrix.h"
#include "mesh/face_descriptor.h"
#include "mesh/geom_info_list.h"
#include "mesh/quality.h"
#include "mesh/tet_badness.h"
#include "tests/support/captured_output.h"
#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

using testing::ElementsAre;

// With values near 1, rounding costs a central difference about 1e-16 / 1e-6 = 1e-10. That stays
// below the tolerances of 1e-8 to 1e-6 used here; a much smaller step would not.
constexpr double step = 1e-6;

/// The slope of `value()` in the coordinate `x`.
template <typename Value>
double Slope(double& x, Value value) {
  // `x` must be the very object that `value()` reads, since the change reaches it only through the
  // reference. The saved copy is put back instead of adding the step again, so no rounding drift
  // builds up over nodes and axes.
  const double centre = x;
  x = centre + step;
  const double above = value();
  x = centre - step;
  const double below = value();
  x = centre;
  return (above - below) / (2 * step);
}

Element Numbered(int np) {
  Element element(np);
  std::iota(element.pnum.begin(), element.pnum.begin() + np, 1);
  return element;
}

/// The reference element, mirrored into the correct orientation.
Array<Point3d> NodesOf(const Element& element) {
  Array<Point3d> nodes;
  element.GetNodesLocal(nodes);
  // Swapping two coordinates is a reflection: it negates signed volumes but keeps their size.
  for (Point3d& node : nodes) std::swap(node.x, node.y);
  return nodes;
}

TEST(Element, FacesPointInwardsAndTetsFillIt) {
  for (const auto& [np, volume] : {std::pair(4, 1.0 / 6), {5, 1.0 / 3}, {6, 0.5}, {10, 1.0 / 6}}) {
    SCOPED_TRACE(np);
    const Element element = Numbered(np);
    const Array<Point3d> points = NodesOf(element);
    for (int i = 1; i <= element.NumFaces(); ++i) {
      const SurfaceElement face = element.GetFace(i);
      const Point3d& a = points[face.PNum(1)];
      const Vec3d normal = Cross(points[face.PNum(2)] - a, points[face.PNum(3)] - a);
      // The probe point has equal x and y, so the mirroring in `NodesOf` leaves it in place. In
      // the tetrahedron its coordinates sum to 0.6, less than 1, so it lies inside. The normal
      // uses three nodes, which is enough for four-sided faces too.
      EXPECT_GT(normal * (Point3d(0.2, 0.2, 0.2) - a), 0) << "face " << i;
    }
    Array<Element> tets;
    element.GetTets(tets);
    double sum = 0;
    // Absolute values show only that the sizes add up; the sign is checked once, for the plain
    // tetrahedron after the loop.
    for (const Element& tet : tets) sum += std::abs(tet.CalcVolume(points));
    EXPECT_NEAR(sum, volume, 1e-14);
  }
  EXPECT_DOUBLE_EQ(Numbered(4).CalcVolume(NodesOf(Numbered(4))), 1.0 / 6);
}

TEST(Element, UnknownKindsAreReportedAndGiveNothing) {
  const CapturedOutput output;
  EXPECT_EQ(Element(7).np, 7);
  // Starting with one entry shows that `GetTets` empties the array instead of leaving it as it
  // was.
  Array<Element> tets(1);
  Numbered(8).GetTets(tets);
  EXPECT_TRUE(tets.Empty());
  Vector shape(3);
  Numbered(4).GetShape({}, shape);
  EXPECT_EQ(Numbered(5).CalcJacobianBadness(NodesOf(Numbered(5))), 0);
  // The messages stand in the order of the calls. The badness of a five-node element gives 0
  // without adding a line.
  EXPECT_EQ(output.Text(),
            "Element::Element: unknown element with 7 points\n"
            "GetTetsLocal not implemented for el with 8 nodes\n"
            "Element::GetShape: Length not fitting\n");
}

TEST(SurfaceElement, Reorderings) {
  SurfaceElement quad(7, 3, 9, 3);
  // The smallest number, 3, occurs twice. The rotation starts at its first occurrence, giving 3 9
  // 3 7; the second would give 3 7 3 9.
  quad.NormalizeNumbering();
  EXPECT_THAT(quad.Points(), ElementsAre(3, 9, 3, 7));
  quad.Invert();
  EXPECT_THAT(quad.Points(), ElementsAre(7, 3, 9, 3));

  // A middle node is named after the ends of its edge.
  SurfaceElement curved(6);
  // Middle node i + 3 lies opposite corner i: 12 opposite corner 3, 23 opposite 1, 13 opposite 2.
  // The pairing must survive both reorderings. Equal `geominfo` and `pnum` show that the two
  // arrays move together.
  curved.pnum = curved.geominfo = {3, 1, 2, 12, 23, 13};
  curved.Reverse();
  EXPECT_THAT(curved.Points(), ElementsAre(3, 2, 1, 12, 13, 23));
  EXPECT_EQ(curved.geominfo, curved.pnum);
  curved.NormalizeNumbering();
  EXPECT_THAT(curved.Points(), ElementsAre(1, 3, 2, 23, 12, 13));
}

TEST(Records, PrintThemselves) {
  std::ostringstream out;
  out << Segment{.p1 = 4, .p2 = 5, .flags = {}, .geominfo1 = 6, .egi1 = {}, .egi2 = {}} << '|'
      << SurfaceElement(1, 2, 3) << '|' << Numbered(4) << '|';
  PrintFaceDescriptor(out, {2, 1, 0, 3});
  EXPECT_EQ(out.str(),
            "4(gi=6) - 5(gi=0)|np = 3 1 2 3|np = 4 1 2 3 4|"
            "surfnr = 2, domin = 1, domout = 0, tlosurf = 3, pcprop = 2\n");
}

TEST(GeomInfoList, RefusesOnlyANewInfoWhenFull) {
  GeomInfoList list;
  for (int info = 1; info <= 100; ++info) ASSERT_TRUE(list.AddGeomInfo(info));
  // 50 is already in the list, so it succeeds without taking a place, and the size stays 100.
  EXPECT_TRUE(list.AddGeomInfo(50));
  EXPECT_FALSE(list.AddGeomInfo(101));
  EXPECT_EQ(list.Size(), 100);
}

TEST(ShapeFunctions, OfTetsInterpolateAndHaveTheirDerivatives) {
  for (const int np : {4, 10}) {
    const Element element = Numbered(np);
    const auto shapeAt = [&](const Point3d& p, int k) {
      Vector shape(np);
      element.GetShape(p, shape);
      return shape[k];
    };
    Array<Point3d> nodes;
    element.GetNodesLocal(nodes);
    // The three coordinates differ, so a mix-up of axes in `DShape` would show.
    Point3d p(0.2, 0.3, 0.1);
    DenseMatrix dshape(3, np);
    element.DShape(p, dshape);
    for (int k = 1; k <= np; ++k) {
      // Shape function k is 1 at node k and 0 at the other nodes; the comparison converts to
      // exactly these values.
      for (const int j : nodes.Indices()) EXPECT_NEAR(shapeAt(nodes[j], k), j == k, 1e-14);
      for (int axis = 1; axis <= 3; ++axis) {
        EXPECT_NEAR(dshape(axis, k), Slope(p.X(axis), [&] { return shapeAt(p, k); }), 1e-8);
      }
    }
  }
}

TEST(ShapeFunctions, OfSurfaceElementsHaveTheirDerivatives) {
  for (const int np : {3, 4}) {
    const SurfaceElement element(np);
    Point2d p(0.2, 0.3);
    DenseMatrix dshape(2, np);
    element.DShape(p, dshape);
    for (int k = 1; k <= np; ++k) {
      const auto value = [&] {
        Vector shape(np);
        element.GetShape(p, shape);
        return shape[k];
      };
      EXPECT_NEAR(dshape(1, k), Slope(p.x, value), 1e-8);
      EXPECT_NEAR(dshape(2, k), Slope(p.y, value), 1e-8);
    }
  }
}

TEST(JacobianBadness, OfTetsFollowsTheJacobianAndHasItsGradient) {
  RandomGeometry random;
  for (const int np : {4, 10}) {
    const Element element = Numbered(np);
    Array<Point3d> points = NodesOf(element);
    // The shifts distort the element but are small beside its unit edges, so it keeps its
    // orientation.
    for (Point3d& p : points) p += random.Vec(-0.04, 0.04);

    double expected = 0;
    for (int ip = 1; ip <= element.GetNIP(); ++ip) {
      DenseMatrix j;
      element.GetTransofrmation(ip, points, j);
      double norm2 = 0;
      for (int i = 0; i < 9; ++i) norm2 += std::pow(j(i / 3 + 1, i % 3 + 1), 2);
      // The determinant is negated because correctly oriented elements have a negative one here.
      // An undistorted tetrahedron has a squared norm of 3 and a determinant of -1, so it gives
      // (1.732 / 3)^3 = 0.192.
      expected += std::pow(std::sqrt(norm2) / 3, 3) / -j.Det() / element.GetNIP();
    }
    const auto badness = [&] { return element.CalcJacobianBadness(points); };
    EXPECT_NEAR(badness(), expected, 1e-12);

    for (int node = 1; node <= np; ++node) {
      const auto [value, gradient] = element.CalcJacobianBadnessGrad(points, node);
      // Equality is exact, so both methods must arrive at the value by arithmetic that rounds
      // alike.
      EXPECT_EQ(value, badness());
      for (int axis = 1; axis <= 3; ++axis) {
        EXPECT_NEAR(gradient.X(axis), Slope(points[node].X(axis), badness), 1e-7);
      }
    }
    for (Point3d& p : points) p.x = -p.x;
    EXPECT_EQ(badness(), 1e12);
  }
}

TEST(JacobianBadness, OfSurfaceElements) {
  Array<Point2d> points = {{0, 0}, {1, 0}, {1.2, 0.9}, {0, 1}};
  const SurfaceElement quad(1, 2, 3, 4);
  EXPECT_DOUBLE_EQ(SurfaceElement(1, 2, 4).CalcJacobianBadness(points), 0.5);
  EXPECT_EQ(SurfaceElement(1, 4, 2).CalcJacobianBadness(points), 1e12);

  for (const SurfaceElement& element : {SurfaceElement(1, 2, 3), quad}) {
    const auto badness = [&] { return element.CalcJacobianBadness(points); };
    for (int node = 1; node <= element.np; ++node) {
      // The derivative along (2, -1) is twice the slope in x minus the slope in y.
      EXPECT_NEAR(element.CalcJacobianBadnessDirDeriv(points, node, {2, -1}).derivative,
                  2 * Slope(points[node].x, badness) - Slope(points[node].y, badness), 1e-7);
    }
  }

  Array<Point3d> upright;
  // The plane's y and z take the roles of x and y, and y cross z is x. The normal (1, 0, 0)
  // therefore keeps the orientation, while its opposite sees the quad clockwise.
  for (const Point2d& p : points) upright.Append({5, p.x, p.y});
  EXPECT_NEAR(quad.CalcJacobianBadnessProjected(upright, {1, 0, 0}),
              quad.CalcJacobianBadness(points), 1e-12);
  EXPECT_EQ(quad.CalcJacobianBadnessProjected(upright, {-1, 0, 0}), 1e12);

  // Index 3 is the third corner. One of the four averaged terms becomes 1e12, which gives 0.25e12;
  // the tolerance of 10 absorbs the other three.
  points[3] = {0.2, 0.2};  // one reflex corner
  EXPECT_NEAR(quad.CalcJacobianBadness(points), 0.25e12, 10);
}

TEST(TetBadness, IsOneForTheRegularTetAndHugeForAnInvertedOne) {
  const Point3d a(1, 1, 1), b(1, -1, -1), c(-1, 1, -1), d(-1, -1, 1);
  EXPECT_NEAR(CalcTetBadness(a, b, c, d, 0), 1, 1e-5);
  EXPECT_NEAR(CalcTetBadness(a, b, c, d, Dist(a, b)), 1, 1e-5);
  // `CalcTetQuality` takes the opposite node order to `CalcTetBadness`, hence b before a.
  EXPECT_NEAR(CalcTetQuality(b, a, c, d), 1, 1e-5);
  EXPECT_EQ(CalcTetQuality(a, a, c, d), 1e-10);
  EXPECT_NEAR(CalcTriangleQuality(a, b, c), 1, 1e-12);

  // A nonzero start shows that the gradient is reset for an inverted tetrahedron.
  Vec3d grad(1, 1, 1);
  EXPECT_EQ(CalcTetBadness(b, a, c, d, 0), 1e24);
  EXPECT_EQ(CalcTetBadnessGrad(b, a, c, d, 0, 2, grad), 1e24);
  EXPECT_EQ(grad, Vec3d());
}

TEST(TetBadness, HasItsGradient) {
  Array<Point3d> p = {{0, 0.1, 0}, {0.1, 1.3, 0}, {0.9, 0, 0.2}, {0.3, 0.2, 0.8}};
  for (const double power : {1.5, 2.0}) {
    const TetErrorPowerScope scope(power);
    for (const double h : {-1.0, 0.7}) {
      const auto badness = [&] { return CalcTetBadness(p[1], p[2], p[3], p[4], h); };
      for (int node = 1; node <= 4; ++node) {
        Vec3d grad;
        EXPECT_NEAR(CalcTetBadnessGrad(p[1], p[2], p[3], p[4], h, node, grad), badness(), 1e-12);
        for (int axis = 1; axis <= 3; ++axis) {
          EXPECT_NEAR(grad.X(axis), Slope(p[node].X(axis), badness), 1e-6);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelmor
