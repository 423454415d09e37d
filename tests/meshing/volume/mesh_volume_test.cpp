/*
 * Runs MeshVolume, the driver for filling a whole mesh, on surfaces it must refuse, fail on or
 * fill, and checks the returned VolumeResult, the printed text and the elements left behind. Later
 * tests go on to OptimizeVolume and judge the quality and repeatability of the result. The fixture
 * gives each test its own parameters, captured output and scratch directory. The stop flag in
 * multithread is shared by the whole process, so the fixture resets it.
 */
#include "meshing/volume/mesh_volume.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "foundation/messages/job_status.h"
#include "mesh/meshing_parameters.h"
#include "meshing/optimize/optimize_volume.h"
#include "tests/support/captured_output.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

class VolumeDriver : public testing::Test {
protected:
  // Runs even when a test fails half way. Without it, a stop requested by one test would make the
  // tests after it return early with Done.
  ~VolumeDriver() override { multithread.terminate = 0; }

  ScratchDirectory directory;
  CapturedOutput output;
  MeshingParameters parameters;
};

TEST_F(VolumeDriver, RefusesASurfaceWithAHole) {
  Mesh mesh = TwoBoxesSurface(2);
  mesh.surfaceElements.DeleteLast();
  EXPECT_EQ(MeshVolume(parameters, mesh), VolumeResult::InconsistentSurface);
  EXPECT_THAT(output.Text(), HasSubstr("Surface mesh not consistend"));
  EXPECT_TRUE(mesh.volumeElements.Empty());
}

// Surfaces of a few triangles, as a loaded one can be, that enclose more than ten million
// tetrahedra of the mesh size. Each of the two unit cubes side by side, as two subdomains, would
// need only 6.4 million.
TEST_F(VolumeDriver, RefusesAVolumeOfMoreTetrahedraThanCanBeMadeBeforeItFillsIt) {
  // A regular tetrahedron of edge h has a volume of about h^3 / 8.49. At h = 0.011 a unit cube
  // holds 6.4 million of them and both cubes 12.8 million, so the second case is refused only if
  // the domains are added up.
  const std::pair<Mesh, double> cases[] = {{BoxSurface(1, {3e5, 3e5, 3e5}), 1000},
                                           {TwoBoxesSurface(1), 0.011}};
  for (auto [mesh, size] : cases) {
    parameters.meshsize = size;
    EXPECT_EQ(MeshVolume(parameters, mesh), VolumeResult::TooManyElements) << size;
    EXPECT_THAT(output.Text(), HasSubstr("The volume would need about "));
    EXPECT_TRUE(mesh.volumeElements.Empty());
  }
}

TEST_F(VolumeDriver, FailsOnQuadrilateralsWithoutIdentifiedPoints) {
  Mesh mesh = BoxSurface(2, {1, 1, 1}, Cells::Quads);
  EXPECT_EQ(MeshVolume(parameters, mesh), VolumeResult::OpenQuads);
  EXPECT_THAT(output.Text(), HasSubstr("mesh has still open quads"));
}

TEST_F(VolumeDriver, GivesUpOnASurfaceThatIsInsideOut) {
  Mesh mesh = BallSurface(2);
  // The surface stays closed, so it gets past the consistency check, and the failure shows as
  // faces that remain open.
  for (SurfaceElement& face : mesh.surfaceElements) face.Invert();
  EXPECT_EQ(MeshVolume(parameters, mesh), VolumeResult::OpenFaces);
  EXPECT_TRUE(directory.Has("tmp.vol"));
}

TEST_F(VolumeDriver, AStopIsNoFailure) {
  multithread.terminate = 1;
  // Quadrilaterals would otherwise end in OpenQuads, so Done shows that the stop takes precedence
  // over that failure too.
  for (const Cells cells : {Cells::Triangles, Cells::Quads}) {
    Mesh mesh = BoxSurface(2, {1, 1, 1}, cells);
    EXPECT_EQ(MeshVolume(parameters, mesh), VolumeResult::Done);
    EXPECT_TRUE(mesh.volumeElements.Empty());
  }
}

TEST_F(VolumeDriver, FillsOnlyWhatIsMissingWhenRunAgain) {
  Mesh mesh = TwoBoxesSurface(4);
  ASSERT_EQ(MeshVolume(parameters, mesh), VolumeResult::Done);
  EXPECT_EQ(parameters.classlimit, 15);
  EXPECT_EQ(parameters.ruletolerance, 5);

  for (Element& tet : mesh.volumeElements) {
    // Judges by the first corner alone, which leaves a ragged cavity inside the second box. The
    // second run must close it against the remaining tetrahedra as well as the surface. The first
    // box ends at x = 1 and loses nothing.
    if (mesh.points[tet.PNum(1)].x > 1.5) tet.Delete();
  }
  ASSERT_EQ(MeshVolume(parameters, mesh), VolumeResult::Done);
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  EXPECT_NEAR(Volume(mesh, 2), 1, 1e-12);
}

TEST_F(VolumeDriver, OptimisedCubesAndBallsHaveNoSmallDihedralAngle) {
  parameters.optsteps3d = 5;
  for (Mesh mesh : {BoxSurface(4), BoxSurface(9), BallSurface(3), BallSurface(4), BallSurface(6),
                    BallSurface(10)}) {
    ASSERT_EQ(MeshVolume(parameters, mesh), VolumeResult::Done);
    RemoveIllegalElements(mesh);
    OptimizeVolume(parameters, mesh);
    EXPECT_THAT(mesh, IsValidVolumeMesh());
    EXPECT_GT(MinDihedralAngle(mesh), 12);
  }
}

// The power that the optimiser is given must not outlast it: the next mesh would be swapped and
// repaired by that power, and a run would depend on those before it.
TEST_F(VolumeDriver, MeshesAlikeAfterAnOptimisationAtAnotherPower) {
  // Captures parameters by reference, so each call uses the power set at that moment. It is 2
  // again before the last call, and a difference could then come only from state that
  // OptimizeVolume left behind.
  const auto meshed = [&] {
    Mesh mesh = BoxSurface(4);
    EXPECT_EQ(MeshVolume(parameters, mesh), VolumeResult::Done);
    return mesh;
  };
  const auto corners = [](const Mesh& mesh) {
    std::vector<std::array<int, 4>> tets;
    for (const Element& tet : mesh.volumeElements) {
      tets.push_back({tet.PNum(1), tet.PNum(2), tet.PNum(3), tet.PNum(4)});
    }
    return tets;
  };
  const Mesh first = meshed();
  Mesh optimised = meshed();
  parameters.opterrpow = 4;
  OptimizeVolume(parameters, optimised);
  parameters.opterrpow = 2;
  const Mesh again = meshed();
  EXPECT_EQ(again.points, first.points);
  // Compares corner numbers in order, so the same tetrahedra in another sequence would fail as
  // well.
  EXPECT_EQ(corners(again), corners(first));
}

}  // namespace
}  // namespace kelmor
