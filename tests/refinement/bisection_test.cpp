/*
 * Bisects small meshes of known shape, often for several rounds, and checks what has to survive:
 * conformity, volume, angles, face numbers and, when a call is refused, the time stamp. Tests
 * either mark elements through a predicate, whose answers the fixture writes to a file for the
 * bisection, or give no marks and set a mesh size instead. Each round works on the mesh that the
 * round before has left, so an early slip can still show at the end.
 */
#include <random>

#include "tests/refinement/refinement_fixture.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

class Bisection : public RefinementTest {
protected:
  /// Bisects the tetrahedra for which `chosen` holds; they come first in a bisected mesh.
  template <typename Chosen>
  bool BisectWhere(Mesh& mesh, Chosen chosen) {
    // One line per volume element, in mesh order. The marks fit only the mesh as it stands, so
    // every call writes them anew.
    std::string marks;
    for (const Element& element : mesh.volumeElements) marks += chosen(element) ? "1\n" : "0\n";
    return straight.Bisect(mesh, {"", directory.Write("marks", marks), ""});
  }
  bool BisectAll(Mesh& mesh) {
    return BisectWhere(mesh, [](const Element&) { return true; });
  }
};

TEST_F(Bisection, CutsTheLongestEdgeAndStaysConforming) {
  for (Mesh mesh : TetInEveryNumbering()) {
    // This leaves no doubt about the longest edge: from (3, 0, 0) to (0, 2, 0) it measures the
    // root of 13, the next one the root of 10. It also turns the volume from 1/6 into 1.
    for (Point3d& p : mesh.points) p = {3 * p.x, 2 * p.y, p.z};
    ASSERT_TRUE(BisectAll(mesh));
    // Only the two faces that share the cut edge are halved, so four become six.
    EXPECT_EQ(mesh.surfaceElements.Size(), 6);
    const auto [a, b] = mesh.parentPairs.Last();
    EXPECT_EQ(Center(mesh.points[a], mesh.points[b]), Point3d(1.5, 1, 0));
    for (int round = 0; round < 5; ++round) ASSERT_TRUE(BisectAll(mesh));
    EXPECT_THAT(mesh, IsValidVolumeMesh());
    EXPECT_NEAR(Volume(mesh, testMaterial), 1, 1e-12);
  }
}

TEST_F(Bisection, KeepsTheAnglesBoundedTowardsAPoint) {
  Mesh mesh = BoxVolumeMesh(3);
  std::mt19937 random(5);
  std::uniform_real_distribution shift(-0.06, 0.06);
  int centre = 0;
  for (const int i : mesh.points.Indices()) {
    if (mesh.pointTypes[i] != PointType::Inner) continue;
    // The assignment inside the index leaves centre at the last inner point visited. A shift of at
    // most 0.06 is small against the cell width of 1/3.
    mesh.points[centre = i] += Vec3d{shift(random), shift(random), shift(random)};
  }
  const auto atCentre = [&](const Element& e) {
    return std::count(e.pnum.begin(), e.pnum.end(), centre);
  };

  for (int round = 0; round < 10; ++round) ASSERT_TRUE(BisectWhere(mesh, atCentre));
  const double angle = MinDihedralAngle(mesh);
  EXPECT_GT(angle, 10);
  for (int round = 0; round < 20; ++round) ASSERT_TRUE(BisectWhere(mesh, atCentre));
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  EXPECT_NEAR(MinDihedralAngle(mesh), angle, 1e-6);
}

TEST_F(Bisection, ReachesTheLocalSizeAndThenStops) {
  Mesh mesh = BoxVolumeMesh(1);
  mesh.SetGlobalH(0.3);
  // Starting from 0 forces a first round; the loop ends with the first round that adds no point. A
  // side of length 1 needs at least two halvings, to 0.25, to get below 0.3.
  for (int before = 0; before < mesh.points.Size();) {
    before = mesh.points.Size();
    ASSERT_TRUE(straight.Bisect(mesh, {}));
  }
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  for (const Element& tet : mesh.volumeElements) {
    for (const auto& [i, j] : tetEdges) {
      ASSERT_LE(Dist(mesh.points[tet.PNum(i)], mesh.points[tet.PNum(j)]), 0.3);
    }
  }
}

TEST_F(Bisection, KeepsFacesThatWereSplitSinceTheLastOne) {
  Mesh mesh = BoxVolumeMesh(1);
  for (SurfaceElement& element : mesh.surfaceElements) {
    // Top and bottom share index 1 without touching, which gives SplitSeparatedFaces something to
    // separate before the second bisection.
    element.index = element.Normal(mesh.points).z != 0 ? 1 : 2;
  }
  ASSERT_TRUE(BisectAll(mesh));
  mesh.SplitSeparatedFaces();
  ASSERT_TRUE(BisectAll(mesh));
  EXPECT_THAT(mesh.surfaceElements, testing::Contains(testing::Field(&SurfaceElement::index,
                                                                     mesh.faceDescriptors.Size())));
}

