#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "mesh/io/foreign_mesh.h"
#include "mesh/mesh.h"
#include "tests/interface/program.h"
#include "tests/support/mesh_validator.h"

namespace kelmor {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr std::string_view cube = "algebraic3d solid cube = orthobrick(0,0,0; 1,1,1); tlo cube;\n";
constexpr std::string_view squareCorners = "splinecurves2d 1  4  0 0 1  1 0 1  1 1 1  0 1 1\n";
constexpr std::string_view threeSides = "1 0 2 1 2 1  1 0 2 2 3 1  1 0 2 3 4 1\n";
// Six decimals of coordinates leave too few steps across the elements of so small a ball.
constexpr std::string_view tinyBall = "algebraic3d solid ball = sphere(0,0,0; 1e-5); tlo ball;\n";

/// The unit cube as twelve facets, one of which faces inwards.
std::string CubeWithATurnedFacet() {
  constexpr int corners[12][3] = {{0, 3, 2}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                  {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  std::string text = "solid cube\n";
  for (const auto& facet : corners) {
    text += "facet normal 0 0 0\nouter loop\n";
    for (const int c : facet) {
      text += "vertex " + std::to_string(c & 1) + " " + std::to_string(c >> 1 & 1) + " " +
              std::to_string(c >> 2) + "\n";
    }
    text += "endloop\nendfacet\n";
  }
  return text + "endsolid cube\n";
}

/// A cone of equal sectors round the z axis, its tip at the given height over a base of radius 1,
/// as fans of facets to the tip and to the centre of the base.
std::string ConeFile(int sectors, double height) {
  const auto corner = [&](int i) {
    const double angle = 2 * std::numbers::pi * i / sectors;
    return std::array{std::cos(angle), std::sin(angle), 0.0};
  };
  std::ostringstream text;
  text.precision(17);
  const auto facet = [&](const std::array<std::array<double, 3>, 3>& corners) {
    text << "facet normal 0 0 0\nouter loop\n";
    for (const auto& [x, y, z] : corners) text << "vertex " << x << " " << y << " " << z << "\n";
    text << "endloop\nendfacet\n";
  };
  text << "solid cone\n";
  for (int i = 0; i < sectors; ++i) {
    facet({corner(i), corner(i + 1), {0, 0, height}});
    facet({corner(i + 1), corner(i), {0, 0, 0}});
  }
  text << "endsolid cone\n";
  return text.str();
}

/// The names in the directory that begin with a dot: what a run would leave of files it did not
/// finish.
std::vector<std::string> HiddenFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.')) names.push_back(name);
  }
  return names;
}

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
    directory.Write("turned.stl", CubeWithATurnedFacet());
    directory.Write("tiny.geo", tinyBall);
  }
};

TEST_F(Batch, WritesTheExportAndTheNativeFile) {
  const ProgramRun run = Run({"ignored.geo", "cube.geo", "-silentmode", "-volfilename=3d.vol"});
  ASSERT_EQ(run.code, 0) << run;
  EXPECT_THAT(run.console, StartsWith("KELMOR V4.1\nusing internal Tcl-script\n"));
  EXPECT_THAT(run.console, HasSubstr("\nWrote out.mesh (neutral)\nWrote 3d.vol (native)\n"));

  Mesh native;
  ASSERT_TRUE(native.Load("3d.vol"));
  EXPECT_THAT(native, IsValidVolumeMesh());
  EXPECT_NEAR(Volume(native), 1, 1e-9);
  Mesh exported;
  ASSERT_TRUE(ReadUserFile(exported, "out.mesh"));
  EXPECT_EQ(exported.volumeElements.Size(), native.volumeElements.Size());
}

