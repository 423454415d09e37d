/*
 * Runs the volume optimization passes, picked by letter, on small meshes and checks that the
 * results are valid, keep their surface and have the shape the geometry calls for. Helpers build a
 * mesh by hand, fill a surface or shake the inner points; the free function RunPass then rebuilds
 * the surface tables and gives the mesh to a fresh VolumeOptimizer. Some tests build the tables
 * beforehand and call VolumeOptimizer directly, for instance to keep marks set in between. The
 * global multithread.terminate is shared by the tests and reset by the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "foundation/messages/job_status.h"
#include "mesh/meshing_parameters.h"
#include "mesh/validity.h"
#include "meshing/optimize/element_badness.h"
#include "meshing/optimize/optimize_volume.h"
#include "meshing/optimize/volume_optimizer.h"
#include "meshing/volume/mesh_volume.h"
#include "tests/support/captured_output.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/random_geometry.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

class VolumePasses : public testing::Test {
protected:
  // Runs after a failed ASSERT too, so a stop requested in one test does not carry over and keep
  // the passes of the next from working.
  ~VolumePasses() override { multithread.terminate = 0; }

  ScratchDirectory directory;
  CapturedOutput output;
};

void RunPass(Mesh& mesh, char letter, VolumeGoal goal = VolumeGoal::Quality) {
  mesh.BuildSurfaceTables();
  VolumeOptimizer(mesh).RunPass(letter, goal);
}

double Badness(const Mesh& mesh) { return TotalBadness(mesh.points, mesh.volumeElements); }

void AddTet(Mesh& mesh, int a, int b, int c, int d) {
  Element tet(a, b, c, d);
  tet.index = 1;
  mesh.AddVolumeElement(tet);
}

void AddFace(Mesh& mesh, int a, int b, int c) {
  SurfaceElement face(a, b, c);
  face.index = 1;
  mesh.AddSurfaceElement(face);
}

/// n tetrahedra around the edge from point 1 to point 2, which is the axis of a ring of radius 1.
/// The ring's points follow. The face has no surface number, so that all points are fixed.
Mesh Spindle(int n, double halfLength) {
  Mesh mesh;
  mesh.AddFaceDescriptor({0, 1, 0, 0});
  mesh.AddPoint({0, 0, halfLength});
  mesh.AddPoint({0, 0, -halfLength});
  for (int k = 0; k < n; ++k) {
    const double angle = 2 * std::numbers::pi * k / n;
    const int point = mesh.AddPoint({std::cos(angle), std::sin(angle), 0});
    // Ring points are numbered from 3 to n + 2, and the modulo closes the ring: for n = 5 and k =
    // 4, next is 3 + 5 % 5 = 3. Before the last round, next names a point that is added one round
    // later.
    const int next = 3 + (k + 1) % n;
    AddTet(mesh, 1, 2, point, next);
    AddFace(mesh, 1, point, next);
    AddFace(mesh, 2, next, point);
  }
  return mesh;
}

bool HasTetWith(const Mesh& mesh, std::initializer_list<int> points) {
  return std::ranges::any_of(mesh.volumeElements, [&](const Element& tet) {
    return std::ranges::all_of(points, [&](int p) { return std::ranges::count(tet.Points(), p); });
  });
}

/// Moves the inner points at random as far as they go without inverting an element.
Mesh Shaken(Mesh mesh, unsigned seed) {
  RandomGeometry random(seed);
  mesh.BuildSurfaceTables();
  for (const int i : mesh.points.Indices()) {
    // isInverted looks at tetrahedra alone, so a point at a prism or pyramid has to stay put;
    // nothing below would notice if its move broke such an element.
    const auto pinsPoint = [i](const Element& e) {
      return !e.IsTet() && std::ranges::count(e.Points(), i) != 0;
    };
    if (mesh.pointTypes[i] != PointType::Inner) continue;
    if (std::ranges::any_of(mesh.volumeElements, pinsPoint)) continue;
    const Point3d start = mesh.points[i];
    const auto isInverted = [&](const Element& e) {
      return e.IsTet() && e.CalcVolume(mesh.points) < 1e-9;
    };
    Vec3d step = random.Vec();
    // The step shrinks before its first use, so 0.7, 0.49, 0.343 and so on of the random vector
    // are tried until no tetrahedron is below 1e-9. The mesh passed in must not hold a smaller
    // one, or the loop might not end, since the steps only lead back to the start.
    do {
      mesh.points[i] = start + (step *= 0.7);
    } while (std::ranges::any_of(mesh.volumeElements, isInverted));
  }
  return mesh;
}

Mesh Filled(Mesh surface) {
  MeshingParameters parameters;
  EXPECT_EQ(MeshVolume(parameters, surface), VolumeResult::Done);
  return surface;
}

// Coordinates instead of point numbers, so that two meshes still compare equal after a pass has
// renumbered points. The order of faces and corners does count when the lists are compared
// directly.
std::vector<Point3d> SurfaceCorners(const Mesh& mesh) {
  std::vector<Point3d> corners;
  for (const SurfaceElement& face : mesh.surfaceElements) {
    for (const int point : face.Points()) corners.push_back(mesh.points[point]);
  }
  return corners;
}

TEST_F(VolumePasses, NoPassBreaksAMeshOrTouchesItsSurface) {
  unsigned seed = 0;
  for (const Mesh& start : {BoxVolumeMesh(4), Filled(BallSurface(4)), Filled(LShapeSurface(3)),
                            Filled(TwoBoxesSurface(4)), Filled(TorusSurface(8))}) {
    for (const VolumeGoal goal :
         {VolumeGoal::Quality, VolumeGoal::SilentQuality, VolumeGoal::Legality}) {
      Mesh mesh = Shaken(start, ++seed);
      // The mesh is handed on from letter to letter, so a pass also meets what the earlier ones
      // have left behind.
      for (const char letter : std::string_view("tsdcjmcdst")) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", pass " << letter);
        const int stamp = mesh.timeStamp;
        RunPass(mesh, letter, goal);
        ASSERT_THAT(mesh, IsValidVolumeMesh());
        EXPECT_EQ(SurfaceCorners(mesh), SurfaceCorners(start));
        EXPECT_NE(mesh.timeStamp, stamp);
      }
    }
  }
}

TEST_F(VolumePasses, EachPassImprovesAShakenMesh) {
  const Mesh shaken = Shaken(BoxVolumeMesh(5), 1);
  for (const char letter : std::string_view("mjcst")) {
    Mesh mesh = shaken;
    RunPass(mesh, letter);
    EXPECT_LT(Badness(mesh), Badness(shaken)) << letter;
  }
}

TEST_F(VolumePasses, PointsArePlacedAsWellAtAnyScale) {
  const auto badnessAfter = [](Mesh mesh, char letter, double scale) {
    for (Point3d& p : mesh.points) p = Point3d(scale * Vec3d(p));
    RunPass(mesh, letter);
    return Badness(mesh);
  };
  // Its tetrahedra are illegal, so the axis is split; the middle is a poor place for the point.
  Mesh lopsided = Spindle(5, 1);
  lopsided.faceDescriptors[1].surfnr = 1;
  // The axis now runs from z = -1 to z = 4 with its middle at 1.5, while the ring stays at z = 0.
  lopsided.points[1].z = 4;
  const Mesh shaken = Shaken(BoxVolumeMesh(3), 1);
  for (const auto& [mesh, letter] : {std::pair(lopsided, 'd'), {shaken, 'm'}, {shaken, 'j'}}) {
    const double atUnitScale = badnessAfter(mesh, letter, 1);
    for (const double scale : {1e-7, 1e-4, 1e4}) {
      EXPECT_NEAR(badnessAfter(mesh, letter, scale) / atUnitScale, 1, 0.01) << letter << scale;
    }
  }
}

TEST_F(VolumePasses, WhatOnePassHandsToTheNextChangesNoDecision) {
  Mesh together = Shaken(BoxVolumeMesh(4), 1);
  Mesh apart = together;
  // One optimizer serves all passes on the first mesh, while the second mesh gets a new one for
  // each pass. What an optimizer keeps between passes may therefore save work but must not alter
  // points or elements. Shaken has already built the surface tables.
  VolumeOptimizer optimizer(together);
  for (const char letter : std::string_view("cdstscmdtcs")) {
    optimizer.RunPass(letter, VolumeGoal::Quality);
    VolumeOptimizer(apart).RunPass(letter, VolumeGoal::Quality);
    ASSERT_EQ(together.points, apart.points) << letter;
    ASSERT_TRUE(std::ranges::equal(together.volumeElements, apart.volumeElements, {},
                                   &Element::pnum, &Element::pnum))
        << letter;
  }
}

/// Pyramids on the surface of a cube, and two tetrahedra in place of each of the inner ones.
Mesh PyramidsAroundTets() {
  Mesh mesh = BoxVolumeMesh(3, ElementType::Pyramid);
  mesh.BuildSurfaceTables();
  const Array<Element> pyramids = std::exchange(mesh.volumeElements, {});
  for (const Element& pyramid : pyramids) {
    std::array<int, 4> base = {pyramid.PNum(1), pyramid.PNum(2), pyramid.PNum(3), pyramid.PNum(4)};
    // Two pyramids on the same base test the same four points here, so both stay or both are
    // split.
    if (std::ranges::none_of(base, [&](int p) { return mesh.pointTypes[p] == PointType::Inner; })) {
      mesh.AddVolumeElement(pyramid);
      continue;
    }
    // Pyramids that share a base must cut it along the same diagonal. Rotating the smallest point
    // to the front keeps the cyclic order and settles this: 7, 4, 9, 12 becomes 4, 9, 12, 7 and,
    // seen from the other side, 12, 9, 4, 7 becomes 4, 7, 12, 9, so both use the diagonal 4-12.
    std::ranges::rotate(base, std::ranges::min_element(base));
    AddTet(mesh, base[0], base[1], base[2], pyramid.PNum(5));
    AddTet(mesh, base[0], base[2], base[3], pyramid.PNum(5));
  }
  return mesh;
}

std::vector<Point3d> CornersOfOtherKinds(const Mesh& mesh) {
  std::vector<Point3d> corners;
  for (const Element& element : mesh.volumeElements) {
    if (element.IsTet()) continue;
    for (const int point : element.Points()) corners.push_back(mesh.points[point]);
  }
  return corners;
}

TEST_F(VolumePasses, PrismsAndPyramidsAreLeftAlone) {
  for (const Mesh& start :
       {BoxVolumeMesh(3, ElementType::Prism), Shaken(PyramidsAroundTets(), 1)}) {
    Mesh mesh = start;
    for (const char letter : std::string_view("cmjdstcm")) {
      RunPass(mesh, letter);
      ASSERT_THAT(mesh, IsValidVolumeMesh()) << letter;
      ASSERT_TRUE(
          std::ranges::is_permutation(CornersOfOtherKinds(mesh), CornersOfOtherKinds(start)))
          << letter;
    }
  }
}

TEST_F(VolumePasses, SmoothingBringsBackAPointThatLeftItsStar) {
  Mesh mesh = BoxVolumeMesh(2);
  const int centre = mesh.points.Position({0.5, 0.5, 0.5});
  // At z = 1.3 the point is outside the cube and some of its tetrahedra are inverted. Pass 'j' is
  // expected to report that, and 'm' to bring the point back.
  mesh.points[centre] = {0.5, 0.6, 1.3};
  RunPass(mesh, 'j');
  EXPECT_THAT(output.Text(), testing::HasSubstr("el not ok"));
  RunPass(mesh, 'm');
  EXPECT_LT(Dist(mesh.points[centre], {0.5, 0.5, 0.5}), 0.01);
}

TEST_F(VolumePasses, EdgeSwapRemovesALongEdgeAndKeepsAShortOne) {
  for (const int n : {3, 4, 5, 7}) {
    SCOPED_TRACE(n);
    Mesh slim = Spindle(n, 2);
    // Without its surface, the spindle has no illegal tetrahedra that would decide the matter.
    const Array<SurfaceElement> surface = std::exchange(slim.surfaceElements, {});
    RunPass(slim, 's');
    slim.surfaceElements = surface;
    EXPECT_THAT(slim, IsValidVolumeMesh());
    EXPECT_FALSE(HasTetWith(slim, {1, 2}));

    Mesh squat = Spindle(n, 0.3);
    RunPass(squat, 's');
    // With three tetrahedra at the axis, either outcome is accepted.
    EXPECT_TRUE(n == 3 || HasTetWith(squat, {1, 2}));
  }
}

TEST_F(VolumePasses, FaceSwapJoinsCloseApexesUnlessTheElementsAreFixed) {
  Mesh mesh = Spindle(3, 0.2);
  mesh.volumeElements.Clear();
  // The two tetrahedra share the ring triangle 3-4-5 and fill the same spindle surface; their
  // apexes 1 and 2 are 0.4 apart. The swap replaces them by three around the edge 1-2.
  AddTet(mesh, 3, 4, 5, 2);
  AddTet(mesh, 5, 4, 3, 1);
  mesh.BuildSurfaceTables();
  // The marks are set after the tables are built, and the swap is called directly. RunPass below
  // rebuilds the tables, after which the swap is expected to go through.
  mesh.elementFixed.Assign(2, 1);
  VolumeOptimizer(mesh).SwapImprove2(VolumeGoal::Quality);
  EXPECT_EQ(mesh.volumeElements.Size(), 2);
  RunPass(mesh, 't');
  EXPECT_EQ(mesh.volumeElements.Size(), 3);
  EXPECT_THAT(mesh, IsValidVolumeMesh());
}

TEST_F(VolumePasses, RecoveryGivesUpShapeForAMissingFace) {
  for (const int n : {3, 4, 6}) {
    Mesh mesh = Spindle(n, 0.3);
    // No tetrahedron around the axis has all three of these ring points, so the face can appear
    // only if the axis goes, although the squat shape favours keeping it for n above 3.
    mesh.openElements.Append({3, 4, 5});
    for (const int point : mesh.points.Indices()) mesh.AddLockedPoint(point);
    mesh.surfaceElements.Clear();
    RunPass(mesh, 's', VolumeGoal::RecoverFaces);
    EXPECT_TRUE(HasTetWith(mesh, {3, 4, 5})) << n;
  }
}

TEST_F(VolumePasses, RecoveryNeverInvertsATetEvenInPlaceOfAFlatOne) {
  // Point 4 lies on the axis, which makes two tetrahedra flat. The edge from 3 to 5 passes beyond
  // it, outside the shell.
  Mesh mesh = Spindle(4, 1);
  mesh.points[3] = {1, 0.3, 0};
  mesh.points[4] = {0, 0, 0};
  mesh.points[5] = {-1, 0.3, 0};
  // Swapping the axis away in favour of 3-5-6 would also need the triangle 3-4-5, which turns the
  // other way: seen along the axis, twice its signed area is -0.6, against 2.6 for 3-5-6.
  mesh.openElements.Append({3, 5, 6});
  for (const int point : mesh.points.Indices()) mesh.AddLockedPoint(point);
  RunPass(mesh, 's', VolumeGoal::RecoverFaces);
  // Zero is allowed, as the flat tetrahedra may stay.
  for (const Element& tet : mesh.volumeElements) EXPECT_GE(tet.CalcVolume(mesh.points), 0);
}

TEST_F(VolumePasses, CombineCollapsesAShortEdge) {
  Mesh mesh = BoxVolumeMesh(3);
  mesh.BuildSurfaceTables();
  const int inner = mesh.pointTypes.Position(PointType::Inner);
  mesh.points[inner].x += 0.32;
  const int before = mesh.points.Size();
  RunPass(mesh, 'c');
  EXPECT_LT(mesh.points.Size(), before);
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  EXPECT_GT(MinDihedralAngle(mesh), 12);
}

TEST_F(VolumePasses, TetsThatFoldOverTheSurfaceAreSplitAway) {
  Mesh mesh = Spindle(5, 1);
  // Each tetrahedron carries two triangles of face 1 that meet at a ring edge; once the face has a
  // surface number, all five count as illegal.
  mesh.faceDescriptors[1].surfnr = 1;
  mesh.BuildSurfaceTables();
  ASSERT_EQ(mesh.MarkIllegalElements(), 5);
  RemoveIllegalElements(mesh);
  EXPECT_EQ(mesh.MarkIllegalElements(), 0);
  // Two ends and five ring points make seven; the removal adds one.
  EXPECT_EQ(mesh.points.Size(), 8);
  EXPECT_THAT(mesh, IsValidVolumeMesh());
}

TEST_F(VolumePasses, ATetThatIsFlatButForRoundingIsSplitAway) {
  // The axis lies just behind the two faces at the ring's first edge, as a square's diagonal does.
  Mesh mesh = Spindle(4, 1);
  // The edge between the first two ring points passes 1e-7 in front of the axis, so their
  // tetrahedron has a volume of about 6.7e-8: positive, which keeps the mesh valid, but nearly
  // flat.
  mesh.points[3] = {1e-7, -1, 0};
  mesh.points[4] = {1e-7, 1, 0};
  mesh.points[5] = {-1, 0.5, 0};
  mesh.points[6] = {-1, -0.5, 0};
  ASSERT_THAT(mesh, IsValidVolumeMesh());
  mesh.BuildSurfaceTables();
  VolumeOptimizer(mesh).RunPass('d', VolumeGoal::Quality);
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  EXPECT_GT(MinDihedralAngle(mesh), 5);
}

TEST_F(VolumePasses, RemovalOfIllegalTetsEndsWhenSomeMustStay) {
  // On one face and without segments, its sides are pieces of one smooth surface, folded over.
  Mesh mesh = TetSurface();
  for (Segment& segment : mesh.segments) segment.Delete();
  for (SurfaceElement& side : mesh.surfaceElements) side.index = 1;
  AddTet(mesh, 1, 2, 3, 4);
  if (mesh.volumeElements[1].CalcVolume(mesh.points) < 0)
    mesh.volumeElements[1].pnum = {2, 1, 3, 4};
  // The call must return although the one tetrahedron stays illegal.
  RemoveIllegalElements(mesh);
  EXPECT_EQ(mesh.MarkIllegalElements(), 1);
}

/// A double pyramid over the square (0, 0)-(1, 1) whose fourth corner lies `lift` above its plane.
/// The tetrahedron of the four square corners is flat, and each of its faces carries one of the
/// pyramids' tetrahedra: all points lie on the surface, so no smoothing can help.
Mesh DoublePyramidAroundAFlatTet(double lift) {
  Mesh mesh;
  mesh.AddFaceDescriptor({1, 1, 0, 0});
  for (const Point3d& p : {Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(1, 1, 0),
                           Point3d(0, 1, lift), Point3d(0.5, 0.5, 1), Point3d(0.5, 0.5, -1)}) {
    mesh.AddPoint(p);
  }
  const auto addPositive = [&](int a, int b, int c, int d) {
    if (TetVolume(mesh.points[a], mesh.points[b], mesh.points[c], mesh.points[d]) < 0)
      std::swap(a, b);
    AddTet(mesh, a, b, c, d);
  };
  addPositive(1, 2, 3, 4);
  for (const auto& [a, b, c] : {std::array{1, 2, 3}, {1, 3, 4}, {1, 2, 4}, {2, 3, 4}}) {
    const Point3d& p = mesh.points[a];
    Vec3d outward = Cross(mesh.points[b] - p, mesh.points[c] - p);
    // The corner numbers add up to 10, so 10 - a - b - c is the fourth corner, and the normal is
    // turned away from it. For a small positive lift, 1-2-3 and 1-3-4 face down and get apex 6,
    // while 1-2-4 and 2-3-4 face up and get apex 5. With a lift of zero this product would have no
    // sign to go by.
    if (outward * (mesh.points[10 - a - b - c] - p) > 0) outward *= -1;
    addPositive(a, b, c, outward.z > 0 ? 5 : 6);
  }
  for (int k = 1; k <= 4; ++k) {
    AddFace(mesh, k, k % 4 + 1, 5);
    AddFace(mesh, k % 4 + 1, k, 6);
  }
  return mesh;
}

bool HasFlatTet(const Mesh& mesh) {
  return std::ranges::any_of(mesh.volumeElements,
                             [&](const Element& tet) { return IsFlatTet(mesh.points, tet); });
}

TEST_F(VolumePasses, OptimisationLeavesNoFlatTetEvenWhenItsPassesWould) {
  Mesh mesh = DoublePyramidAroundAFlatTet(1e-9);
  ASSERT_THAT(mesh, IsValidVolumeMesh());
  ASSERT_TRUE(HasFlatTet(mesh));
  // The flat tetrahedron still has a positive volume of about 1.7e-10, so it passes the validity
  // check above but not VerifyMesh.
  EXPECT_FALSE(VerifyMesh(mesh));
  EXPECT_NE(output.Text().find("is flat"), std::string::npos);

  MeshingParameters parameters;
  // Smoothing cannot help while all six points lie on the surface, so the flat tetrahedron has to
  // be removed by OptimizeVolume beyond the pass named here.
  parameters.optstring3d = "m";
  OptimizeVolume(parameters, mesh);
  EXPECT_FALSE(HasFlatTet(mesh));
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  // Two pyramids of base 1 and height 1 hold 1/3 each.
  EXPECT_NEAR(Volume(mesh), 2.0 / 3, 1e-8);
  EXPECT_TRUE(VerifyMesh(mesh));
}

TEST_F(VolumePasses, AFlatTetThatNothingCanRemoveIsReported) {
  Mesh mesh = TetSurface();
  // This tetrahedron is the whole mesh, so it has no neighbour to be swapped with. RemoveFlatTets
  // returns the number left over.
  mesh.points[4] = {0, 0, 1e-8};
  AddTet(mesh, 1, 2, 3, 4);
  if (mesh.volumeElements[1].CalcVolume(mesh.points) < 0)
    mesh.volumeElements[1].pnum = {2, 1, 3, 4};
  EXPECT_EQ(RemoveFlatTets(mesh), 1);
  EXPECT_NE(output.Text().find("flat tetrahedra could not be removed"), std::string::npos);
  EXPECT_FALSE(VerifyMesh(mesh));
}

TEST_F(VolumePasses, AMeshWithoutFlatTetsIsLeftAsItIs) {
  const Mesh start = Shaken(BoxVolumeMesh(3), 2);
  Mesh mesh = start;
  EXPECT_EQ(RemoveFlatTets(mesh), 0);
  EXPECT_EQ(mesh.points, start.points);
  // Compared without a tolerance, so that even a tiny change of shape shows.
  EXPECT_EQ(Badness(mesh), Badness(start));
}

TEST_F(VolumePasses, AStopLeavesTheMeshAsItIs) {
  const Mesh start = Shaken(BoxVolumeMesh(3), 1);
  // Set before a pass starts, so a pass has to heed the flag before its first change.
  multithread.terminate = 1;
  for (const char letter : std::string_view("mjcdst")) {
    Mesh mesh = start;
    RunPass(mesh, letter);
    EXPECT_EQ(Badness(mesh), Badness(start)) << letter;
  }
}

}  // namespace
}  // namespace kelmor
