/*
 * Checks how a tree of cubic cells holds the wanted mesh size and how a mesh fills and queries it.
 * The first tests drive the tree directly: SetH restricts the size at a point, GetH and GetMinH
 * read it back, and cells are marked before the inner ones are searched. The LocalSize tests go
 * through Mesh, which takes restrictions from points, lines, selections, elements, curvature or
 * text. Many expectations are bounds, because the size grows with the distance from a restriction.
 */
#include <gmock/gmock.h>

#include <limits>

#include "foundation/geometry/intersection.h"
#include "foundation/messages/job_status.h"
#include "mesh/mesh.h"
#include "tests/support/captured_output.h"
#include "tests/support/random_geometry.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

constexpr Point3d origin(0, 0, 0);
constexpr Point3d farCorner(1, 1, 1);

TEST(MeshSizeTree, StartsAsOneCubeAroundTheBox) {
  const MeshSizeTree tree(origin, farCorner, 0.5);
  // A point far outside still gets the size of the root cube. The two boxes below place the lower
  // x side of that cube between -0.089 and -0.087: the first box reaches it, the second misses it
  // and so meets no limit.
  EXPECT_NEAR(tree.GetH({50, 0, 0}), 1.3637, 1e-6);
  EXPECT_NEAR(tree.GetMinH({-1, -1, -1}, {-0.087, -0.175, -0.263}), 1.3637, 1e-6);
  EXPECT_EQ(tree.GetMinH({-1, -1, -1}, {-0.089, 1, 1}), MeshSizeTree::unlimitedH);
}

TEST(MeshSizeTree, TheSizeGrowsGraduallyFromARestriction) {
  RandomGeometry random;
  const Point3d p(0.3, 0.4, 0.5);
  for (const double grading : {0.2, 0.8}) {
    MeshSizeTree tree(origin, farCorner, grading);
    tree.SetH(p, 0.002);
    // 0.002 is below 1.2 * 0.0018 = 0.00216, so this call changes nothing.
    tree.SetH(p, 0.0018);  // within the slack
    EXPECT_EQ(tree.GetH(p), 0.002);
    EXPECT_LE(tree.GetMinH(p, p), 0.002);
    for (int i = 0; i < 500; ++i) {
      const Vec3d offset = random.Real(0, 0.3) * random.Vec();
      // With grading 0.2 and an offset of length 0.1, the size has to lie between 0.006 and 0.084.
      EXPECT_LT(tree.GetH(p + offset), 0.004 + 4 * grading * offset.Length());
      EXPECT_GT(tree.GetH(p + offset), 0.3 * grading * offset.Length());
    }
    tree.ClearTree();
    EXPECT_GT(tree.GetH(p), 1);
  }
}

// On a symmetric surface sizes spread from different restrictions meet the bound of the slack
// exactly. Whichever way rounding puts such a restriction, it leaves the size as it is.
TEST(MeshSizeTree, ARestrictionAtTheBoundOfTheSlackLeavesTheSize) {
  const Point3d p(0.3, 0.4, 0.5);
  for (const double rounding : {1 - 1e-15, 1.0, 1 + 1e-15}) {
    MeshSizeTree tree(origin, farCorner, 0.5);
    tree.SetH(p, 1.2 * 0.01);
    const std::size_t cells = tree.Cells().size();
    tree.SetH(p, 0.01 * rounding);
    EXPECT_EQ(tree.GetH(p), 1.2 * 0.01) << rounding;
    EXPECT_EQ(tree.Cells().size(), cells) << rounding;
  }
}

TEST(MeshSizeTree, WithoutGradingARestrictionFillsTheWholeCube) {
  MeshSizeTree tree(origin, farCorner, 0);
  tree.SetH(origin, 0.03);
  EXPECT_EQ(tree.GetH(farCorner), 0.03);

  // That can take as long as meshing it, so a job must be able to stop in between.
  const WorkerScope worker;
  // The stop flag is up before the call, so the stricter 0.01 never reaches the far corner.
  multithread.terminate = 1;
  tree.SetH(origin, 0.01);
  // The flag outlives this test, so it is lowered before anything else runs.
  multithread.terminate = 0;
  EXPECT_EQ(tree.GetH(farCorner), 0.03);
}