TEST_F(Batch, NamesAFileWrittenTwiceOnceWithTheFormatItHolds) {
  for (const char* secondName : {"both.vol", "./both.vol"}) {
    const ProgramRun run = Run({"cube.geo", "-silentmode", "-meshfilename=both.vol",
                                std::string("-volfilename=") + secondName});
    ASSERT_EQ(run.code, 0) << run;
    EXPECT_THAT(run.console, Not(HasSubstr("(neutral)")));
    EXPECT_THAT(run.console, HasSubstr(std::string("\nWrote ") + secondName + " (native)\n"));
    Mesh native;
    ASSERT_TRUE(native.Load("both.vol"));
    EXPECT_THAT(native, IsValidVolumeMesh());
    EXPECT_NEAR(Volume(native), 1, 1e-9);
    EXPECT_THAT(HiddenFiles(), testing::IsEmpty());
  }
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

TEST_F(Batch, EndsWithCode1AndLeavesEveryFileAsItWasAfterAnyFailure) {
  struct Failure {
    std::vector<std::string> words;
    bool meshes = false;  ///< Only the writing fails.
  };
  std::filesystem::create_directory("folder");
  const Failure failures[] = {
      {{}},
      {{"missing.geo"}},
      {{"cube.step"}},
      {{"late-error.geo"}},
      {{"nothing.geo"}},
      {{"open.in2d"}},
      {{"turned.stl"}},
      // What can be told before meshing is told then.
      {{"cube.geo", "-meshfiletype=abaqus"}},
      {{"cube.geo", "-meshfilename=no/such/folder.mesh"}},
      {{"cube.geo", "-volfilename=no/such/folder.vol"}},
      {{"cube.geo", "-volfilename=cube.geo/x.vol"}},
      {{"cube.geo", "-volfilename=folder"}},
      {{"cube.geo", "-meshfilename=folder"}},
      // The export is written by then, and must not take the place of the file that was there.
      {{"tiny.geo", "-gran=5"}, true},
      {{"cube.geo", "-volfilename=/dev/full"}, true},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(testing::PrintToString(failure.words));
    directory.Write("out.mesh", "old");
    directory.Write("out.vol", "old");
    std::vector<std::string> arguments = {"-silentmode", "-volfilename=out.vol"};
    arguments.insert(arguments.end(), failure.words.begin(), failure.words.end());
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.code, 1) << run;
    EXPECT_THAT(run.console, HasSubstr("ERROR: "));
    EXPECT_EQ(run.console.find("Meshing done") != std::string::npos, failure.meshes) << run;
    EXPECT_THAT(run.console, Not(HasSubstr("Wrote ")));
    EXPECT_EQ(directory.Read("out.mesh"), "old");
    EXPECT_EQ(directory.Read("out.vol"), "old");
    EXPECT_TRUE(std::filesystem::is_empty("folder"));
    EXPECT_THAT(HiddenFiles(), testing::IsEmpty());
  }
}

// Near the tip of a slender cone the elements round a point wrap round the axis, and smoothing
// sees them in one tangent plane. These cones and finenesses once folded an element at the tip
// over its neighbour, which no repair closed again.
TEST_F(Batch, MeshesSlenderConesAtTheFinenessesThatFoldedTheirTips) {
  struct Cone {
    int sectors;
    double height;
    int fineness;
  };
  // The surface passes push the elements round the first one's fan through those across the axis,
  // which leaves a hole at its tip once more. The last three leave holes at their tips that
  // elements round the tip part, or that run along the line from it; the fan over the last one's
  // hole folds an ear unless each of its corners faces outwards.
  for (const Cone& cone : {Cone{16, 6, 5}, Cone{36, 3, 1}, Cone{48, 5, 2}, Cone{36, 5, 5},
                           Cone{48, 5, 5}, Cone{20, 8, 5}, Cone{12, 8, 1}, Cone{24, 5, 1}}) {
    SCOPED_TRACE(testing::Message() << cone.sectors << " sectors, height " << cone.height
                                    << ", fineness " << cone.fineness);
    directory.Write("cone.stl", ConeFile(cone.sectors, cone.height));
    const ProgramRun run = Run({"cone.stl", "-silentmode", "-gran=" + std::to_string(cone.fineness),
                                "-meshfilename=/dev/null", "-volfilename=cone.vol"});
    ASSERT_EQ(run.code, 0) << run;
    Mesh mesh;
    ASSERT_TRUE(mesh.Load("cone.vol"));
    EXPECT_THAT(mesh, IsValidVolumeMesh());
    const double base = cone.sectors * std::sin(2 * std::numbers::pi / cone.sectors) / 2;
    EXPECT_NEAR(Volume(mesh) / (base * cone.height / 3), 1, 0.2);
  }
}

TEST_F(Batch, NamesWhatIsWrongBeforeItMeshes) {
  const std::pair<std::string, std::string> cases[] = {
      {"-meshfiletype=abaqus",
       "ERROR: -meshfiletype=abaqus is no export format: the formats are "
       "neutral, surface, varn, varnml, varn2d, Abaqus, PERMAS"},
      {"-volfilename=no/such/x.vol",
       "ERROR: cannot write no/such/x.vol: there is no folder no/such"},
      {"-meshfilename=.", "ERROR: cannot write .: it is a folder"},
  };
  for (const auto& [argument, message] : cases) {
    const ProgramRun run = Run({"cube.geo", "-silentmode", argument});
    EXPECT_EQ(run.code, 1) << run;
    EXPECT_THAT(run.console, HasSubstr(message)) << run;
  }
}

TEST_F(Batch, ReplacesTheTargetOfALinkAndWritesADeviceInPlace) {
  directory.Write("target.vol", "old");
  std::filesystem::create_symlink("target.vol", "link.vol");
  const ProgramRun run =
      Run({"cube.geo", "-silentmode", "-meshfilename=/dev/null", "-volfilename=link.vol"});
  ASSERT_EQ(run.code, 0) << run;
  EXPECT_THAT(run.console, HasSubstr("\nWrote /dev/null (neutral)\nWrote link.vol (native)\n"));
  EXPECT_TRUE(std::filesystem::is_symlink("link.vol"));
  Mesh native;
  ASSERT_TRUE(native.Load("target.vol"));
  EXPECT_THAT(native, IsValidVolumeMesh());
  EXPECT_THAT(HiddenFiles(), testing::IsEmpty());
}

}  // namespace
}  // namespace kelmor
