#include <gmock/gmock.h>

#include "mesh/io/foreign_mesh.h"
#include "mesh/mesh.h"
#include "tests/interface/program.h"
#include "tests/support/mesh_validator.h"

namespace kelmor {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr std::string_view cube = "algebraic3d solid cube = orthobrick(0,0,0; 1,1,1); tlo cube;\n";
constexpr std::string_view squareCorners = "splinecurves2d 1  4  0 0 1  1 0 1  1 1 1  0 1 1\n";
constexpr std::string_view threeSides = "1 0 2 1 2 1  1 0 2 2 3 1  1 0 2 3 4 1\n";

class Batch : public ProgramTest {
protected:
  Batch() {
    const std::string corners(squareCorners);
    directory.Write("cube.geo", cube);
    directory.Write("square.in2d", corners + "4 1 0 2 4 1 1 " + std::string(threeSides));
    directory.Write("open.in2d", corners + "3 " + std::string(threeSides));
    directory.Write("late-error.geo", std::string(cube) + "solid = ;\n");
    directory.Write("nothing.geo", "algebraic3d\n");
    directory.Write("cube.step", cube);
  }
};

TEST_F(Batch, WritesTheExportAndTheNativeFile) {
  const ProgramRun run = Run({"ignored.geo", "cube.geo", "-silentmode", "-volfilename=3d.vol"});
  ASSERT_EQ(run.code, 0) << run;
  EXPECT_THAT(run.console, StartsWith("KELMOR V4.1\nusing internal Tcl-script\n"));

  Mesh native;
  ASSERT_TRUE(native.Load("3d.vol"));
  EXPECT_THAT(native, IsValidVolumeMesh());
  EXPECT_NEAR(Volume(native), 1, 1e-9);
  Mesh exported;
  ASSERT_TRUE(ReadUserFile(exported, "out.mesh"));
  EXPECT_EQ(exported.volumeElements.Size(), native.volumeElements.Size());
}

TEST_F(Batch, TakesItsOptionsFromTheOptionsFile) {
  directory.Write("kl.opt", "options.meshsize 0.1\noptions.quad 1\n");
  const ProgramRun run = Run({"square.in2d", "-silentmode", "-volfilename=out.vol",
                              "-meshfilename=a b.mesh2d", "-meshfiletype=varn2d"});
  ASSERT_EQ(run.code, 0) << run;
  EXPECT_TRUE(directory.Has("a b.mesh2d"));
  Mesh mesh;
  ASSERT_TRUE(mesh.Load("out.vol"));
  EXPECT_NEAR(Area(mesh), 1, 1e-9);
  EXPECT_GE(mesh.segments.Size(), 40);
}

TEST_F(Batch, EndsWithCode1AndNoFileAfterAnyFailure) {
  const std::vector<std::vector<std::string>> failures = {
      {},
      {"missing.geo"},
      {"cube.step"},
      {"late-error.geo"},
      {"nothing.geo"},
      {"open.in2d"},
      {"cube.geo", "-meshfiletype=unheard"},
      {"cube.geo", "-meshfilename=no/such/folder.mesh"},
  };
  for (const std::vector<std::string>& words : failures) {
    SCOPED_TRACE(testing::PrintToString(words));
    std::vector<std::string> arguments = {"-silentmode", "-volfilename=out.vol"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.code, 1) << run;
    EXPECT_THAT(run.console, HasSubstr("ERROR: "));
    EXPECT_FALSE(directory.Has("out.mesh") || directory.Has("out.vol"));
  }
  EXPECT_EQ(Run({"cube.geo", "-silentmode", "-volfilename=no/such/folder.vol"}).code, 1);
}

}  // namespace
}  // namespace kelmor
