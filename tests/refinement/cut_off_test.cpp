/*
 * Cuts a ball out of a box mesh, checks that no remaining element has a corner in or on the ball,
 * and then lets volume meshing fill the gap between them.
 */
#include "refinement/cut_off.h"

#include "mesh/meshing_parameters.h"
#include "meshing/volume/mesh_volume.h"
#include "tests/refinement/refinement_fixture.h"

namespace kelmor {
namespace {

using CutOff = RefinementTest;

TEST_F(CutOff, LeavesAGapThatVolumeMeshingFillsAroundTheInsertedBody) {
  Mesh ball = BallSurface(6, 0.2);
  for (Point3d& p : ball.points) p += Vec3d(0.5, 0.5, 0.5);
  ball.CalcLocalH();
  Mesh mesh = BoxVolumeMesh(12);

  CutOffAndCombine(mesh, ball);
  EXPECT_GT(Volume(mesh), 0.5);
  for (const Element& element : mesh.volumeElements) {
    for (const int point : element.Points())
      ASSERT_GT(Dist(mesh.points[point], {0.5, 0.5, 0.5}), 0.2);
  }

  MeshingParameters parameters;
  ASSERT_EQ(MeshVolume(parameters, mesh), VolumeResult::Done) << output.Text();
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  // What is left is the unit cube less the ball, measured by its faceted surface.
  EXPECT_NEAR(Volume(mesh), 1 - EnclosedVolume(ball), 1e-9);
}

}  // namespace
}  // namespace kelmor
