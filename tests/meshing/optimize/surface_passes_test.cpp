#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "foundation/messages/job_status.h"
#include "mesh/meshing_parameters.h"
#include "meshing/optimize/mesh_optimize_2d.h"
#include "meshing/optimize/surface_objectives.h"
#include "meshing/optimize/triangle_badness.h"
#include "meshing/surface/surface_index.h"
#include "tests/support/captured_output.h"

namespace kelmor {
namespace {

using testing::UnorderedElementsAre;

void AddSegment(Mesh& mesh, int p1, int p2) {
  Segment segment;
  segment.p1 = p1;
  segment.p2 = p2;
  mesh.AddSegment(segment);
}

/// One face, whose first `outlinePoints` points are joined by segments. Each node's geometry info
/// is its point number.
Mesh Face(const Array<Point3d>& points, int outlinePoints, const Array<SurfaceElement>& elements) {
  Mesh mesh;
  mesh.AddFaceDescriptor({1, 0, 0, 0});
  for (const Point3d& p : points) mesh.AddPoint(p);
  for (int i = 1; i <= outlinePoints; ++i) AddSegment(mesh, i, i % outlinePoints + 1);
  for (SurfaceElement element : elements) {
    element.index = 1;
    element.geominfo = element.pnum;
    mesh.AddSurfaceElement(element);
  }
  return mesh;
}

/// A regular hexagon around the origin, and then the inner points.
Array<Point3d> HexagonAnd(const Array<Point3d>& inner) {
  Array<Point3d> points;
  for (int i = 0; i < 6; ++i) {
    points.Append({std::cos(i * std::numbers::pi / 3), std::sin(i * std::numbers::pi / 3), 0});
  }
  for (const Point3d& p : inner) points.Append(p);
  return points;
}

Mesh Fan(const Point3d& hub) {
  return Face(HexagonAnd({hub}), 6,
              {{1, 2, 7}, {2, 3, 7}, {3, 4, 7}, {7, 4, 5}, {6, 7, 5}, {6, 1, 7}});
}

/// Two triangles at the long diagonal of a rhombus whose other corners are raised.
Mesh Rhombus(double scale, double raised = 0) {
  const auto at = [&](double x, double y, double z) { return Point3d(scale * Vec3d(x, y, z)); };
  return Face({at(-2, 0, 0), at(0, -1, raised), at(2, 0, 0), at(0, 1, -raised)}, 4,
              {{1, 2, 3}, {1, 3, 4}});
}

using Nodes = std::vector<int>;

/// The live elements, each beginning with its smallest point.
std::vector<Nodes> ElementsOf(const Mesh& mesh) {
  std::vector<Nodes> all;
  for (SurfaceElement element : mesh.surfaceElements) {
    if (element.IsDeleted()) continue;
    EXPECT_EQ(element.geominfo, element.pnum) << "the infos travel with their points";
    element.NormalizeNumbering();
    all.emplace_back(element.Points().begin(), element.Points().end());
  }
  return all;
}

class SurfacePasses : public testing::Test {
protected:
  ~SurfacePasses() override {
    meshingParameters = {};
    multithread.terminate = 0;
  }

