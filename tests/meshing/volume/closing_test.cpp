#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <utility>

#include "foundation/messages/job_status.h"
#include "mesh/meshing_parameters.h"
#include "meshing/volume/mesh_volume.h"
#include "meshing/volume/meshing3.h"
#include "tests/support/captured_output.h"
#include "tests/support/hard_shapes.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

/// The corners of every surface element, in an order that renumbering does not change.
std::vector<std::vector<double>> SurfaceCoordinates(const Mesh& mesh) {
  std::vector<std::vector<double>> all;
  for (const SurfaceElement& element : mesh.surfaceElements) {
    std::vector<double>& coordinates = all.emplace_back();
    for (const int i : element.Points()) {
      coordinates.insert(coordinates.end(), {mesh.points[i].x, mesh.points[i].y, mesh.points[i].z});
    }
  }
  std::sort(all.begin(), all.end());
  return all;
}

int CountElements(const Mesh& mesh, ElementType type) {
  return int(std::count_if(mesh.volumeElements.begin(), mesh.volumeElements.end(),
                           [&](const Element& element) { return element.type == type; }));
}

/// Rolls a sheet up about an axis that is oblique to its cells, which warps its quadrilaterals.
Mesh RolledUp(Mesh mesh) {
  constexpr double radius = 0.5;
  for (Point3d& p : mesh.points) {
    const double angle = (0.8 * p.x + 0.6 * p.y) / radius;
    p = {(radius + p.z) * std::sin(angle), 0.8 * p.y - 0.6 * p.x, (radius + p.z) * std::cos(angle)};
  }
  return mesh;
}

/// The mirror image in the plane y = 0, its faces turned to face out again.
Mesh Mirrored(Mesh mesh) {
  for (Point3d& p : mesh.points) p.y = -p.y;
  for (SurfaceElement& face : mesh.surfaceElements) face.Invert();
  return mesh;
}

class Closing : public testing::Test {
protected:
  /// Whatever is reported as filled must be filled exactly, behind an unchanged surface.
  static VolumeResult Fill(Mesh& mesh, bool delaunay) {
    const Mesh surface = mesh;
    MeshingParameters parameters;
    parameters.delaunay = delaunay;
    const VolumeResult result = MeshVolume(parameters, mesh);
    EXPECT_EQ(SurfaceCoordinates(mesh), SurfaceCoordinates(surface));
    if (result != VolumeResult::Done) return result;

    EXPECT_THAT(mesh, IsValidVolumeMesh());
    const bool hasWarpedFaces = CountElements(mesh, ElementType::Prism) > 0;
    for (const int domain : IndexRange(1, mesh.GetNDomains())) {
      EXPECT_NEAR(Volume(mesh, domain) / EnclosedVolume(surface, domain), 1,
                  hasWarpedFaces ? 1e-3 : 1e-9);
    }
    return result;
  }

  // A failed attempt saves the mesh in the current directory.
  const ScratchDirectory directory;
  const CapturedOutput output;
};

TEST_F(Closing, FillsEveryKindOfBodyWithAndWithoutDelaunay) {
  const auto solid = [](int, int, int) { return 1; };
  const std::pair<std::string_view, Mesh> bodies[] = {
      {"one tetrahedron", TetSurface()},
      {"cube", BoxSurface(5)},
      {"ball", BallSurface(5)},
      {"re-entrant", LShapeSurface(3)},
      {"ring", TorusSurface(7)},
      {"twisted", TwistedPrismSurface()},
      {"twisted tube", TorusSurface(3)},
      {"hollow", HollowBoxSurface(2)},
      {"thin", VoxelSurface({8, 8, 1}, {1, 1, 0.01}, solid)},
      {"thin and curved", RolledUp(VoxelSurface({8, 8, 1}, {1, 1, 0.03}, solid))},
      {"strongly graded", GradedBallSurface(8, 30)},
      {"two domains", TwoBoxesSurface(3)}};
  for (const auto& [name, surface] : bodies) {
    for (const bool delaunay : {true, false}) {
      SCOPED_TRACE(Join(name, delaunay ? ", with" : ", without", " Delaunay"));
      Mesh mesh = surface;
      EXPECT_EQ(Fill(mesh, delaunay), VolumeResult::Done);
    }
  }
}

/// A tube of layers, each turned against the last (`TwistedTubeSurface`).
struct Tube {
  Mesh Surface() const {
    Mesh mesh = TwistedTubeSurface(sides, layers, turnDegrees, layerHeight, holeRadius);
    return mirrored ? Mirrored(std::move(mesh)) : mesh;
  }

  int sides;
  int layers;
  double turnDegrees;
  double layerHeight;
  // Turned the other way with the same folds inwards: no inner point sees the base face and
  // enough faces round it, so a point goes in close behind the base face.
  bool mirrored = false;
  // A hole whose wall is close to the outer one: a tetrahedron from a face of one wall must not
  // reach through the other, which belongs to another part of the front.
  double holeRadius = 0;
};

