/*
 * Checks uniform refinement and second order meshes on shapes whose point counts, volumes and
 * angles can be worked out by hand. Straight geometry shows the bookkeeping, while Dent pushes new
 * surface points inwards until elements turn invalid and have to be repaired, eased or reported.
 * For second order the usual path is to add middle nodes, then validate or ease, then compare the
 * volume with the one measured just after curving. Refused meshes must keep their time stamp.
 */
#include "refinement/ease_curving.h"
#include "tests/refinement/refinement_fixture.h"

namespace kelmor {
namespace {

using testing::HasSubstr;
using UniformRefinement = RefinementTest;
using SecondOrder = RefinementTest;

TEST_F(UniformRefinement, FillsTheParentWithChildrenWhoseShapesDoNotDecay) {
  for (Mesh mesh : TetInEveryNumbering()) {
    ASSERT_TRUE(straight.Refine(mesh));
    // Four corners and one midpoint for each of the six edges.
    EXPECT_EQ(mesh.points.Size(), 10);
    EXPECT_EQ(mesh.segments.Size(), 2 * TetSurface().segments.Size());
    const double firstAngle = MinDihedralAngle(mesh);

    ASSERT_TRUE(straight.Refine(mesh) && straight.Refine(mesh));
    // Each round makes eight children of a tetrahedron, so three rounds give 8 * 8 * 8. The angle
    // to keep is that of the first children, as those from the middle of the parent differ from it
    // in shape.
    EXPECT_EQ(mesh.volumeElements.Size(), 512);
    EXPECT_THAT(mesh, IsValidVolumeMesh());
    EXPECT_NEAR(Volume(mesh, testMaterial), 1.0 / 6, 1e-12);
    EXPECT_NEAR(MinDihedralAngle(mesh), firstAngle, 1e-9);
  }
}

TEST_F(UniformRefinement, KeepsAPlanarMeshValidAndAPeriodicOnePeriodic) {
  Mesh square = SquareMesh(2);
  ASSERT_TRUE(straight.Refine(square));
  EXPECT_THAT(square, IsValidPlanarMesh());

  Mesh box = BoxVolumeMesh(2);
  IdentifyAlongZ(box, 1);
  ASSERT_TRUE(straight.Refine(box));
  const Array<IndexPair> pairs = box.GetIdentificationPairs(1);
  // Two cells a side become four, which puts 5 * 5 points on the side z = 0.
  EXPECT_EQ(pairs.Size(), 25);
  for (const auto& [a, b] : pairs) EXPECT_EQ(box.points[a] + Vec3d(0, 0, 1), box.points[b]);
}

TEST_F(UniformRefinement, EndsValidWhenTheGeometryInvertsElements) {
  for (const double depth : {0.3, 0.7}) {
    const CapturedOutput log;
    Mesh mesh = BoxVolumeMesh(2);
    // The new point at (0.25, 0.5, 0) rises by 0.75 of the depth. For 0.3 that is 0.225, just
    // below the new points at 0.25; for 0.7 it is 0.525, past the old ones at 0.5.
    EXPECT_TRUE(Dent(depth).Refine(mesh));
    EXPECT_THAT(log.Text(), HasSubstr("with wrong orientation found"));
    EXPECT_THAT(mesh, IsValidVolumeMesh());
    EXPECT_LT(Volume(mesh), 0.95);
  }
}

TEST_F(UniformRefinement, RefusesOtherElementsUnchanged) {
  for (Mesh mesh : {BoxVolumeMesh(1, ElementType::Prism), BoxVolumeMesh(1, ElementType::Tet10),
                    SquareMesh(1, Cells::Quads)}) {
    const int stamp = mesh.timeStamp;
    EXPECT_FALSE(straight.Refine(mesh));
    EXPECT_EQ(mesh.timeStamp, stamp);
  }
  EXPECT_THAT(output.Text(), HasSubstr("uniform refinement cannot handle prisms"));
}

TEST_F(SecondOrder, GivesEachEdgeOneNodeHoweverOftenItIsMade) {
  for (Mesh mesh : TetInEveryNumbering()) {
    straight.MakeSecondOrder(mesh);
    // The second call has to find the nodes of the first, or the count below would exceed 10.
    straight.MakeSecondOrder(mesh);
    EXPECT_EQ(mesh.points.Size(), 10);
    EXPECT_EQ(mesh.GetNumVertices(), 4);
    EXPECT_EQ(CountOf(mesh, ElementType::Tet10), 1);
    EXPECT_THAT(mesh, IsValidVolumeMesh());
    EXPECT_NEAR(Volume(mesh, testMaterial), 1.0 / 6, 1e-12);
    for (const Segment& segment : mesh.segments) {
      EXPECT_EQ(mesh.parentPairs[segment.middle], IndexPair(segment.p1, segment.p2).Sorted());
    }
    EXPECT_TRUE(Refinement::ValidateSecondOrder(mesh));
  }
}

TEST_F(SecondOrder, ValidationMendsWhatItCanAndReportsTheRest) {
  // Counts the flagged elements and checks on the way that a very bad one is flagged. The converse
  // is not demanded. Call it only after validation, which sets the flags.
  const auto flagged = [](const Mesh& mesh) {
    int count = 0;
    for (const Element& element : mesh.volumeElements) {
      if (element.CalcJacobianBadness(mesh.points) > 1e10) {
        EXPECT_TRUE(element.flags.bad);
      }
      count += element.flags.bad;
    }
    return count;
  };

  Mesh mendable = BoxVolumeMesh(2);
  Dent(0.25).MakeSecondOrder(mendable);
  const double curvedVolume = Volume(mendable);
  EXPECT_TRUE(Refinement::ValidateSecondOrder(mendable));
  EXPECT_THAT(output.Text(), HasSubstr("illegal elements found"));
  EXPECT_EQ(flagged(mendable), 0);
  // The surface alone fixes the volume, so mending may move inner nodes but has to leave the dent
  // where the geometry put it.
  EXPECT_NEAR(Volume(mendable), curvedVolume, 1e-6);

  // The dent goes through the opposite side; the mesh is left as it was (see FailedRefinement).
  Mesh hopeless = BoxVolumeMesh(1);
  Dent(1.3).MakeSecondOrder(hopeless);
  EXPECT_FALSE(Refinement::ValidateSecondOrder(hopeless));
  EXPECT_THAT(output.Text(), HasSubstr("could not be made valid"));
}

TEST_F(SecondOrder, AMeshWithElementsWithoutMiddleNodesIsRefusedUntilSplit) {
  for (Mesh mesh : {BoxVolumeMesh(2, ElementType::Prism), BoxVolumeMesh(2, ElementType::Pyramid),
                    SquareMesh(2, Cells::Quads)}) {
    const CapturedOutput log;
    const int stamp = mesh.timeStamp;
    EXPECT_FALSE(straight.MakeValidSecondOrder(mesh));
    EXPECT_EQ(mesh.timeStamp, stamp);
    EXPECT_THAT(log.Text(), HasSubstr("would not conform"));
    // Where triangles meet the other elements, their middle nodes would leave gaps.
    Mesh curvedInPart = mesh;
    straight.MakeSecondOrder(curvedInPart);
    const bool hasTriangles = std::any_of(mesh.surfaceElements.begin(), mesh.surfaceElements.end(),
                                          [](const SurfaceElement& trig) { return trig.np == 3; });
    const auto validMesh = mesh.dimension == 2 ? IsValidPlanarMesh() : IsValidVolumeMesh();
    // Value gives the verdict of the matcher as a bool instead of failing, so that an invalid mesh
    // can be the expected result.
    EXPECT_EQ(testing::Value(curvedInPart, validMesh), !hasTriangles);

    ASSERT_TRUE(mesh.Split2Tets());
    ASSERT_TRUE(straight.MakeValidSecondOrder(mesh));
    EXPECT_THAT(mesh, validMesh);
    EXPECT_TRUE(std::all_of(mesh.surfaceElements.begin(), mesh.surfaceElements.end(),
                            [](const SurfaceElement& element) { return element.np == 6; }));
    // For the square mesh both sides are 0.
    EXPECT_EQ(CountOf(mesh, ElementType::Tet10), mesh.volumeElements.Size());
  }
}

// Splitting would not help there, so it is not offered.
TEST_F(SecondOrder, AMeshWithHexahedraIsRefusedWithoutAdviceToSplit) {
  Mesh mesh;
  // The bits of c are the coordinates, x changing fastest: c = 5 gives (1, 0, 1), which is point
  // 6.
  for (int c = 0; c < 8; ++c) mesh.AddPoint(Point3d(c % 2, c / 2 % 2, c / 4));
  Element hexahedron(8);
  // Goes round the bottom square and then round the top one; in plain counting order the sides
  // would cross.
  const int corners[] = {1, 2, 4, 3, 5, 6, 8, 7};
  std::copy(std::begin(corners), std::end(corners), hexahedron.pnum.begin());
  hexahedron.index = testMaterial;
  mesh.AddVolumeElement(hexahedron);
  ASSERT_EQ(CountOf(mesh, ElementType::Hexahedron), 1);
  EXPECT_FALSE(straight.MakeValidSecondOrder(mesh));
  EXPECT_THAT(output.Text(), HasSubstr("second order cannot handle hexahedra"));
  EXPECT_THAT(output.Text(), HasSubstr("cannot split hexahedra"));
  EXPECT_THAT(output.Text(), testing::Not(HasSubstr("Kl_Split2Tets")));
}

TEST_F(SecondOrder, EasingLeavesTheGeometryOnlyWhereSmoothingCannotHelp) {
  for (const auto& [cells, depth, reachable] : {std::tuple(2, 0.25, true), {1, 1.3, false}}) {
    const CapturedOutput log;
    Mesh mesh = BoxVolumeMesh(cells);
    Dent(depth).MakeSecondOrder(mesh);
    const double curvedVolume = Volume(mesh);
    ASSERT_TRUE(EaseCurving(mesh));
    for (const Element& element : mesh.volumeElements) {
      EXPECT_LT(element.CalcJacobianBadness(mesh.points), 1e10);
    }
    EXPECT_LT(Volume(mesh), 0.99) << "the dent is gone";
    // Where smoothing suffices, the curved volume stays and no message appears; otherwise both
    // must be the other way round.
    EXPECT_EQ(std::abs(Volume(mesh) - curvedVolume) < 1e-6, reachable);
    EXPECT_EQ(log.Text().find("short of the geometry") == std::string::npos, reachable);
  }
}

TEST_F(SecondOrder, EasingTakesAPlanarEdgeBackFromItsNeighboursAndNoOther) {
  Mesh mesh = SquareMesh(1);
  straight.MakeSecondOrder(mesh);
  // These references are read again after the easing, so nothing in between may add points to the
  // mesh.
  Point3d& bottom = *std::find(mesh.points.begin(), mesh.points.end(), Point3d(0.5, 0, 0));
  Point3d& top = *std::find(mesh.points.begin(), mesh.points.end(), Point3d(0.5, 1, 0));
  // With its middle at height h the edge leaves the corner at slope 4h, here 1.6 against 1 for the
  // diagonal. The top edge bulges outwards, away from its triangle, and so must keep its place
  // exactly.
  bottom.y = 0.4;  // beyond 1/4, the edge leaves a corner across the diagonal
  top.y = 1.2;
  ASSERT_TRUE(EaseCurving(mesh));
  EXPECT_THAT(bottom.y, testing::AllOf(testing::Gt(0), testing::Lt(0.25)));
  EXPECT_EQ(top.y, 1.2);
}

}  // namespace
}  // namespace kelmor