TEST_F(Bisection, StartsAnewFromAMeshThatHasChanged) {
  Mesh mesh = BoxVolumeMesh(1);
  ASSERT_TRUE(BisectAll(mesh) && straight.Refine(mesh));
  const int refined = mesh.volumeElements.Size();
  const int vertices = mesh.points.Size();
  // Both counts are taken before this call, because it adds middle nodes that the bisection has to
  // drop again.
  straight.MakeSecondOrder(mesh);

  ASSERT_TRUE(straight.Bisect(mesh, {"", directory.Write("marks", ""), ""}));
  EXPECT_EQ(CountOf(mesh, ElementType::Tet), refined);
  EXPECT_EQ(mesh.points.Size(), vertices);
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  for (const Segment& segment : mesh.segments) EXPECT_EQ(segment.middle, 0);
}

/// A prism on the unit triangle. Against its side y = 0 stands a pyramid, against that a
/// tetrahedron with a vertical edge, and under all three lie plain tetrahedra.
Mesh MixedMesh(int pyramidTurns) {
  Mesh mesh;
  mesh.points = {{0, 0, 0}, {0, 1, 0},      {1, 0, 0},    {0, 0, 1},      {0, 1, 1},
                 {1, 0, 1}, {0.5, -1, 0.3}, {2, -1, 0.4}, {0.7, -0.3, -1}};
  std::vector<int> pyramid{1, 4, 6, 3, 7};
  // Turns only the four base corners and leaves the apex 7 last: one turn gives 4, 6, 3, 1, 7.
  std::rotate(pyramid.begin(), pyramid.begin() + pyramidTurns, pyramid.begin() + 4);
  for (const std::vector<int>& nodes :
       {{1, 3, 2, 9}, {1, 7, 3, 9}, {3, 7, 8, 9}, {1, 2, 3, 4, 5, 6}, pyramid, {3, 6, 7, 8}}) {
    Element element(static_cast<int>(nodes.size()));
    std::copy(nodes.begin(), nodes.end(), element.pnum.begin());
    element.index = testMaterial;
    // The tetrahedra are listed without regard to orientation; swapping two corners changes the
    // sign of the volume.
    if (element.IsTet() && element.CalcVolume(mesh.points) < 0)
      std::swap(element.pnum[0], element.pnum[1]);
    mesh.AddVolumeElement(element);
  }
  mesh.AddFaceDescriptor({1, testMaterial, 0, 0});
  mesh.FindOpenElements();
  for (SurfaceElement face : Array(mesh.openElements)) {
    face.Reverse();
    mesh.AddSurfaceElement(face);
  }
  mesh.openElements.Clear();
  return mesh;
}

TEST_F(Bisection, CutsLayersOfPrismsWithTheirPyramidsAndTetrahedra) {
  for (int turns = 0; turns < 4; ++turns) {
    Mesh mesh = MixedMesh(turns);
    ASSERT_THAT(mesh, IsValidVolumeMesh());
    const double volume = Volume(mesh);
    for (int round = 0; round < 5; ++round) {
      ASSERT_TRUE(BisectAll(mesh)) << output.Text();
      ASSERT_THAT(mesh, IsValidVolumeMesh());
    }
    // The mesh starts with one prism, and halving it once would give just two.
    EXPECT_GT(CountOf(mesh, ElementType::Prism), 2);
    EXPECT_NEAR(Volume(mesh, testMaterial), volume, 1e-12);
  }
}

TEST_F(Bisection, RefusesHexahedraAndAnUnreadableFileUnchanged) {
  Mesh mesh = BoxVolumeMesh(1);
  int stamp = mesh.timeStamp;
  EXPECT_FALSE(straight.Bisect(mesh, {"", "absent", ""}));
  EXPECT_EQ(mesh.timeStamp, stamp);

  Element hex(8);
  hex.pnum = {1, 2, 3, 4, 5, 6, 7, 8};
  mesh.AddVolumeElement(hex);
  // Taken again, since adding the hexahedron was itself a change to the mesh.
  stamp = mesh.timeStamp;
  EXPECT_FALSE(BisectAll(mesh));
  EXPECT_EQ(mesh.timeStamp, stamp);
  EXPECT_THAT(output.Text(), HasSubstr("cannot handle hexahedra"));
}

}  // namespace
}  // namespace kelmor