std::ostream& operator<<(std::ostream& out, const Tube& tube) {
  return out << tube.sides << " sides, " << tube.layers << " layers of " << tube.layerHeight
             << " turned by " << tube.turnDegrees << (tube.mirrored ? ", mirrored" : "")
             << ", hole " << tube.holeRadius;
}

// Turned layers leave no point inside that sees every face, and no tetrahedron on the corners
// alone fits, so the cavity takes several points inside it.
TEST_F(Closing, FillsTubesOfTurnedLayers) {
  for (const Tube& tube :
       {Tube{3, 1, 35, 1}, Tube{3, 2, 35, 1}, Tube{3, 3, 35, 1}, Tube{3, 2, 45, 1},
        Tube{3, 3, 45, 0.5}, Tube{6, 8, 20, 0.5}, Tube{5, 5, 30, 0.5, true},
        // Slightly turned layers leave long, thin cavities; strongly turned ones, narrow wedges.
        Tube{3, 8, 10, 1}, Tube{3, 20, 10, 1}, Tube{3, 10, 10, 1, true}, Tube{4, 20, 10, 0.5},
        Tube{5, 10, 30, 1}, Tube{5, 20, 45, 1}, Tube{4, 8, 20, 1, true}, Tube{5, 15, 35, 0.5, true},
        // Many sides and low layers: long, flat wedges between the folds.
        Tube{12, 8, 30, 0.2}, Tube{6, 10, 35, 0.35}, Tube{8, 6, 44, 0.17, true, 0.8},
        Tube{12, 10, 39, 0.12, true, 0.9},
        // Turned further than the corners are apart: the first tetrahedra on the folds leave
        // wedges that nothing closes, unless they are kept from it.
        Tube{11, 7, 39.4, 0.287}, Tube{8, 6, 31.5, 0.363}, Tube{6, 10, 36.4, 0.211},
        Tube{9, 5, 36.1, 0.192},
        // Walls of needles, whose short edges are a third of the long ones that set the size: no
        // cell centre is clear of them, and the Delaunay fill would have no point inside.
        Tube{10, 12, 36.9, 0.194, true},
        // Walls whose faces no empty sphere passes through, so the Delaunay fill keeps next to
        // nothing. Each attempt of the front leaves open faces all over the walls, and the repair
        // must not take away every tetrahedron at their corners, or the next attempt starts
        // again from the surface.
        Tube{24, 10, 30, 0.1}, Tube{5, 11, 30.8, 0.123},
        // A few open faces left between close walls: the cavity that sparing those tetrahedra
        // leaves is refilled the same way, so there they all go.
        Tube{9, 11, 27.9, 0.1, false, 0.822}}) {
    for (const bool delaunay : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << tube << (delaunay ? ", with" : ", without") << " Delaunay");
      Mesh mesh = tube.Surface();
      EXPECT_EQ(Fill(mesh, delaunay), VolumeResult::Done);
    }
  }
}

// The diagonals of the walls are nearly as long as the tube is wide, and they set the size. A tree
// that coarse leaves the Delaunay fill a point or two inside, or none, and the front spans the tube
// from wall to wall. The front alone stalls in some of these, as below.
TEST_F(Closing, TheDelaunayFillPutsEnoughPointsIntoTubesOfTurnedLayers) {
  for (const Tube& tube :
       {Tube{11, 9, 36.3, 0.23}, Tube{10, 7, 38, 0.183}, Tube{12, 5, 39.6, 0.175},
        Tube{9, 12, 37.8, 0.113}, Tube{12, 11, 37.4, 0.127}, Tube{9, 9, 33.5, 0.135, true},
        Tube{11, 9, 39, 0.369, true}, Tube{11, 10, 37.4, 0.345, true}}) {
    SCOPED_TRACE(tube);
    Mesh mesh = tube.Surface();
    EXPECT_EQ(Fill(mesh, true), VolumeResult::Done);
  }
}

// Walls of needles between folds that the rules give up on: a repair that only cuts the cavity
// wider leaves the next attempt to fill it the same way and stall in it again, so every attempt
// must be able to put points inside it.
TEST_F(Closing, TheFrontAloneFillsTubesOfTurnedLayersWhoseCavitiesTheRulesGiveUpOn) {
  for (const Tube& tube : {Tube{10, 7, 38, 0.183}, Tube{8, 11, 38.9, 0.136},
                           Tube{9, 9, 33.5, 0.135, true}, Tube{16, 12, 30, 0.15}}) {
    SCOPED_TRACE(tube);
    Mesh mesh = tube.Surface();
    EXPECT_EQ(Fill(mesh, false), VolumeResult::Done);
  }
}