TEST(MeshSizeTree, InnerCellsAreTheUnmarkedOnesInside) {
  const Mesh torus = TorusSurface(12);
  const Box3d box = torus.GetBox();
  MeshSizeTree tree(box.PMin(), box.PMax(), 0.1);
  Array<Box3d> faceBoxes;
  for (const SurfaceElement& face : torus.surfaceElements) {
    faceBoxes.Append(face.GetBox(torus.points));
    tree.SetH(faceBoxes.Last().Center(), 0.12);
  }
  for (const Box3d& face : faceBoxes) tree.MarkCellsInBox(face.PMin(), face.PMax());
  // The callback tells whether a and b lie on the same side of the surface. Its face numbers count
  // faceBoxes, which was filled in the order of surfaceElements, so they index the torus too.
  tree.FindInnerCells(faceBoxes, [&](const Point3d& a, const Point3d& b,
                                     std::span<const int> faces) {
    bool same = true;
    for (const int face : faces) {
      const auto corner = [&](int k) { return torus.points[torus.surfaceElements[face].PNum(k)]; };
      // Each crossed triangle flips the answer: one crossing gives false, two give true again.
      same ^= IntersectTriangleLine({corner(1), corner(2), corner(3)}, a, b);
    }
    return same;
  });

  int innerCount = 0;
  for (const MeshSizeCell& cell : tree.Cells()) {
    const Point3d c = cell.Centre();
    // The tube has radius 0.4 around a circle of radius 1 in the plane z = 0.
    const bool isInTube = std::hypot(std::hypot(c.x, c.y) - 1, c.z) < 0.4;
    EXPECT_EQ(cell.isInner, isInTube && !cell.isMarked) << c;
    innerCount += cell.isInner;
  }
  // One entry is there beforehand, so the size shows that the centres are appended.
  Array<Point3d> centres(1);
  tree.GetInnerCellCentres(centres);
  EXPECT_EQ(centres.Size(), innerCount + 1);
  EXPECT_GT(innerCount, 50);
}

class LocalSize : public testing::Test {
protected:
  const CapturedOutput output;
};

TEST_F(LocalSize, NonsenseRestrictsNothing) {
  Mesh mesh = BoxSurface(1);
  mesh.SetLocalH(origin, farCorner, 0.5);
  for (const double h : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    mesh.SetGlobalH(h);
    mesh.meshSizeTree->SetH(origin, h);
    mesh.RestrictLocalHLine(origin, farCorner, h);
  }
  // This size is positive and finite, but covering the line in such steps would take about 1e300
  // of them.
  mesh.RestrictLocalHLine(origin, farCorner, 1e-300);
  mesh.RestrictLocalH({std::nan(""), 0, 0}, 0.1);
  mesh.RestrictLocalH({5, 0, 0}, 0.1);
  for (int kind = 0; kind <= 7; ++kind) {
    for (const int number : {-1, 0, 999}) mesh.RestrictLocalHAt(SizeSelection(kind), number, 0.1);
  }
  EXPECT_EQ(mesh.meshSizeTree->Cells().size(), 1U);
  EXPECT_EQ(mesh.globalH, 1e10);
}

TEST_F(LocalSize, ATreeWithoutExtentDoesNotMakeTheSizeZero) {
  Mesh mesh;
  mesh.SetGlobalH(2);
  // The mesh has no points, so the tree made on demand has no extent and the global size 2 has to
  // answer.
  mesh.RestrictLocalH(farCorner, 0.1);
  EXPECT_THAT(output.Text(), HasSubstr("RestrictLocalH called, creating mesh-size tree"));
  EXPECT_EQ(mesh.GetH(origin), 2);
  mesh.SetLocalH(origin, {1e300, 1, 1}, 0.5);
  mesh.RestrictLocalH(farCorner, 0.1);
  EXPECT_EQ(mesh.GetMinH(origin, farCorner), 2);
}

TEST_F(LocalSize, ASelectedFaceOrEdgeIsRestrictedAllOver) {
  Mesh mesh = BoxSurface(4);
  mesh.RestrictLocalHAt(SizeSelection::Face, 1, 0.1);
  // Face 1 is the side x = 0. The opposite side x = 1 must stay coarser.
  EXPECT_LT(mesh.GetH({0, 0.8, 0.3}), 0.2);
  EXPECT_GT(mesh.GetH({1, 0.8, 0.3}), 0.3);

  const Segment& segment = mesh.segments.Last();
  mesh.RestrictLocalHAt(SizeSelection::Edge, segment.edgenr, 0.01);
  EXPECT_LE(mesh.GetH(Center(mesh.points[segment.p1], mesh.points[segment.p2])), 0.02);
}

