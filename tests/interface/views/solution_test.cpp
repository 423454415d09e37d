/*
 * Checks how solution fields are read from text, written back and evaluated, and how a plane cuts
 * a volume mesh into triangles or a grid of points. The text tests read a string into the
 * fixture's fields and compare what is written afterwards, so a refused block shows up as any
 * change in that text. The cutting tests fill their fields from one linear function, which
 * interpolation inside an element reproduces up to rounding; the value expected at a cut point
 * therefore follows from its position alone.
 */
#include <gmock/gmock.h>

#include <sstream>

#include "interface/views/solution/field_values.h"
#include "interface/views/solution/plane_cut.h"
#include "interface/views/solution/solution_file.h"
#include "tests/support/captured_output.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

/// On a mesh of 4 points, 4 surface elements and 1 tetrahedron.
class SolutionFile : public testing::Test {
protected:
  // The members are built before this body runs, so the tetrahedron joins the finished surface
  // mesh. It gives fields of type element something to belong to.
  SolutionFile() { mesh.AddVolumeElement(Element(1, 3, 2, 4)); }

  bool Read(const std::string& text) {
    TextReader in("test.sol", text);
    return ReadSolution(in, mesh, fields);
  }

  std::string Written() const {
    std::ostringstream out;
    WriteSolution(out, fields);
    return out.str();
  }

  CapturedOutput console;
  Mesh mesh = TetSurface();
  SolutionFields fields;
};

TEST_F(SolutionFile, ReadsEachKindAndWritesWhatItReads) {
  // Without flags a field is nodal, with one component and one entry for each of the 4 points.
  // Field w announces 5 entries on 4 surface elements; all five are consumed, but the fifth is not
  // kept. Field n comes back as nodal, and 0.1234567 is written with six digits.
  ASSERT_TRUE(
      Read("solution u -1 -.5 0.1234567 3\n"
           "solution v -type=element -components=2 -size=1 3 -4\n"
           "solution w -type=surfaceelement -size=5 1 2 3 4 5\n"
           "solution n -type=noncontinuous 5 6 7 8"));
  const std::string text =
      "solution u -size=4 -components=1 -type=nodal\n-1 \n-0.5 \n0.123457 \n3 \n"
      "solution v -size=1 -components=2 -type=element\n3 -4 \n"
      "solution w -size=4 -components=1 -type=surfaceelement\n1 \n2 \n3 \n4 \n"
      "solution n -size=4 -components=1 -type=nodal\n5 \n6 \n7 \n8 \n";
  EXPECT_EQ(Written(), text);
  EXPECT_EQ(GetMinMax(*fields.Find("u"), 1), (ValueRange{-1, 3}));
  // The magnitude of the single entry (3, -4) is 5, so it is both minimum and maximum.
  EXPECT_EQ(GetMinMax(*fields.Find("v"), SolutionData::magnitude), (ValueRange{5, 5}));

  ASSERT_TRUE(Read(text));
  EXPECT_EQ(Written(), text) << "a field replaces its namesake in its place";
}

TEST_F(SolutionFile, ABadBlockAddsNothingAndKeepsTheFieldOfItsName) {
  ASSERT_TRUE(Read("solution u 1 2 3 4"));
  const std::string before = Written();
  // The sizes must be checked before memory is taken: 2000000000 entries of 1000 components are
  // more values than a 32-bit number can count. In the last two cases a good block comes before
  // the bad one, and it must not be kept either.
  for (const char* block :
       {"solution", "solution u 1 2 3", "solution u 1 2 x 4", "solution u 1 2 nan 4",
        "solution u -size=3 1 2 3", "solution u -size=-4", "solution u -size=nan 1 2 3 4",
        "solution u -size=2000000000 -components=1000 1 2 3 4", "solution u -size=1e300 1",
        "solution u -components=0", "solution u -components=1e10 1 2 3 4",
        "solution u 5 6 7 8 solution v 1 2", "solution v 5 6 7 8\nsolution w 1 2 x 4"}) {
    // A capture of its own for each block, so that the file name has to appear in the message
    // about this very block.
    const CapturedOutput output;
    EXPECT_FALSE(Read(block)) << block;
    EXPECT_THAT(output.Text(), HasSubstr("test.sol")) << block;
    EXPECT_EQ(Written(), before) << block;
  }
  EXPECT_FALSE(ImportSolution("no/such.sol", mesh, fields));
}