TEST_F(Closing, FillsRandomBodies) {
  int filled = 0;
  for (unsigned seed = 1; seed <= 100; seed++) {
    SCOPED_TRACE(seed);
    Mesh mesh = RandomSurface(seed);
    filled += Fill(mesh, true) == VolumeResult::Done;
  }
  EXPECT_GE(filled, 98);
}

// The outer four faces alone are a small closed group with an inner point.
TEST_F(Closing, AnInnerPointDoesNotMeshOverAVoid) {
  Mesh mesh = TetSurface();
  for (const int i : mesh.points.Indices()) {
    mesh.AddPoint(Point3d(0.15, 0.15, 0.15) + 0.2 * Vec3d(mesh.points[i]));
  }
  for (const int i : mesh.surfaceElements.Indices()) {
    SurfaceElement face = mesh.surfaceElements[i];
    for (int& point : face.Points()) point += 4;
    face.Invert();
    mesh.AddSurfaceElement(face);
  }
  MeshingParameters parameters;
  parameters.delaunay = false;
  parameters.innerpointclass = 1;
  ASSERT_EQ(MeshVolume(parameters, mesh), VolumeResult::Done);
  EXPECT_THAT(mesh, IsValidVolumeMesh());
}

TEST_F(Closing, AnIdentifiedLayerIsAllPrisms) {
  for (Mesh mesh : {SheetSurface(1, 0.3), SheetSurface(5, 0.002), RolledUp(SheetSurface(5, 0.1)),
                    RolledUp(SheetSurface(4, 0.001))}) {
    ASSERT_EQ(Fill(mesh, true), VolumeResult::Done);
    EXPECT_EQ(CountElements(mesh, ElementType::Prism), mesh.volumeElements.Size());
  }
}

TEST_F(Closing, ALayerThatEndsInsideTheBodyIsCappedWithPyramids) {
  const Mesh body = SheetWithWallSurface(6, 0.05);
  for (const Mesh& surface : {body, RolledUp(body), SheetWithWallSurface(6, 0.003)}) {
    for (const bool delaunay : {true, false}) {
      Mesh mesh = surface;
      ASSERT_EQ(Fill(mesh, delaunay), VolumeResult::Done);
      EXPECT_EQ(CountElements(mesh, ElementType::Prism), 2 * 4 * 6);
      EXPECT_EQ(CountElements(mesh, ElementType::Pyramid), 6);
    }
  }
}

TEST_F(Closing, TheRimOfAnEmbeddedLayerIsCappedWithPyramids) {
  Mesh mesh = SheetSurface(3, 0.02);
  for (FaceDescriptor& face : mesh.faceDescriptors) face.domout = 2;
  const int sheetPoints = mesh.points.Size();
  const int outside = mesh.AddFaceDescriptor({7, 2, 0, 0});
  const Mesh box = BoxSurface(2, {9, 9, 9});
  for (const Point3d& p : box.points) mesh.AddPoint(p - Vec3d(4, 4, 4));
  for (SurfaceElement face : box.surfaceElements) {
    for (int& point : face.Points()) point += sheetPoints;
    face.index = outside;
    mesh.AddSurfaceElement(face);
  }
  ASSERT_EQ(Fill(mesh, true), VolumeResult::Done);
  EXPECT_EQ(CountElements(mesh, ElementType::Prism), 2 * 3 * 3);
  EXPECT_EQ(CountElements(mesh, ElementType::Pyramid), 4 * 3);
}

TEST_F(Closing, QuadrilateralsWithoutIdentifiedPointsStayOpen) {
  Mesh mesh = BoxSurface(2, {1, 1, 1}, Cells::Quads);
  EXPECT_EQ(Fill(mesh, true), VolumeResult::OpenQuads);
  EXPECT_TRUE(mesh.volumeElements.Empty());
}

TEST_F(Closing, TheFrontStopsWhenAskedToAndGoesOnFromThere) {
  struct StopAtTenElements : PlotStatistics3d {
    void Plot(const VolumeMeshingProgress& progress) override {
      if (progress.elementCount >= 10 && !std::exchange(hasStopped, true))
        multithread.terminate = 1;
    }
    bool hasStopped = false;
  } printer;

  Mesh mesh = BoxSurface(2);
  mesh.CalcLocalH();
  Meshing3 mesher(printer);
  for (const int i : mesh.points.Indices()) mesher.AddPoint(mesh.points[i], i);
  for (const SurfaceElement& face : mesh.surfaceElements) mesher.AddBoundaryElement(face);
  MeshingParameters parameters;
  parameters.ruletolerance = 5;
  parameters.classlimit = 15;

  EXPECT_FALSE(mesher.AdvanceFront(mesh, parameters));
  multithread.terminate = 0;
  EXPECT_LT(mesh.volumeElements.Size(), 15);
  EXPECT_TRUE(mesher.AdvanceFront(mesh, parameters));
  EXPECT_NEAR(Volume(mesh), 1, 1e-12);
}

}  // namespace
}  // namespace kelmor