TEST_F(LocalSize, FollowsTheSurfaceElementsButNotAcrossIdentifiedPoints) {
  Mesh mesh = BoxSurface(8, {1, 1, 0.01});
  Mesh layered = mesh;
  for (const Segment& segment : layered.segments) {
    // These short segments run through the thickness of the plate. Identifying their ends keeps
    // the thin gap from dictating the size in the layered copy.
    if (Dist(layered.points[segment.p1], layered.points[segment.p2]) < 0.01) {
      layered.AddIdentification(segment.p1, segment.p2, 1);
    }
  }
  mesh.CalcLocalH();
  layered.CalcLocalH();
  EXPECT_NEAR(mesh.GetH({0.5, 0.5, 0}), 0.15, 0.07);
  EXPECT_LT(mesh.GetH(origin), 0.01);
  EXPECT_GT(layered.GetH(origin), 0.05);
}

TEST_F(LocalSize, FollowsTheCurvatureAndKeepsAnExistingTree) {
  Mesh mesh = BallSurface(8, 2);
  mesh.SetLocalH({-2, -2, -2}, {2, 2, 2}, 0.5);
  mesh.RestrictLocalH(origin, 0.01);
  // On a ball of radius 2, 8 elements per radius ask for 2 / 8 = 0.25. The finer 0.01 at the
  // centre must survive this.
  mesh.CalcLocalHFromSurfaceCurvature(8);
  EXPECT_EQ(mesh.GetH(origin), 0.01);
  for (const Point3d& p : mesh.points) EXPECT_NEAR(mesh.GetH(p), 0.25, 0.17);
}

TEST_F(LocalSize, IsReadFromAFile) {
  Mesh mesh = BoxSurface(1);
  // The text holds a count of points with x, y, z and h each, then a count of lines with two end
  // points and h each.
  ASSERT_TRUE(mesh.LoadMeshSizeFromText("1\n0 0 0 0.01\n1\n1 0 1 1 1 1 0.02\n", "a.msz"));
  EXPECT_EQ(mesh.GetH(origin), 0.01);
  EXPECT_LT(mesh.GetH({1, 0.5, 1}), 0.04);
  // The count of lines may be left out at the end, and a negative size does not make the load
  // fail.
  EXPECT_TRUE(mesh.LoadMeshSizeFromText("1 0 0 0 -1", "points-only.msz"));

  // In turn: no count, a negative count, far fewer records than announced, a word in place of a
  // number, a size that is not a number, and a line record that breaks off.
  for (const char* text :
       {"", "-1", "2000000000 0 0 0 1", "1 0 0 x 1", "1 0 0 0 nan", "0 1 0 0 0"}) {
    const CapturedOutput failure;
    EXPECT_FALSE(mesh.LoadMeshSizeFromText(text, "bad.msz")) << text;
    EXPECT_THAT(failure.Text(), HasSubstr("FILE ERROR"));
  }

  // A file that fails in a later record applies none of those before it.
  const Point3d centre(0.5, 0.5, 0.5);
  for (const char* text : {"2\n0.5 0.5 0.5 0.01\n0 0 x 1", "1\n0.5 0.5 0.5 0.01\n1\n0 0 0 1 1 1",
                           "1\n0.5 0.5 0.5 0.01\n2\n0 0 0 1 1 1 0.01\n0 0 0 1 1 1 nan"}) {
    const CapturedOutput failure;
    // One mesh has no tree yet and the other has one, so a failed load may neither create a tree
    // nor change an existing one.
    for (Mesh fresh : {BoxSurface(1), mesh}) {
      const double before = fresh.GetH(centre);
      const bool hadTree = fresh.meshSizeTree.has_value();
      EXPECT_FALSE(fresh.LoadMeshSizeFromText(text, "bad.msz")) << text;
      EXPECT_EQ(fresh.GetH(centre), before) << text;
      EXPECT_EQ(fresh.meshSizeTree.has_value(), hadTree) << text;
    }
  }
}

}  // namespace
}  // namespace kelmor