TEST_F(SolutionFile, WarnsOfValuesLeftOver) {
  // The field takes its 4 values; the 5 then stands where a keyword is expected, which is reported
  // but does not make the reading fail.
  EXPECT_TRUE(Read("solution u 1 2 3 4 5 6"));
  EXPECT_THAT(console.Text(), HasSubstr("kw = (5)\n WARNING"));
}

TEST_F(SolutionFile, AFieldIsNeverReadBeyondItsEntriesOrAsAnotherKind) {
  ASSERT_TRUE(Read("solution u 1 2 3 4  solution s -type=surfaceelement 1 2 3 4"));
  const SolutionData& u = *fields.Find("u");
  // A field of one component fills the rest of the vector with zeros. Entry 5 of 4 reads as 0, and
  // so does a surface field that is asked for a value inside a volume element.
  EXPECT_EQ(u.Vector(4), Vec3d(4, 0, 0));
  EXPECT_EQ(u.Value(5, 1), 0);
  EXPECT_EQ(GetValue(*fields.Find("s"), mesh, {1, {0.25, 0.25, 0.25}}, 1), 0);

  EXPECT_TRUE(u.BelongsTo(mesh));
  EXPECT_FALSE(u.BelongsTo(TetSurface()));
  mesh.AddPoint({2, 2, 2});
  EXPECT_FALSE(u.BelongsTo(mesh));
}

TEST(ScalarFunction, IsANameAndAComponentOfAnyLength) {
  EXPECT_EQ(ScalarFunction::Parse("u.0"), (ScalarFunction{"u", 0}));
  // The last dot separates the component, so a field's own name may contain dots.
  EXPECT_EQ(ScalarFunction::Parse("p.2.12"), (ScalarFunction{"p.2", 12}));
  for (const char* text : {"", "none", "12", "u."}) {
    EXPECT_EQ(ScalarFunction::Parse(text).field, "") << text;
  }
}

double Linear(const Point3d& p) { return 1 + 2 * p.x - 3 * p.y + 5 * p.z; }

/// The unit cube of one kind of element, with `Linear` as a field of each type that can hold it.
double AreaOf(const std::vector<CutTriangle>& triangles) {
  double area = 0;
  for (const CutTriangle& triangle : triangles) {
    const auto& [a, b, c] = triangle.corners;
    area += 0.5 * Cross(b.position - a.position, c.position - a.position).Length();
  }
  return area;
}

class CubeSection : public testing::TestWithParam<ElementType> {
protected:
  CubeSection() {
    SolutionData nodal;
    nodal.name = "nodal";
    for (const Point3d& p : mesh.points) nodal.values.push_back(Linear(p));
    fields.AddSolution(nodal, &mesh);

    SolutionData broken;
    broken.type = SolutionType::NonContinuous;
    for (const Element& element : mesh.volumeElements) {
      for (int slot = 1; slot <= SolutionData::volumeSlots; ++slot) {
        // Each element holds a fixed number of slots, and those beyond its own points are filled
        // with 0. Without the filler the values of the next element would start at the wrong
        // place.
        broken.values.push_back(slot <= element.np ? Linear(mesh.points[element.PNum(slot)]) : 0);
      }
    }
    fields.AddSolution(broken, &mesh);
  }

  CapturedOutput console;
  Mesh mesh = BoxVolumeMesh(2, GetParam());
  SolutionFields fields;
};