  CapturedOutput output;
  MeshOptimize2d optimizer;
};

TEST(TriangleBadness, IsZeroForTheIdealAndHugeForTheFlatOrTurned) {
  const Point3d a(0, 0, 0), b(1, 0, 0), c(0.5, 0, std::sqrt(0.75));
  EXPECT_NEAR(CalcTriangleBadness(a, b, c, 0, 9), 0, 1e-14);
  EXPECT_NEAR(CalcTriangleBadness(a, b, c, 1, std::pow(0.75, 0.25)), 0, 1e-14);
  EXPECT_NEAR(CalcTriangleBadness(a, b, c, {0, -1, 0}, 0, 1), 0, 1e-14);
  EXPECT_EQ(CalcTriangleBadness(a, b, c, {0, 1, 0}, 0, 1), flatTriangleBadness);
  EXPECT_EQ(CalcTriangleBadness(a, b, {2, 0, 0}, 0, 1), flatTriangleBadness);
}

TEST_F(SurfacePasses, GradientsAgreeWithDifferences) {
  struct TwoPlanes : MeshOptimize2d {
    Vec3d GetNormal(int surface, const Point3d&) override {
      return surface == 1 ? Vec3d(0, 0, 1) : Cross(Vec3d(0, 0, 1), Vec3d(0, 0, 1).GetNormal());
    }
  } planes;
  planes.metricWeight = 0.7;
  const Mesh mesh = Fan({0.2, 0.1, 0});
  SurfaceSmoothingState state{planes, 1, 2};
  state.Reset(mesh.points[7], {0, 0, 1});
  state.AddElement({1, 2, 7}, 3, mesh.points, 0.5);
  state.AddElement({3, 7, 1, 2}, 2, mesh.points, 2);

  const auto check = [](const MinFunction& function, const Vector& x) {
    Vector exact(x.Length()), differences(x.Length());
    EXPECT_LT(function.FuncGrad(x, exact), 100);
    function.MinFunction::FuncGrad(x, differences);
    EXPECT_LT((exact - differences).MaxNorm(), 1e-6);
    EXPECT_GT(exact.MaxNorm(), 0.01);
  };
  check(Opti2SurfaceMinFunction(state), {0.03, -0.02});
  check(Opti2SurfaceMinFunctionJacobian(state), {0.03, -0.02});
  check(Opti2EdgeMinFunction(state), {0.03});
}

TEST_F(SurfacePasses, SmoothingCentresAnInnerPointOfItsFaceOnly) {
  Mesh mesh = Fan({0.4, 0.3, 0});
  const Array<Point3d> before = mesh.points;
  mesh.AddFaceDescriptor({2, 0, 0, 0});
  optimizer.faceIndex = 2;
  optimizer.SmoothMesh(mesh);
  EXPECT_EQ(mesh.points, before);

  optimizer.faceIndex = 1;
  optimizer.SmoothMesh(mesh);
  EXPECT_LT(Dist(mesh.points[7], Point3d()), 1e-4);
  EXPECT_TRUE(std::equal(before.begin(), before.end() - 1, mesh.points.begin()));
}

// Large elements, as of a planar geometry thousands of units across or of any at coordinates of
// millions, are smoothed as far as small ones in a pass: a point left short of its place would move
// on from wherever its few steps happened to end, and carry the least change of the input further.
TEST_F(SurfacePasses, SmoothingCentresAnInnerPointAtAnyScale) {
  for (const double scale : {1.0, 1e4, 1e7}) {
    Mesh mesh = Fan({0.4, 0.3, 0});
    for (Point3d& p : mesh.points) p = Point3d(scale * Vec3d(p));
    optimizer.SmoothMesh(mesh);
    EXPECT_LT(Dist(mesh.points[7], Point3d()), 1e-4 * scale) << scale;
  }
}

TEST_F(SurfacePasses, SmoothingGoesOnlyAsFarAsTheGeometryAllows) {
  struct Ledge : MeshOptimize2d {
    void ProjectPoint(int, Point3d& p) override { p.z = 1e-3; }
    std::optional<int> CalcPointGeomInfo(const Point3d& p) override {
      return p.x > edge ? std::optional(99) : std::nullopt;
    }
    double edge = 0.399;
  } ledge;
  Mesh mesh = Fan({0.4, 0, 0});
  ledge.SmoothMesh(mesh);
  EXPECT_EQ(mesh.points[7], Point3d(0.4, 0, 0));

  ledge.edge = 0.25;
  ledge.SmoothMesh(mesh);
  EXPECT_LT(Dist(mesh.points[7], {0.3, 0, 1e-3}), 1e-4);
  EXPECT_EQ(mesh.surfaceElements[4].GeomInfo(1), 99);
}

TEST_F(SurfacePasses, SwappingTakesTheBetterDiagonalAtAnyScale) {
  for (const char letter : {'s', 'S'}) {
    for (const double scale : {1e-7, 1.0, 1e5}) {
      Mesh mesh = Rhombus(scale);
      for (int pass = 0; pass < 2; ++pass) {
        optimizer.RunPass(mesh, letter);
        EXPECT_THAT(ElementsOf(mesh), UnorderedElementsAre(Nodes{1, 2, 4}, Nodes{2, 3, 4}));
      }
    }
  }
}

// A square's two diagonals are equally good. Whichever way it is turned or scaled, rounding alone
// must not swap it: copies of a symmetric surface would part there.
TEST_F(SurfacePasses, SwappingLeavesATieAsItIs) {
  for (const char letter : {'s', 'S'}) {
    for (int turn = 0; turn < 24; ++turn) {
      for (const double scale : {1 - 1e-9, 1.0, 1 + 1e-9}) {
        const double angle = turn * std::numbers::pi / 24;
        const auto at = [&](double x, double y) {
          return Point3d(scale * (0.37 + x * std::cos(angle) - y * std::sin(angle)),
                         scale * (0.91 + x * std::sin(angle) + y * std::cos(angle)), 0);
        };
        Mesh mesh = Face({at(-1, 0), at(0, -1), at(1, 0), at(0, 1)}, 4, {{1, 2, 3}, {1, 3, 4}});
        optimizer.RunPass(mesh, letter);
        EXPECT_THAT(ElementsOf(mesh), UnorderedElementsAre(Nodes{1, 2, 3}, Nodes{1, 3, 4}))
            << letter << ", turned by " << turn << " 24ths of a half turn, scaled by " << scale;
      }
    }
  }
}

TEST_F(SurfacePasses, SwappingKeepsSegmentsAndTheSurfaceAndObeysAStop) {
  const auto swaps = [&](Mesh mesh) { return optimizer.EdgeSwapping(mesh, SwapCriterion::Metric); };
  EXPECT_TRUE(swaps(Rhombus(1, 0.5)));
  EXPECT_FALSE(swaps(Rhombus(1, 0.6))) << "more than 30 degrees off the surface";

  Mesh cut = Rhombus(1);
  AddSegment(cut, 3, 1);
  EXPECT_FALSE(swaps(cut));
  cut.openSegments.Append(cut.segments.Last());
  cut.segments.DeleteLast();
  EXPECT_FALSE(swaps(cut));

  multithread.terminate = 1;
  EXPECT_FALSE(swaps(Rhombus(1)));
}

TEST_F(SurfacePasses, CombiningCollapsesAShortEdgeUnlessItTouchesASegment) {
  const Mesh original = Face(
      HexagonAnd({{0.05, 0, 0}, {-0.05, 0, 0}}), 6,
      {{7, 8, 5}, {1, 2, 7}, {2, 8, 7}, {2, 3, 8}, {3, 4, 8}, {4, 5, 8}, {5, 6, 7}, {6, 1, 7}});
  Mesh mesh = original;
  optimizer.CombineImprove(mesh);
  EXPECT_THAT(ElementsOf(mesh), testing::UnorderedElementsAreArray(ElementsOf(Fan({}))));
  EXPECT_EQ(mesh.surfaceElements.Size(), 8) << "the deleted elements stay";

  // An index that was made earlier catches up with the new segment.
  mesh = original;
  SurfaceIndex index(mesh);
  optimizer.surfaceIndex = &index;
  AddSegment(mesh, 4, 8);
  optimizer.CombineImprove(mesh);
  EXPECT_EQ(ElementsOf(mesh), ElementsOf(original));
}

// A corner whose surface turns from that of the kept point by just the largest angle, as every
// fourth facet of 24 equal sectors does, folds nothing; rounding alone must not decide it either
// way, or copies of a symmetric surface would part there.
TEST_F(SurfacePasses, CombiningTakesACornerTurnedByJustTheLargestAngleAsUnfolded) {
  struct TurnedCorner : MeshOptimize2d {
    void SelectChart(const Point3d&, int geomInfo) override { selected = geomInfo; }
    Vec3d GetNormal(int, const Point3d&) override {
      return selected == 3 ? Vec3d(std::sqrt(1 - cosine * cosine), 0, cosine) : Vec3d(0, 0, 1);
    }
    int selected = 0;
    double cosine = 1;
  } turned;
  const Mesh original = Face(
      HexagonAnd({{0.05, 0, 0}, {-0.05, 0, 0}}), 6,
      {{7, 8, 5}, {1, 2, 7}, {2, 8, 7}, {2, 3, 8}, {3, 4, 8}, {4, 5, 8}, {5, 6, 7}, {6, 1, 7}});
  const struct {
    double cosine;
    bool collapses;
  } cases[] = {{std::nextafter(0.5, 0.0), true},
               {0.5, true},
               {std::nextafter(0.5, 1.0), true},
               {0.49, false}};
  for (const auto& [cosine, collapses] : cases) {
    turned.cosine = cosine;
    Mesh mesh = original;
    turned.CombineImprove(mesh);
    EXPECT_EQ(ElementsOf(mesh) == ElementsOf(original), !collapses) << cosine;
  }
}

TEST_F(SurfacePasses, RulesRemoveAPointBetweenThreeElementsButNeverASegment) {
  const Mesh original = Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.6, 0.6, 0}}, 4,
                             {{1, 2, 5, 4}, {2, 3, 5}, {5, 3, 4}});
  // As if other faces met the corners, so that one element less at each is welcome.
  Mesh mesh = original;
  for (int i = 0; i < 3; ++i) mesh.AddSurfaceElement({2, 3, 4});
  Mesh cut = mesh;
  Mesh looped = mesh;
  optimizer.faceIndex = 1;
  const auto face = [](Mesh& improved) {
    improved.surfaceElements.DeleteIf([](const SurfaceElement& e) { return e.index != 1; });
    return ElementsOf(improved);
  };

  for (int pass = 0; pass < 2; ++pass) optimizer.EdgeSwapping(mesh, SwapCriterion::Topological);
  EXPECT_THAT(face(mesh), UnorderedElementsAre(Nodes{1, 2, 3, 4}));
  EXPECT_EQ(mesh.points.Size(), 4);

  for (const int corner : {2, 3, 4}) AddSegment(cut, 5, corner);
  optimizer.GenericImprove(cut);
  EXPECT_EQ(face(cut), ElementsOf(original));

  // In a loop over faces nothing is renumbered, and the index stays right without a new sweep.
  SurfaceIndex index(looped);
  optimizer.surfaceIndex = &index;
  for (int pass = 0; pass < 2; ++pass) optimizer.GenericImprove(looped);
  EXPECT_THAT(face(looped), UnorderedElementsAre(Nodes{1, 2, 3, 4}));
  EXPECT_EQ(looped.points.Size(), 5);
}

}  // namespace
}  // namespace kelmor
