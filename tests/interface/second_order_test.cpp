// Middle nodes from the menu and at the end of a job: one operation, so one valid mesh.

#include <gmock/gmock.h>

#include <algorithm>

#include "mesh/mesh.h"
#include "tests/interface/program.h"
#include "tests/support/mesh_validator.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

// At the coarsest fineness, curving its round faces inverts elements unless some middle nodes are
// held back.
constexpr std::string_view flange = R"(algebraic3d
solid base = plane(0, 0, 0; 0, 0, -1);
solid disc = cylinder(0, 0, 0; 0, 0, 1; 3) and plane(0, 0, 0.6; 0, 0, 1);
solid hub = cone(0, 0, 0; 1.6; 0, 0, 2; 1.2) and plane(0, 0, 2; 0, 0, 1);
solid bore = cylinder(0, 0, 0; 0, 0, 1; 0.8);
solid bolts = cylinder(2.3, 0, 0; 2.3, 0, 1; 0.3) or cylinder(-2.3, 0, 0; -2.3, 0, 1; 0.3)
           or cylinder(0, 2.3, 0; 0, 2.3, 1; 0.3) or cylinder(0, -2.3, 0; 0, -2.3, 1; 0.3);
solid flange = (disc or hub) and base and not bore and not bolts;
tlo flange;
)";

class SecondOrder : public ProgramTest {
protected:
  SecondOrder() { directory.Write("flange.geo", flange); }

  /// Every element of the mesh in the file has middle nodes, and none is inverted.
  static void ExpectValidSecondOrder(const std::string& file) {
    Mesh mesh;
    ASSERT_TRUE(mesh.Load(file));
    EXPECT_THAT(mesh, IsValidVolumeMesh());
    EXPECT_TRUE(std::all_of(mesh.volumeElements.begin(), mesh.volumeElements.end(),
                            [](const Element& element) { return element.np == 10; }));
    EXPECT_TRUE(std::all_of(mesh.surfaceElements.begin(), mesh.surfaceElements.end(),
                            [](const SurfaceElement& element) { return element.np == 6; }));
  }
};

TEST_F(SecondOrder, TheCommandEndsWithTheValidMeshOfTheJob) {
  const ProgramRun run = RunScript(R"(
    load_geometry flange.geo
    setgranularity 1
    Kl_GenerateMesh
    Kl_SecondOrder
    Kl_SaveMesh command.vol
    Kl_SecondOrder
    Kl_SaveMesh again.vol
    set options.secondorder 1
    Kl_GenerateMesh
    expect_equal [status outcome] done
    Kl_SaveMesh job.vol
  )");
  ASSERT_EQ(run.code, 0) << run;
  ExpectValidSecondOrder("command.vol");
  EXPECT_TRUE(directory.Read("command.vol") == directory.Read("job.vol"));
  // Smoothing may have left a corner where only the curved element is valid: a mesh that has its
  // middle nodes keeps them.
  EXPECT_TRUE(directory.Read("command.vol") == directory.Read("again.vol"));
}

// A prism's edge has no middle node where its neighbour's has: the faces between them would not
// match, and no solver would notice.
TEST_F(SecondOrder, AMeshWithPrismsIsRefusedUntilTheyAreSplit) {
  const std::string coatedPlate = KELMOR_SOURCE_DIR "/examples/coated-plate.geo";
  directory.Write("kl.opt", "options.secondorder 1\n");
  const ProgramRun batch = Run({coatedPlate, "-silentmode", "-volfilename=out.vol"});
  EXPECT_EQ(batch.code, 1) << batch;
  EXPECT_THAT(batch.console, HasSubstr("prisms and quadrilaterals: their edges would get no "
                                       "middle nodes, and the mesh would not conform"));
  EXPECT_THAT(batch.console, HasSubstr("(Kl_Split2Tets) gives a conforming mesh"));
  EXPECT_FALSE(directory.Has("out.vol") || directory.Has("out.mesh"));

  directory.Write("kl.opt", "");
  const ProgramRun window = RunScript("load_geometry {" + coatedPlate + R"(}
    Kl_GenerateMesh
    Kl_SaveMesh linear.vol
    expect_error Kl_SecondOrder "Refinement failed*"
    Kl_SaveMesh refused.vol
    expect {[read_file linear.vol] eq [read_file refused.vol]}
    Kl_Split2Tets
    Kl_SecondOrder
    Kl_SaveMesh split.vol
  )");
  ASSERT_EQ(window.code, 0) << window;
  ExpectValidSecondOrder("split.vol");
}

// A thin rod through a periodic cell: at the coarsest fineness some middle nodes on the rim of
// its end faces are held back, and their partners on the other face must be held back alike.
TEST_F(SecondOrder, IdentifiedPointsStayImagesOfEachOther) {
  directory.Write("rod.geo", R"(algebraic3d
solid left = plane(5, 5, 5; -1, 0, 0);
solid right = plane(6, 5, 5; 1, 0, 0);
solid rod = cylinder(0, 5.25, 5.5; 1, 5.25, 5.5; 0.1);
solid cell = left and right and orthobrick(4, 5, 5; 7, 5.5, 6) and not rod;
tlo cell;
identify periodic left right;
)");
  const ProgramRun run = RunScript(R"(
    load_geometry rod.geo
    setgranularity 1
    Kl_GenerateMesh
    Kl_SecondOrder
    Kl_SaveMesh rod.vol
  )");
  ASSERT_EQ(run.code, 0) << run;
  ExpectValidSecondOrder("rod.vol");
  Mesh mesh;
  ASSERT_TRUE(mesh.Load("rod.vol"));
  const Array<IndexPair> pairs = mesh.GetIdentificationPairs(0);
  ASSERT_FALSE(pairs.Empty());
  for (const auto [a, b] : pairs) {
    EXPECT_LT(Dist(mesh.points[a] + Vec3d(1, 0, 0), mesh.points[b]), 1e-9)
        << mesh.points[a] << " and " << mesh.points[b];
  }
}

}  // namespace
}  // namespace kelmor
