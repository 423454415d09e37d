/*
 * Compares the functions that are minimized to place one volume mesh point with the summed badness
 * of the tetrahedra around it, and their gradients with differences. A function is bound to its
 * point by SetPoint, or to a star of faces, before it is evaluated. The last test covers
 * TotalBadness, which also refills the global elementQualityClasses, so the counts have to be read
 * before the next call.
 */
#include "meshing/optimize/volume_objectives.h"

#include <gtest/gtest.h>

#include <numeric>

#include "mesh/quality.h"
#include "mesh/tet_badness.h"
#include "meshing/optimize/element_badness.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

int CentreOf(const Mesh& cube) { return cube.points.Position({0.5, 0.5, 0.5}); }

void ExpectGradientOfValue(const MinFunction& function, const Vector& x) {
  Vector gradient(3);
  Vector differences(3);
  const double value = function.FuncGrad(x, gradient);
  // The qualified call skips the override and runs the base class's own gradient as an independent
  // reference. The tolerances scale with the value and the gradient, since badness can be large.
  EXPECT_NEAR(value, function.MinFunction::FuncGrad(x, differences), 1e-12 * value);
  EXPECT_LT((gradient - differences).MaxNorm(), 1e-6 * gradient.MaxNorm());

  const Vector direction = {0.3, -2, 1};
  double slope = 0;
  function.FuncDeriv(x, direction, slope);
  EXPECT_NEAR(slope, gradient * direction, 1e-6 * gradient.MaxNorm());
}

TEST(VolumeObjectives, SumTheBadnessAtThePointAndKnowItsGradient) {
  Mesh mesh = BoxVolumeMesh(2);
  const int centre = CentreOf(mesh);
  const Vector step = {0.05, -0.08, 0.03};
  Mesh moved = mesh;
  moved.points[centre] += ToVec3d(step);

  for (const double power : {1.0, 3.5, 2.0}) {
    const TetErrorPowerScope scope(power);
    double expected = 0;
    for (const Element& tet : moved.volumeElements) {
      if (std::ranges::count(tet.Points(), centre)) expected += ElementBadness(moved.points, tet);
    }
    PointFunction function(mesh.points, mesh.volumeElements);
    function.SetPoint(centre);
    Opti3FreeMinFunction objective(function);
    // The objective takes a displacement from origin, so Func(step) must equal the sum over the
    // mesh whose centre was really moved by step.
    objective.origin = mesh.points[centre];
    EXPECT_NEAR(objective.Func(step), expected, 1e-12 * expected);
    ExpectGradientOfValue(objective, step);
    // At z = 1.2 the point lies above the cube, which turns tetrahedra at it inside out.
    EXPECT_FALSE(function.IsValid({0.5, 0.5, 1.2}));
    EXPECT_GE(function.Value({0.5, 0.5, 1.2}), degenerateTetBadness);
  }

  JacobianPointFunction jacobian(mesh.points, mesh.volumeElements);
  jacobian.SetPoint(centre);
  ExpectGradientOfValue(jacobian, step);
  EXPECT_EQ(CentreOf(mesh), centre);

  TetStar star(mesh.points);
  const SurfaceElement face = mesh.volumeElements[1].GetFace(4);
  // The star is a single face here, and the function takes the point's position itself, not a
  // displacement.
  star.SetFaces(std::array{IndexTriple(face.PNum(1), face.PNum(2), face.PNum(3))});
  ExpectGradientOfValue(PointFunction1(star, -1),
                        ToVector(mesh.points[mesh.volumeElements[1].PNum(4)]) + step);
}

TEST(TotalBadness, CountsARegularTetAsBestAnInvertedOneAsWorstAndOtherElementsNowhere) {
  const Array<Point3d> points = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  EXPECT_NEAR(TotalBadness(points, {Element(1, 2, 3, 4)}), 1, 1e-5);
  EXPECT_EQ(elementQualityClasses[20], 1);
  // Exchanging two nodes turns the same tetrahedron inside out: it falls into class 1, the regular
  // one into class 20.
  EXPECT_DOUBLE_EQ(TotalBadness(points, {Element(2, 1, 3, 4)}), 1e12);
  EXPECT_EQ(elementQualityClasses[1], 1);

  const auto classified = [] {
    return std::accumulate(elementQualityClasses.begin(), elementQualityClasses.end(), 0);
  };
  const Mesh prisms = BoxVolumeMesh(1, ElementType::Prism);
  EXPECT_EQ(TotalBadness(prisms.points, prisms.volumeElements), 0);
  EXPECT_EQ(classified(), 0);

  // A second-order tetrahedron has ten nodes, and the badness measures only four.
  Element quadratic(10);
  for (int k = 1; k <= 4; ++k) quadratic.PNum(k) = k;
  const double linear = TotalBadness(points, {Element(1, 2, 3, 4)});
  EXPECT_EQ(TotalBadness(points, {quadratic, Element(1, 2, 3, 4)}), linear);
  EXPECT_EQ(classified(), 1);
  EXPECT_EQ(elementQualityClasses[20], 1);
}

}  // namespace
}  // namespace kelmor
