// Bisection of a mesh with periodic faces: each face stays the copy of its partner.

#include <gmock/gmock.h>

#include <cmath>
#include <set>

#include "mesh/mesh.h"
#include "tests/interface/program.h"
#include "tests/support/mesh_validator.h"

namespace kelmor {
namespace {

class PeriodicBisection : public ProgramTest {};

// A rod through a cell, periodic along it, bisected where a small size is asked for at the two
// ends of the rod: the closure spreads differently over the two faces unless it follows the pairs.
TEST_F(PeriodicBisection, EveryPointOnAPeriodicFaceHasItsPartner) {
  directory.Write("cell.geo", R"(algebraic3d
solid left = plane(0, 0, 0; -1, 0, 0);
solid right = plane(1, 0, 0; 1, 0, 0);
solid box = orthobrick(-1, 0, 0; 2, 1, 1) and left and right;
solid rod = cylinder(0, 0.5, 0.5; 1, 0.5, 0.5; 0.2) and left and right;
solid matrix = box and not rod;
tlo matrix;
tlo rod;
identify periodic left right;
)");
  directory.Write("ends.msz", "1\n0 0.5 0.5 0.05\n0\n");
  const ProgramRun run = RunScript(R"(
    load_geometry cell.geo
    setgranularity 1
    Kl_GenerateMesh
    Kl_LoadMeshSize ends.msz
    Kl_Bisect
    Kl_SaveMesh cell.vol
  )");
  ASSERT_EQ(run.code, 0) << run;
  Mesh mesh;
  ASSERT_TRUE(mesh.Load("cell.vol"));
  EXPECT_THAT(mesh, IsValidVolumeMesh());

  std::set<int> onLeft;
  std::set<int> onRight;
  for (const SurfaceElement& element : mesh.surfaceElements) {
    for (const int point : element.Points()) {
      if (std::abs(mesh.points[point].x) < 1e-9) onLeft.insert(point);
      if (std::abs(mesh.points[point].x - 1) < 1e-9) onRight.insert(point);
    }
  }
  std::set<int> pairedLeft;
  std::set<int> pairedRight;
  for (const auto [a, b] : mesh.GetIdentificationPairs(0)) {
    EXPECT_LT(Dist(mesh.points[a] + Vec3d(1, 0, 0), mesh.points[b]), 1e-9);
    pairedLeft.insert(a);
    pairedRight.insert(b);
  }
  EXPECT_GT(onLeft.size(), 20U);
  EXPECT_EQ(onLeft, pairedLeft);
  EXPECT_EQ(onRight, pairedRight);
}

}  // namespace
}  // namespace kelmor
