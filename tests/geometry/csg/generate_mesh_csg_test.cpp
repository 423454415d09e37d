/*
 * Runs the whole path from CSG statements to a finished volume mesh and checks the outcome, the
 * messages and the mesh itself. A test parses a model, sets the global meshingParameters where the
 * starting options do not suit, and runs a range of steps from 1 to 6 on the mesh slot, which
 * keeps its mesh between runs. Steps up to 2 give the edges, step 3 the surface, and step 5 fills
 * the volume. Meshes are judged by validity and by volume against a formula or a sampled estimate.
 * Later tests cover refusals, repeated and stopped steps, surfaces without a model, and very small
 * and large sizes.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <numbers>
#include <regex>
#include <set>
#include <utility>

#include "geometry/csg/meshing/model_checks.h"
#include "refinement/cut_off.h"
#include "tests/geometry/csg/csg_fixture.h"
#include "tests/geometry/csg/random_parts.h"
#include "tests/support/hard_shapes.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

constexpr double pi = std::numbers::pi;
// The share of the volume that flat elements may lose or gain on curved faces.
constexpr double flat = 1e-9;
// Flat triangles cut across a curved face, and more so at a coarse size: a volume of 16/3 may come
// out between about 4.91 and 5.76.
constexpr double curved = 0.08;

// The volume is the exact one of the solid, and the tolerance is a share of it, not an amount.
struct Shape {
  const char* name;
  std::string solid;
  double volume;
  double tolerance;
};

// GoogleTest finds this by argument lookup, and PrintToStringParamName makes the test's name from
// what it prints. Each name must therefore be unique and consist of letters, digits and
// underscores.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

const Shape shapes[] = {
    {"Ball", "sphere(0.3,-0.2,0.1;1)", 4 * pi / 3, 0.15},
    {"HollowBlock", "orthobrick(-1,-1,-1;1,1,1) and not sphere(0.1,0,0;0.6)", 8 - 0.288 * pi, 0.02},
    {"FarFromTheOrigin",
     "translate(900,-800,700;orthobrick(0,0,0;3,2,1) and not cylinder(1,1,0;1,1,1;0.5))",
     6 - pi / 4, 0.01},
    {"Small", "orthobrick(0,0,0;0.03,0.02,0.01) and not sphere(0,0,0;0.005)", 5.9346e-6, 0.01},
    {"Octahedron",
     "polyhedron(1,0,0;-1,0,0;0,1,0;0,-1,0;0,0,1.5;0,0,-1.5;;1,3,5;3,2,5;2,4,5;4,1,5;3,1,6;2,3,6;4,"
     "2,6;1,4,6)",
     2, flat},
    {"BluntedTetrahedron",
     "polyhedron(1,0,0;0,1,0;0,0,1;5e-4,0,0;0,5e-4,0;0,0,5e-4;;1,2,3;4,6,5;1,4,5,2;2,5,6,3;3,6,4,"
     "1)",
     1.0 / 6, 1e-8},
    {"ClockwiseRing", "revolution(0,0,0;1,2,3;1,3;2,2;1,1;0,2)", 8 * pi, curved},
    {"NarrowRing", "revolution(0,0,0;1,0,0;0.01,0.01;0.02,0.02;0.01,0.03;0,0.02)", 8e-6 * pi,
     curved},
    {"NearlyFlatSides", "revolution(0,0,0;0,0,1;0,1;1,1;0.999,2;0.001,2)", 3 * pi, curved},
    {"SpinningTop", "revolution(0,0,0;0,0,1;0,0;3,0;1,1)", pi, 0.12},
    {"PointedCone", "cone(0,0,0;1;0,0,2;0) and plane(0,0,0;0,0,-1)", 2 * pi / 3, 0.12},
    {"FlushPocket", "orthobrick(0,0,0;3,2,1) and not orthobrick(1,0.5,0.5;2,1.5,1)", 5.5, flat},
    {"StackedBlocks", "orthobrick(0,0,0;3,2,1) or orthobrick(0,0,1;1,2,2)", 8, flat},
    {"Capsule",
     "cylinder(0,0,0;0,0,1;0.5)" + BetweenHeights(0, 2) +
         " or sphere(0,0,0;0.5) or sphere(0,0,2;0.5)",
     2 * pi / 3, curved},
    {"Fillet",
     "orthobrick(0,0,0;3,2,1) and (cylinder(2,1,0;2,1,1;1) or plane(2,0,0;1,0,0) or "
     "plane(0,1,0;0,1,0))",
     5 + pi / 4, 0.02},
    {"CrossedRods", "cylinder(0,0,0;1,0,0;1) and cylinder(0,0,0;0,1,0;1)", 16.0 / 3, curved},
    {"Mitre",
     "cylinder(0,0,0;1,0,0;1) and plane(2,0,0;1,0,0) and plane(0,0,0;-1,0,1) or"
     "(cylinder(0,0,0;0,0,1;1) and plane(0,0,2;0,0,1) and plane(0,0,0;1,0,-1))",
     4 * pi, curved},
    // Edges that touch: a circle and a line leave one vertex in the same direction.
    {"LinkEnd", "cylinder(0,0,0;0,0,1;1)" + BetweenHeights(0, 2) + " or orthobrick(0,-1,0;2,1,1)",
     4 + 1.5 * pi, curved},
    {"BossAtTheEdge",
     "cylinder(1,0.5,0;1,0.5,1;0.5)" + BetweenHeights(0.5, 2) + " or orthobrick(0,0,0;3,2,1)",
     6 + pi / 4, 0.02},
    {"HolesThatJustMeet",
     "orthobrick(0,0,0;4,2,1) and not multitranslate(1,0,0;1;cylinder(1.5,1,0;1.5,1,1;0.5))",
     8 - pi / 2, 0.02},
    // Turned by 30 degrees and written with seven decimals, so tangent only within their rounding.
    {"RoundedSlot",
     "(cylinder(0,0,0;0,0,1;0.3) or cylinder(1.7320508,1,0;1.7320508,1,1;0.3) or"
     "(plane(0,0,0;-0.8660254,-0.5,0) and plane(1.7320508,1,0;0.8660254,0.5,0) and"
     " plane(-0.15,0.2598077,0;-0.5,0.8660254,0) and plane(0.15,-0.2598075,0;0.5,-0.8660254,0)))" +
         BetweenHeights(0, 1),
     1.2 + 0.09 * pi, 0.02},
    {"NarrowTaper",
     "cone(0,0,0;0.001;0,0,0.002;0.0006) and not cylinder(0,0,0;0,0,1;0.0003)" +
         BetweenHeights(0, 0.002),
     (1.96 / 3 - 0.09) * 2e-9 * pi, curved},
    // Edges that end at a tip.
    {"HalfCone", "cone(0,0,0;1;0,0,2;0) and plane(0,0,0;0,0,-1) and plane(0,0,0;0,1,0)", pi / 3,
     0.12},
    {"QuarterTop", "revolution(0,0,0;0,0,1;0,0;3,0;1,1) and orthobrick(0,0,-1;2,2,4)", pi / 4,
     0.12},
    // At the size that its curvature asks for, the two faces cut each other.
    {"ThinShell", "sphere(0,0,0;1) and not sphere(0,0,0;0.95)", 0.5974, curved},
};

class Shapes : public CsgTest, public testing::WithParamInterface<Shape> {};

TEST_P(Shapes, AreFilledWithAValidMesh) {
  Define(GetParam().solid);
  ASSERT_EQ(Generate(), MeshingOutcome::Done) << output.Text();
  EXPECT_THAT(CurrentMesh(), IsValidVolumeMesh());
  // Dividing by the expected volume lets one kind of tolerance serve both Small, of about 6e-6,
  // and blocks of several units.
  EXPECT_NEAR(Volume(CurrentMesh()) / GetParam().volume, 1, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Csg, Shapes, testing::ValuesIn(shapes), testing::PrintToStringParamName());

using CsgPipeline = CsgTest;

TEST_F(CsgPipeline, RandomPartsHaveTheVolumeOfTheirSolid) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const std::string part = RandomPart(seed, Placement::General);
    model.Clean();
    ASSERT_EQ(ParseGeometry(part, model), ParseResult::Accepted) << part;
    ASSERT_EQ(Generate(1, 5), MeshingOutcome::Done) << part;
    EXPECT_THAT(CurrentMesh(), IsValidVolumeMesh()) << part;
    // No formula gives the volume of a random part, so it is estimated from the solid itself,
    // independently of the mesh. The seed fixes the part, and the messages print its statements,
    // so that a failure can be repeated by hand.
    const double sampled = SampledVolume(*model.GetSolid("part"), randomPartBox, 100000);
    EXPECT_NEAR(Volume(CurrentMesh()) / sampled, 1, curved) << part;
  }
}

TEST_F(CsgPipeline, WithoutLocalSizesAUniformOneIsFound) {
  // The starting size of 1000 is far above the 3 units of this part, and without local sizes
  // nothing refines it near the bore. A usable size for the whole part has to be found by the job.
  meshingParameters.localh = false;
  Define("orthobrick(0,0,0;3,2,1) and not cylinder(1,1,0;1,1,1;0.4)");
  ASSERT_EQ(Generate(), MeshingOutcome::Done) << output.Text();
  EXPECT_THAT(CurrentMesh(), IsValidVolumeMesh());
  EXPECT_NEAR(Volume(CurrentMesh()), 6 - 0.16 * pi, 0.05);
}

TEST_F(CsgPipeline, NeighbouringEntriesShareTheirInterface) {
  // The pairs share a whole face, part of one, a sphere, or the side of a cone, so both flat and
  // curved interfaces are covered.
  const std::string pairs[] = {
      "solid a = orthobrick(0,0,0;2,2,1); solid b = orthobrick(0.5,0.5,1;1.5,3,2);",
      // Side by side, the two lie on the same side of the floor, each on its own face of it.
      "solid a = orthobrick(0,0,0;1,1,1); solid b = orthobrick(1,0,0;2,1,1);",
      "solid a = orthobrick(-1,-1,-1;1,1,1) and not sphere(0,0,0;0.5); solid b = "
      "sphere(0,0,0;0.5);",
      "solid a = orthobrick(-2,-2,0;2,2,1) and not cone(0,0,0;1;0,0,1;0.5);"
      "solid b = cone(0,0,0;1;0,0,1;0.5)" +
          BetweenHeights(0, 1) + ";"};
  for (const std::string& pair : pairs) {
    ASSERT_EQ(Parse(pair + "tlo a; tlo b;"), ParseResult::Accepted);
    ASSERT_EQ(Generate(), MeshingOutcome::Done) << pair;
    EXPECT_THAT(CurrentMesh(), IsValidVolumeMesh());
    // The two entries are domains 1 and 2, and outside is 0. An outer face thus adds up to 1 or 2,
    // and only a face with one solid on each side gives 3. Two separate copies of the interface
    // would have no such face.
    EXPECT_THAT(CurrentMesh().faceDescriptors,
                testing::Contains(testing::Truly(
                    [](const FaceDescriptor& face) { return face.domin + face.domout == 3; })))
        << pair;
  }
}

// Solids that touch, on a face, along a line or at a point, or that nearly touch, share no volume.
TEST_F(CsgPipeline, EntriesThatOnlyTouchAreMeshedAsTwo) {
  const std::string tetrahedron = "polyhedron(0,0,0;1,0,0;0,1,0;0,0,1;;1,3,2;1,2,4;1,4,3;2,3,4)";
  // Each number is the sum of the two volumes, which holds as long as nothing is shared. The ring
  // turns a rhombus of area 0.4 at radius 2, giving 2 * pi * 2 * 0.4 = 1.6 * pi, and the plate
  // adds 6 * 6 * 1 = 36.
  const std::pair<std::string, double> pairs[] = {
      {"solid a = orthobrick(0,0,0;1,1,1); solid b = orthobrick(1,1,0;2,2,1);", 2},
      {"solid a = orthobrick(0,0,0;1,1,1); solid b = orthobrick(1,1,1;2,2,2);", 2},
      {"solid a = sphere(0,0,0;1); solid b = sphere(0,2,0;1);", 8 * pi / 3},
      {"solid a = sphere(0,0,0;1); solid b = sphere(0,2.001,0;1);", 8 * pi / 3},
      {"solid a = sphere(0,0,2;1); solid b = orthobrick(-2,-2,0;2,2,1);", 16 + 4 * pi / 3},
      {"solid a = " + tetrahedron + "; solid b = orthobrick(-1,-1,-1;1,1,0);", 4 + 1.0 / 6},
      {"solid a = " + tetrahedron + "; solid b = orthobrick(-1,-1,-1;1,1,-0.001);",
       3.998 + 1.0 / 6},
      {"solid a = cylinder(0,0,0;0,0,1;0.3)" + BetweenHeights(0, 1) +
           "; solid b = orthobrick(-1,-1,0;1,1,1) and not cylinder(0,0,0;0,0,1;0.3);",
       4},
      // The rim of a ring stands on a face, and a convex edge of a polyhedron lies on a cylinder.
      {"solid a = revolution(0,0,0;0,0,1;0,2;0.5,1.6;1,2;0.5,2.4);"
       "solid b = orthobrick(-3,-3,1;3,3,2);",
       36 + 1.6 * pi},
      {"solid a = cylinder(-2,0,0;2,0,0;1) and plane(-2,0,0;-1,0,0) and plane(2,0,0;1,0,0);"
       "solid b = "
       "polyhedron(-1,0,1;-1,0.5,1.5;-1,0,2;-1,-0.5,1.5;1,0,1;1,0.5,1.5;1,0,2;1,-0.5,1.5;;"
       "1,3,2;1,4,3;5,6,7;5,7,8;1,6,5;1,2,6;2,7,6;2,3,7;3,8,7;3,4,8;4,5,8;4,1,5);",
       4 * pi + 1},
  };
  for (const auto& [pair, volume] : pairs) {
    ASSERT_EQ(Parse(pair + "tlo a; tlo b;"), ParseResult::Accepted);
    ASSERT_EQ(Generate(), MeshingOutcome::Done) << pair << output.Text();
    EXPECT_THAT(CurrentMesh(), IsValidVolumeMesh());
    // Solids that touch must not be merged into one domain, even where they have a face in common.
    EXPECT_EQ(CurrentMesh().GetNDomains(), 2) << pair;
    // As coarse as a single ball: the two faces of a touching pair are meshed as those of one.
    EXPECT_NEAR(Volume(CurrentMesh()) / volume, 1, shapes[0].tolerance) << pair;
  }
}

TEST_F(CsgPipeline, FacesTakeTheSizeAndConditionOfTheirSolid) {
  ASSERT_EQ(Parse("solid floor = plane(0,0,0;0,0,-1) -bc=77;"
                  "solid a = floor and orthobrick(0,0,-1;1,1,1) -maxh=0.2; tlo a;"),
            ParseResult::Accepted);
  ASSERT_EQ(Generate(1, 3), MeshingOutcome::Done);
  const Mesh& mesh = CurrentMesh();
  for (const SurfaceElement& element : mesh.surfaceElements) {
    const Box3d box = element.GetBox(mesh.points);
    // The mesh size is still 1000, so only the solid's own maxh of 0.2 can make the elements this
    // small. The limit leaves room for the diagonal of an element's box and for some stretching.
    EXPECT_LT(box.Diameter(), 0.5);
    // Only elements lying wholly at height 0 are on the floor. The other faces were given no
    // condition and take their own face number, which is also what the element's index holds.
    EXPECT_EQ(mesh.faceDescriptors[element.index].bcprop, box.maxz < 1e-9 ? 77 : element.index);
  }
}

TEST_F(CsgPipeline, ASheetIsMeshedWithoutAVolume) {
  // Naming p after a makes the entry the part of that plane inside a, a rectangle of 2 by 3 at
  // height 1, and not the solid.
  ASSERT_EQ(
      Parse("solid p = plane(0,0,1;0,0,1); solid a = p and orthobrick(0,0,0;2,3,4); tlo a p;"),
      ParseResult::Accepted);
  ASSERT_EQ(Generate(), MeshingOutcome::Done);
  EXPECT_NEAR(Area(CurrentMesh()), 6, 1e-9);
  EXPECT_TRUE(CurrentMesh().volumeElements.Empty());
}

TEST_F(CsgPipeline, WhatCannotBeMeshedFailsAndSaysWhy) {
  // Most overlaps here are slight, to hold the limit from the other side: balls of radius 1 at a
  // distance of 1.999 share a lens 0.001 thick and are refused, while the touching test accepts
  // the same balls at 2.001. The message names the entries in the order of their tlo statements,
  // not of their definitions, which is why one case expects "b and a".
  const std::pair<std::string, const char*> cases[] = {
      {"solid a = sphere(0,0,0;1);", "no top-level object"},
      {"solid a = sphere(0,0,0;1) and sphere(5,0,0;1); tlo a;", "no surface to mesh"},
      {"solid a = not sphere(0,0,0;1); tlo a;", "not bounded"},
      {"solid a = cylinder(0,0,0;0,0,1;0.1); tlo a;", "not bounded"},
      {"solid a = not cylinder(0,0,0;0,0,1;1)" + BetweenHeights(0, 0.1) + "; tlo a;",
       "not bounded"},
      {"solid a = orthobrick(0,0,0;3000,2000,1000); tlo a;", "Give up line"},
      {"solid a = sphere(0,0,0;1) or (cylinder(2000,0,0;2000,0,1;1)" + BetweenHeights(0, 1) +
           "); tlo a;",
       "edges were not found"},
      {"solid a = sphere(0,0,0;2); solid b = sphere(0,0,0;1); tlo a; tlo b;", "overlap at"},
      // Coincident solids have all their faces in common, and no point of one is inside the other.
      {"solid a = orthobrick(0,0,0;1,1,1); tlo a; tlo a;", "a and a overlap at"},
      {"solid a = sphere(0,0,0;1); tlo a; tlo a;", "a and a overlap at"},
      {"solid allparts = sphere(0,0,0;1); tlo allparts;",
       "begins with \"all\" is one without a tlo"},
      {"solid a = orthobrick(0,0,0;1,1,1); solid b = orthobrick(0,0,0;1,1,1); tlo a; tlo b;",
       "a and b overlap at"},
      {"solid a = orthobrick(0,0,0;1,1,1); solid b = orthobrick(0,0,0;2,1,1); tlo b; tlo a;",
       "b and a overlap at"},
      {"solid a = cylinder(0,0,0;0,0,1;1)" + BetweenHeights(0, 1) +
           "; solid b = a and plane(0,0,0;1,0,0); tlo a; tlo b;",
       "a and b overlap at"},
      // Faces that pass through each other by little have surface meshes that miss each other.
      {"solid a = sphere(0,0,0;1); solid b = sphere(0,1.99,0;1); tlo a; tlo b;",
       "a and b overlap at"},
      {"solid a = sphere(0,0,0;1); solid b = sphere(0,1.999,0;1); tlo a; tlo b;",
       "a and b overlap at"},
      {"solid a = sphere(0,0,1.99;1); solid b = orthobrick(-2,-2,0;2,2,1); tlo a; tlo b;",
       "a and b overlap at"},
      {"solid a = cylinder(0,0,0;0,0,1;1)" + BetweenHeights(0, 1) +
           "; solid b = cylinder(1.999,0,0;1.999,0,1;1)" + BetweenHeights(0, 1) + "; tlo a; tlo b;",
       "a and b overlap at"},
      {"solid a = orthobrick(0,0,0;1,1,1); solid b = orthobrick(0.999,0.999,0;2,2,1); tlo a; tlo "
       "b;",
       "a and b overlap at"},
      {"solid a = orthobrick(-1,-1,-1;1,1,1) and not sphere(0,0,0;0.5);"
       "solid b = sphere(0,0,0;0.501); tlo a; tlo b;",
       "a and b overlap at"},
      {"solid a = revolution(0,0,0;0,0,1;0,2;0.5,1.6;1,2;0.5,2.4);"
       "solid b = orthobrick(2.399,-1,0;3,1,1); tlo a; tlo b;",
       "a and b overlap at"},
      // Rods that cross each other deeply: refused at once, and not after finer meshes.
      {"solid a = cylinder(-2,0,0;2,0,0;0.5) and plane(-2,0,0;-1,0,0) and plane(2,0,0;1,0,0);"
       "solid b = cylinder(0,-2,0;0,2,0;0.5) and plane(0,-2,0;0,-1,0) and plane(0,2,0;0,1,0);"
       "tlo a; tlo b;",
       "a and b overlap at"},
      // Pieces beyond the bounding box, where no edge is looked for.
      {"solid part = orthobrick(0,0,0;1,1,1) or orthobrick(1500,0,0;1501,1,1); tlo part;",
       "part reaches beyond the bounding box"},
      {"solid part = orthobrick(0,0,0;1,1,1) or orthobrick(0,-1500.01,0;0.01,-1500,0.01);"
       "tlo part;",
       "part reaches beyond the bounding box"},
      {"solid part = orthobrick(0,0,0;1,1,1) or "
       "polyhedron(0,0,1500;1,0,1500;0,1,1500;0,0,1501;;1,3,2;1,2,4;1,4,3;2,3,4); tlo part;",
       "boundingbox statement"},
      {"solid a = orthobrick(0,0,0;1,1,1); solid b = orthobrick(0,0,-1501;1,1,-1500);"
       "tlo a; tlo b;",
       "b reaches beyond the bounding box"},
  };
  for (const auto& [statements, reason] : cases) {
    // Captured anew for each case. Many cases expect the same words, and a message left from an
    // earlier one would satisfy them.
    const CapturedOutput messages;
    ASSERT_EQ(Parse(statements), ParseResult::Accepted);
    EXPECT_EQ(Generate(), MeshingOutcome::Failed) << statements;
    EXPECT_THAT(messages.Text(), HasSubstr(reason));
    // A refused job may leave edges or faces, but no part of a volume.
    EXPECT_TRUE(CurrentMesh().volumeElements.Empty());
  }
}

// The count before the job is of the triangles that the sizes asked allow at the least; the
// mesher makes about as many, more where it grades towards short edges.
TEST_F(CsgPipeline, TheTrianglesOfTheFacesAreCountedBeforeTheyAreMeshed) {
  const std::pair<std::string, double> cases[] = {
      {"solid a = orthobrick(0,0,0;3,2,1); tlo a;", 0.1},
      {"solid a = sphere(0,0,0;1); tlo a;", 0.2},
      {"solid a = sphere(0,0,0;1); tlo a;", 1000},
      // The size follows the narrower circle everywhere, or the local radius towards a tip.
      {"solid a = cone(0,0,0;1;0,0,5;0.1)" + BetweenHeights(0, 5) + "; tlo a;", 1000},
      {"solid a = cone(0,0,0;1;0,0,2;0)" + BetweenHeights(0, 2) + "; tlo a;", 0.1},
      {"solid a = orthobrick(-1,-1,0;1,1,1) and not cylinder(0,0,0;0,0,1;0.5); tlo a;", 0.1},
      // The face between two solids is meshed once, and counted once.
      {"solid a = orthobrick(0,0,0;2,2,0.1); solid b = orthobrick(0,0,0.1;2,2,0.2); tlo a; tlo b;",
       0.1},
      {"solid a = sphere(0,0,0;1); solid b = orthobrick(-2,-2,-2;2,2,2) and not a; tlo a; tlo b;",
       0.25},
  };
  // For a sense of scale, the block of 3 by 2 by 1 has an area of 22, and an equilateral triangle
  // of side 0.1 covers about 0.00433, which makes some 5,080 triangles.
  for (const auto& [statements, size] : cases) {
    ASSERT_EQ(Parse(statements), ParseResult::Accepted);
    // The count reads the global size, as the job does, so it has to be set before both. It stays
    // from one case to the next.
    meshingParameters.meshsize = size;
    const double count = CountFaceTriangles(model);
    ASSERT_EQ(Generate(1, 3), MeshingOutcome::Done) << statements;
    // Checked as a ratio, so that 15 percent is allowed in either direction whatever the number of
    // triangles.
    EXPECT_NEAR(CurrentMesh().surfaceElements.Size() / count, 1, 0.15) << statements;
  }
}

// At once, before the edges: those of a narrow cone alone can take minutes.
TEST_F(CsgPipeline, AMeshThatNoMemoryCouldHoldIsRefusedBeforeItsEdges) {
  // Both a narrow tip and a small maxh can ask for this much. At a size of 1e-4 a unit cube needs
  // about 1.4e9 triangles; at 0.0015 it needs about 6 million, and two such cubes about 12
  // million, so the limit must apply to the sum over the faces.
  const std::string cases[] = {
      "solid a = cone(0,0,0;1;0,0,5;0.001)" + BetweenHeights(0, 5) + "; tlo a;",
      "solid a = cone(0,0,0;1;0,0,5;1e-4)" + BetweenHeights(0, 5) + "; tlo a;",
      "solid a = orthobrick(0,0,0;1,1,1) -maxh=1e-4; tlo a;",
      // Each of the two would fit alone.
      "solid a = orthobrick(0,0,0;1,1,1) -maxh=0.0015; solid b = orthobrick(2,0,0;3,1,1) "
      "-maxh=0.0015; tlo a; tlo b;",
  };
  for (const std::string& statements : cases) {
    const CapturedOutput messages;
    ASSERT_EQ(Parse(statements), ParseResult::Accepted);
    EXPECT_EQ(Generate(), MeshingOutcome::Failed) << statements;
    EXPECT_THAT(messages.Text(), HasSubstr("The faces would need about")) << statements;
    // An empty list of segments shows that the refusal came ahead of the edges and not after them.
    EXPECT_TRUE(CurrentMesh().segments.Empty()) << statements;
  }

  // A job that begins with the faces is counted before them, at the sizes asked now.
  Define("orthobrick(0,0,0;1,1,1)");
  ASSERT_EQ(Generate(1, 2), MeshingOutcome::Done);
  meshingParameters.meshsize = 1e-4;
  const CapturedOutput messages;
  EXPECT_EQ(Generate(3, 3), MeshingOutcome::Failed);
  EXPECT_THAT(messages.Text(), HasSubstr("The faces would need about"));
  EXPECT_TRUE(CurrentMesh().surfaceElements.Empty());
}

TEST_F(CsgPipeline, StepsCanBeRunOneByOneAndRepeated) {
  Define("orthobrick(0,0,0;3,2,1) and not orthobrick(1,-1,0.5;2,3,2) and not sphere(0,0,0;0.5)");
  ASSERT_EQ(Generate(), MeshingOutcome::Done);
  // A copy, not a reference, because the runs below change the mesh in the slot.
  const Mesh whole = CurrentMesh();
  // Equal points, coordinate for coordinate, show that splitting the job loses nothing that one
  // step hands to the next. It also requires the steps to be repeatable without any random
  // difference.
  for (int step = 1; step <= 6; ++step) ASSERT_EQ(Generate(step, step), MeshingOutcome::Done);
  EXPECT_EQ(CurrentMesh().points, whole.points);

  // The surface step now starts from a finished volume mesh. It has to keep the edges and face
  // descriptors it builds on, and replace the faces without adding a second set.
  ASSERT_EQ(Generate(3, 3), MeshingOutcome::Done);
  EXPECT_EQ(CurrentMesh().segments.Size(), whole.segments.Size());
  EXPECT_EQ(CurrentMesh().faceDescriptors, whole.faceDescriptors);
  EXPECT_THAT(CurrentMesh(), IsClosedSurfaceMesh());
  for (const int first : {2, 3, 5}) {
    ASSERT_EQ(Generate(first, 6), MeshingOutcome::Done);
    EXPECT_THAT(CurrentMesh(), IsValidVolumeMesh());
    // The volume is compared and not the points, with an absolute limit of 0.02 on a part of
    // nearly 5 units.
    EXPECT_NEAR(Volume(CurrentMesh()), Volume(whole), 0.02);
  }

  Define("sphere(0,0,0;1)");
  // Define has replaced the model, but the slot still holds the mesh of the former solid. Its
  // edges do not belong to the sphere, so a start at the faces must fail, while step 2 finds the
  // edges anew and may go on.
  EXPECT_EQ(Generate(3, 6), MeshingOutcome::Failed);
  EXPECT_EQ(Generate(2, 6), MeshingOutcome::Done);
}

TEST_F(CsgPipeline, RepeatedStepsGiveWhatAFreshRunGives) {
  Define("orthobrick(0,0,0;3,2,1) and not cylinder(1,1,0;1,1,1;0.4) and not sphere(3,2,1;0.7)");
  // Keyed by the last step. A run below may only end at a step listed here, since looking up any
  // other with at() throws.
  std::map<int, Mesh> fresh;
  for (const int last : {1, 2, 3, 6}) {
    ASSERT_EQ(Generate(1, last), MeshingOutcome::Done);
    fresh.emplace(last, CurrentMesh());
  }
  // Each run starts from what the one before has left.
  const std::pair<int, int> runs[] = {{2, 2}, {2, 2}, {3, 3}, {3, 3}, {1, 2}, {2, 3},
                                      {3, 6}, {5, 6}, {5, 6}, {2, 6}, {1, 1}, {1, 6}};
  // The order matters: repeating {2, 2} or {5, 6} shows whether a step adds to its own earlier
  // result, and {1, 2} after {3, 3} whether leftovers of later steps are cleared.
  for (const auto& [first, last] : runs) {
    ASSERT_EQ(Generate(first, last), MeshingOutcome::Done);
    const Mesh& expected = fresh.at(last);
    // Points are compared exactly, in number, order and place; for the elements the counts are
    // enough to show doubled or missing ones.
    EXPECT_EQ(CurrentMesh().points, expected.points) << first << " to " << last;
    EXPECT_EQ(CurrentMesh().segments.Size(), expected.segments.Size()) << first << " to " << last;
    EXPECT_EQ(CurrentMesh().surfaceElements.Size(), expected.surfaceElements.Size());
    EXPECT_EQ(CurrentMesh().volumeElements.Size(), expected.volumeElements.Size());
  }
}

TEST_F(CsgPipeline, AGapCutIntoTheVolumeIsFilledAroundWhatStays) {
  Define("orthobrick(0,0,0;1,1,1)");
  ASSERT_EQ(Generate(), MeshingOutcome::Done);
  Mesh ball = BallSurface(6, 0.2);
  for (Point3d& p : ball.points) p += Vec3d(0.5, 0.5, 0.5);
  // Done after the move, because local sizes belong to places in space and have to lie where the
  // ball now is.
  ball.CalcLocalH();
  // Removes the part of the cube's mesh around the ball and leaves a gap between the ball's
  // surface and the tetrahedra that stay.
  CutOffAndCombine(CurrentMesh(), ball);
  // Each tetrahedron by the coordinates of its corners, in order.
  const auto cornersOf = [](const Mesh& mesh) {
    // Coordinates and not point numbers, as the points may be numbered differently after the
    // filling.
    std::set<std::array<double, 12>> tets;
    for (const Element& element : mesh.volumeElements) {
      std::array<std::array<double, 3>, 4> corners{};
      for (int k = 0; k < 4; ++k) {
        const Point3d& p = mesh.points[element.Points()[k]];
        corners[k] = {p.x, p.y, p.z};
      }
      // Sorting gives a tetrahedron the same key whatever the order of its corners.
      std::sort(corners.begin(), corners.end());
      std::array<double, 12> tet{};
      // The four corners are laid end to end: k = 7 takes corner 7 / 3 = 2 and coordinate 7 % 3 =
      // 1, its y.
      for (int k = 0; k < 12; ++k) tet[k] = corners[k / 3][k % 3];
      tets.insert(tet);
    }
    return tets;
  };
  const auto kept = cornersOf(CurrentMesh());

  ASSERT_EQ(Generate(5, 5), MeshingOutcome::Done);
  EXPECT_THAT(CurrentMesh(), IsValidVolumeMesh());
  // The inside of the ball stays empty, so the cube's volume of 1 lacks exactly what the flat
  // triangles of the ball enclose, not the volume of a round one.
  EXPECT_NEAR(Volume(CurrentMesh()), 1 - EnclosedVolume(ball), 1e-9);
  const auto filled = cornersOf(CurrentMesh());
  // Both sets are sorted, as std::includes requires. The coordinates must agree to the last bit,
  // so the filling may neither move nor divide a tetrahedron that was kept.
  EXPECT_TRUE(std::includes(filled.begin(), filled.end(), kept.begin(), kept.end()));
}

TEST_F(CsgPipeline, ASurfaceMeshWithoutAModelIsOnlyFilled) {
  // With neither a model nor a surface in the slot there is nothing to start from.
  EXPECT_EQ(Generate(3, 6), MeshingOutcome::Failed);
  slot.Replace(std::make_shared<Mesh>(BoxSurface(2)));
  // All six steps are asked for, but without a model those for edges and faces have to leave the
  // given surface alone.
  ASSERT_EQ(Generate(), MeshingOutcome::Done);
  EXPECT_THAT(CurrentMesh(), IsValidVolumeMesh());

  Mesh open = BoxSurface(2);
  // One missing triangle opens the surface, so it no longer encloses a volume to fill.
  open.surfaceElements.DeleteLast();
  slot.Replace(std::make_shared<Mesh>(open));
  EXPECT_EQ(Generate(), MeshingOutcome::Failed);
}

// Each shell of a surface that passes through itself would be filled on its own, and the two
// fillings would overlap.
TEST_F(CsgPipeline, ASurfaceFromAFileMustNotPassThroughItself) {
  const ScratchDirectory directory;
  // Each shell is a box of volume 1. The first shift pushes a corner of one into the other, and
  // the second slides it along, so that four sides stay in common planes. The third lets them
  // touch on half a face, which is allowed and must give the full volume of 2.
  for (const auto& [shift, crosses] : {std::pair{Vec3d(0.5, 0.5, 0.5), true},
                                       {Vec3d(0.5, 0, 0), true},
                                       {Vec3d(1, 0.5, 0), false}}) {
    SCOPED_TRACE(Join(Point3d(shift)));
    Mesh shells = BoxSurface(2);
    const Mesh other = BoxSurface(2);
    // Taken before any point is added. The second shell's points follow the first's, so each of
    // its point numbers grows by this count.
    const int offset = shells.points.Size();
    for (const Point3d& p : other.points) shells.AddPoint(p + shift);
    // Taken by value, since the numbers are changed for the joined mesh while the other box stays
    // const.
    for (SurfaceElement element : other.surfaceElements) {
      for (int& point : element.Points()) point += offset;
      shells.AddSurfaceElement(element);
    }
    ASSERT_TRUE(shells.Save("shells.vol"));
    auto loaded = std::make_shared<Mesh>();
    ASSERT_TRUE(loaded->Load("shells.vol"));
    slot.Replace(loaded);

    const CapturedOutput messages;
    if (crosses) {
      EXPECT_EQ(Generate(5, 6), MeshingOutcome::Failed);
      EXPECT_THAT(messages.Text(), HasSubstr("the surface passes through itself at ["));
      EXPECT_TRUE(CurrentMesh().volumeElements.Empty());
    } else {
      ASSERT_EQ(Generate(5, 6), MeshingOutcome::Done) << messages.Text();
      EXPECT_THAT(CurrentMesh(), IsValidVolumeMesh());
      EXPECT_NEAR(Volume(CurrentMesh()), 2, 1e-9);
    }
  }
}

// The faces that the volume step makes come and go with its attempts, and those after the last
// make many; the error counts those of the surface as it was given. Elements smaller than the faces
// of a tube of turned layers leave a cavity that the attempts only widen.
TEST_F(CsgPipeline, ASurfaceThatStaysOpenIsNamedByItsOwnFaces) {
  const ScratchDirectory directory;
  meshingParameters.tetattempts = 1;
  meshingParameters.meshsize = 0.15;
  auto tube = std::make_shared<Mesh>(TwistedTubeSurface(6, 3, 35, 0.3));
  // Counted before the job, because the volume step changes the list of faces and the error must
  // speak of those given here.
  const int faces = tube->surfaceElements.Size();
  tube->SetGlobalH(meshingParameters.meshsize);
  slot.Replace(tube);

  const CapturedOutput messages;
  ASSERT_EQ(Generate(5, 5), MeshingOutcome::Failed);
  std::smatch match;
  // The match keeps iterators into this string, so it has to be a named one that lives as long as
  // the match is read.
  const std::string text = messages.Text();
  ASSERT_TRUE(std::regex_search(
      text, match,
      std::regex("Volume meshing failed: ([0-9]+) faces of subdomain 1 stay open, one at \\[")))
      << text;
  EXPECT_GE(std::stoi(match[1]), 1);
  // A count of faces that the step itself had made could exceed the number that the tube came
  // with.
  EXPECT_LE(std::stoi(match[1]), faces);
}

TEST_F(CsgPipeline, AStopIsNoFailure) {
  Define("orthobrick(0,0,0;1,1,1)");
  for (const int step : {1, 2, 3, 5, 6}) {
    // The flag is set before the job begins, so every starting step has to notice it. It must be 0
    // again for the next run, which makes the result that the following step starts from; after
    // the last one the mesh is complete.
    multithread.terminate = 1;
    EXPECT_EQ(Generate(step, 6), MeshingOutcome::Stopped);
    multithread.terminate = 0;
    ASSERT_EQ(Generate(step, step), MeshingOutcome::Done) << step;
  }
  EXPECT_THAT(CurrentMesh(), IsValidVolumeMesh());
}

TEST_F(CsgPipeline, EveryExampleHasAClosedSurface) {
  for (const auto& file : std::filesystem::directory_iterator(KELMOR_SOURCE_DIR "/examples")) {
    if (file.path().extension() != ".geo") continue;
    model.Clean();
    ASSERT_EQ(ParseGeometryFile(file.path(), model), ParseResult::Accepted) << file;
    // Only the steps up to the faces are run, so a closed surface is what can be asked of each
    // example.
    ASSERT_EQ(Generate(1, 3), MeshingOutcome::Done) << file;
    EXPECT_THAT(CurrentMesh(), IsClosedSurfaceMesh()) << file;
  }
}

// A solid at unit size, written with `at` for a point and `length` for a length.
struct ScaledSolid {
  const char* name;
  std::string (*solid)(double scale);
  double volume;  ///< At unit size.
};

// At(2, 0, 0, 0.4) gives "0,0,0.8". Only points and lengths are scaled; the normals of planes are
// directions and stay as they are.
std::string At(double scale, double x, double y, double z) {
  return Join(x * scale, ",", y * scale, ",", z * scale);
}

// The ball is centred on a corner of the brick, so an eighth of it is removed: 4/3 * pi * r^3 / 8
// = pi/6 * 0.25^3, from 1 * 0.6 * 0.3 = 0.18. The bore reaches at most 0.1 + 0.2 = 0.3 from the
// axis and stays inside the disc of radius 0.5. The pyramid has a third of its base times its
// height.
const ScaledSolid scaledSolids[] = {
    {"HollowedBrick",
     [](double s) {
       return Join("orthobrick(", At(s, 0, 0, 0), ";", At(s, 1, 0.6, 0.3), ") and not sphere(",
                   At(s, 1, 0.6, 0.3), ";", 0.25 * s, ")");
     },
     0.18 - pi / 6 * 0.25 * 0.25 * 0.25},
    {"BoredDisc",
     [](double s) {
       return Join("cylinder(", At(s, 0, 0, 0), ";", At(s, 0, 0, 1), ";", 0.5 * s, ") and plane(",
                   At(s, 0, 0, 0), ";0,0,-1) and plane(", At(s, 0, 0, 0.4),
                   ";0,0,1) and not cylinder(", At(s, 0.1, 0, 0), ";", At(s, 0.1, 0, 1), ";",
                   0.2 * s, ")");
     },
     0.4 * pi*(0.25 - 0.04)},
    // The halves of the quadrilateral base are one plane at every size.
    {"Pyramid",
     [](double s) {
       return Join("polyhedron(", At(s, 0, 0, 0), ";", At(s, 0.8, 0, 0), ";", At(s, 0.8, 0.8, 0),
                   ";", At(s, 0, 0.8, 0), ";", At(s, 0.4, 0.4, 0.8),
                   ";;1,4,3,2;1,2,5;2,3,5;3,4,5;4,1,5)");
     },
     0.8 * 0.8 * 0.8 / 3},
};

TEST_F(CsgPipeline, ASolidMeshesAlikeFromTheSmallestToTheLargestSize) {
  // The bounding box grows with the solid, as a large one needs, up to the largest number read.
  // At size 1 the mesh is less regular, but no worse than the floor.
  constexpr double floor = 15;
  for (const ScaledSolid& shape : scaledSolids) {
    SCOPED_TRACE(shape.name);
    std::map<double, std::pair<double, double>> angles;
    for (const double scale : {1e-3, 1.0, 1e6, 1e9, 1e12, 1e15}) {
      ASSERT_EQ(Parse(Join("solid a = ", shape.solid(scale), "; tlo a; boundingbox(",
                           At(scale, -1, -1, -1), ";", At(scale, 1, 1, 1), ");")),
                ParseResult::Accepted);
      // The size grows with the solid, so every scale asks for the same division, about five
      // elements along a unit length.
      meshingParameters.meshsize = 0.2 * scale;
      ASSERT_EQ(Generate(), MeshingOutcome::Done) << scale << output.Text();
      const Mesh& mesh = CurrentMesh();
      EXPECT_THAT(mesh, IsValidVolumeMesh());
      // Volumes grow with the cube of the scale, up to 1e45, which a double holds easily; the
      // ratio makes one tolerance fit all.
      EXPECT_NEAR(Volume(mesh) / (shape.volume * scale * scale * scale), 1, 0.02) << scale;
      // Angles do not depend on the size, which makes them comparable between scales. The first is
      // that of the faces, the second that of the tetrahedra.
      angles[scale] = {MinSurfaceAngle(mesh), MinDihedralAngle(mesh)};
    }
    for (const auto& [scale, angle] : angles) {
      EXPECT_GT(angle.first, floor) << scale;
      EXPECT_GT(angle.second, floor) << scale;
      if (scale == 1) continue;
      // The mesh at 1e6 is the reference, so it must stay in the list of scales. Size 1 is held to
      // the floor alone.
      EXPECT_NEAR(angle.first, angles[1e6].first, 5) << scale;
      EXPECT_NEAR(angle.second, angles[1e6].second, 5) << scale;
    }
  }
}

// A cone keeps some fixed tolerances, so a large one may fail; but no face of it may be lost.
TEST_F(CsgPipeline, ALargeConeIsMeshedWhole) {
  for (const double s : {1e9, 1e12, 1e15}) {
    ASSERT_EQ(
        Parse(Join("solid a = (cylinder(", At(s, 0, 0, 0), ";", At(s, 0, 0, 1), ";", 0.3 * s, ")",
                   BetweenHeights(0, 0.5 * s), ") or (cone(", At(s, 0, 0, 0.5), ";", 0.3 * s, ";",
                   At(s, 0, 0, 1), ";0) and plane(", At(s, 0, 0, 0.5),
                   ";0,0,-1)); tlo a; boundingbox(", At(s, -1, -1, -1), ";", At(s, 1, 1, 1), ");")),
        ParseResult::Accepted);
    meshingParameters.meshsize = 0.2 * s;
    ASSERT_NE(Generate(), MeshingOutcome::Failed) << s;
    EXPECT_THAT(CurrentMesh(), IsValidVolumeMesh());
    // The cylinder has 0.3 * 0.3 * 0.5 = 0.045 and the cone on it a third of that, 0.015, together
    // 0.06 times pi. Without the cone the ratio would be 0.75, well outside the tolerance.
    EXPECT_NEAR(Volume(CurrentMesh()) / (0.06 * pi * s * s * s), 1, curved) << s;
  }
}

}  // namespace
}  // namespace kelmor