TEST_P(CubeSection, TrianglesTileItAndCarryTheField) {
  // The second plane lies in faces shared by two elements, and its area must still be counted
  // once. The third, x + y + z = 1.5, cuts a regular hexagon of side sqrt(0.5) with area 0.75 *
  // sqrt(3), about 1.299. The last, y = -1, misses the cube.
  const std::pair<Plane, double> planesAndAreas[] = {
      {{{0, 0, 1}, -0.3}, 1},
      {{{1, 0, 0}, -0.5}, 1},  // Through faces of the elements.
      {{{1, 1, 1}, -1.5}, 0.75 * std::sqrt(3.0)},
      {{{0, 1, 0}, 1}, 0}};
  for (const auto& [plane, expectedArea] : planesAndAreas) {
    const std::vector<CutTriangle> triangles = GetClippingPlaneTrigs(mesh, plane);
    for (const CutTriangle& triangle : triangles) {
      const CutPoint& a = triangle.corners[0];
      EXPECT_NEAR(plane.ValueAt(a.position), 0, 1e-12);
      for (const SolutionData& field : fields.All()) {
        // lambda is the weight of cornerA: at 1 the point is cornerA, at 0 it is cornerB.
        const double value =
            std::lerp(VolumeCornerValue(field, mesh, triangle.element, a.cornerB, 1),
                      VolumeCornerValue(field, mesh, triangle.element, a.cornerA, 1), a.lambda);
        EXPECT_NEAR(value, Linear(a.position), 1e-12);
      }
    }
    EXPECT_NEAR(AreaOf(triangles), expectedArea, 1e-12);
  }
}

TEST_P(CubeSection, GridCoversItAndInterpolatesTheField) {
  // The normal is not of unit length and the given centre is off the plane z = 0.3, so both must
  // be allowed for. The step is 0.9 / 6 = 0.15, which puts seven points from 0.05 to 0.95 across
  // the cube; those outside are dropped. Points at 0.5 lie between elements and must be listed
  // once.
  const Plane plane = {{0, 0, 2}, -0.6};
  const std::vector<GridPoint> grid = GetClippingPlaneGrid(mesh, plane, {0.5, 0.5, 0.9}, 0.9, 6);
  EXPECT_EQ(grid.size(), 7 * 7);
  for (const GridPoint& point : grid) {
    EXPECT_NEAR(point.position.z, 0.3, 1e-12);
    for (const SolutionData& field : fields.All()) {
      EXPECT_NEAR(GetValue(field, mesh, point.place, 1), Linear(point.position), 1e-9);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CubeSection,
                         testing::Values(ElementType::Tet, ElementType::Tet10, ElementType::Prism,
                                         ElementType::Pyramid));

TEST(ClippingPlaneTrigs, TileAHexahedron) {
  Mesh cube;
  Element hexahedron(8);
  int corner = 0;
  for (const double z : {0, 1}) {
    // Corners 1 to 4 go round the bottom and 5 to 8 lie above them in the same order; another
    // order would twist the element.
    for (const Point3d& p : {Point3d(0, 0, z), {1, 0, z}, {1, 1, z}, {0, 1, z}}) {
      hexahedron.PNum(++corner) = cube.AddPoint(p);
    }
  }
  cube.AddVolumeElement(hexahedron);
  EXPECT_NEAR(AreaOf(GetClippingPlaneTrigs(cube, {{1, 1, 1}, -1.5})), 0.75 * std::sqrt(3.0), 1e-12);
}

TEST(ClippingPlaneGrid, IsEmptyWithoutCellsANormalOrAVolume) {
  Mesh cube = BoxVolumeMesh(1);
  Mesh square = SquareMesh(2);
  const Point3d center(0.5, 0.5, 0);
  // In turn: no cells, a normal of length zero, and a mesh that has surface elements but no volume
  // elements.
  EXPECT_TRUE(GetClippingPlaneGrid(cube, {{0, 0, 1}, -0.5}, center, 1, 0).empty());
  EXPECT_TRUE(GetClippingPlaneGrid(cube, {{0, 0, 0}, 0}, center, 1, 5).empty());
  EXPECT_TRUE(GetClippingPlaneGrid(square, {{0, 0, 1}, 0}, center, 1, 5).empty());
}

}  // namespace
}  // namespace kelmor
