/*
 * Exports small meshes and judges the files in three ways: by importing them again, by parsing
 * their numbers with regular expressions, and by running the external programs admesh and ccx on
 * them. `Exported` writes a file and returns its text, which `Reimported` hands to the importer
 * and `Rows` turns into numbers. File names are relative, so the fixture's scratch directory must
 * be where both the exporter and the shell commands write. Meshes from the shape helpers have
 * known volumes or areas, which serve as the expected values.
 */
#include "mesh/io/export.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <regex>
#include <sstream>

#include "foundation/text/numbers.h"
#include "mesh/io/foreign_mesh.h"
#include "tests/support/captured_output.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;

constexpr ElementType solidKinds[] = {ElementType::Tet, ElementType::Tet10, ElementType::Prism,
                                      ElementType::Pyramid};

class Export : public testing::Test {
protected:
  std::string Exported(const Mesh& mesh, const char* format, const char* name = "mesh") {
    // A failed export is recorded with the captured messages, but does not stop the test.
    EXPECT_TRUE(ExportMesh(mesh, name, format, parameters)) << output.Text();
    return directory.Read(name);
  }

  Mesh Reimported(const Mesh& mesh, const char* format, const char* name) {
    Mesh read;
    // `name` goes only to the importer, and its ending matches the format to be read. The exported
    // file itself is called "mesh" whatever `name` says.
    EXPECT_TRUE(ReadUserText(read, Exported(mesh, format), name)) << output.Text();
    return read;
  }

  /// What the shell command prints.
  std::string Printed(const std::string& command) {
    // Both output streams go to one file, so a failing command shows its error text in the test's
    // message.
    EXPECT_EQ(std::system((command + " >printed 2>&1").c_str()), 0) << directory.Read("printed");
    return directory.Read("printed");
  }

  ScratchDirectory directory;
  CapturedOutput output;
  // Tests may change these options before exporting; each test gets a fresh fixture, so a change
  // does not reach the next one.
  MeshingParameters parameters;
};

/// The numbers in the groups of each line that the pattern matches.
std::vector<std::vector<double>> Rows(const std::string& text, const std::string& pattern) {
  const std::regex expression(pattern);
  std::vector<std::vector<double>> rows;
  std::istringstream lines(text);
  std::smatch match;
  for (std::string line; std::getline(lines, line);) {
    // The whole line must match, which drops headings and other sections. A pattern without groups
    // still yields one empty row per matching line, so `Rows` can also be used just to count.
    if (!std::regex_match(line, match, expression)) continue;
    auto& row = rows.emplace_back();
    for (std::size_t i = 1; i < match.size(); ++i) row.push_back(LeadingReal(match.str(i)).value);
  }
  return rows;
}

TEST_F(Export, NeutralFileOfAnyKindOfElementImportsAsTheSameBody) {
  for (const ElementType kind : solidKinds) {
    const Mesh mesh = BoxVolumeMesh(3, kind);
    const Mesh read = Reimported(mesh, "neutral", "a.mesh");
    EXPECT_THAT(read, IsValidVolumeMesh());
    EXPECT_NEAR(Volume(read), 1, 1e-12);
    // The comparison is exact, although thirds have no finite binary or decimal form. The file
    // must therefore carry enough digits to give back the same doubles.
    EXPECT_EQ(read.points, mesh.points);
  }
}

// Every triangle of a neutral file bounds the domains of the tetrahedra on its two sides.
TEST_F(Export, NeutralFileOfSeveralDomainsImportsWithTheFacesBetweenThem) {
  const struct {
    const char* name;
    std::array<int, 3> cells;
    // Maps the position of a cell, counted from 0, to its domain; 0 leaves the cell empty. For the
    // bodies apart, i = 0, 1, 2 gives 1, 0, 2.
    std::function<int(int, int, int)> domainOf;
  } cases[] = {
      {"two halves", {2, 1, 1}, [](int i, int, int) { return 1 + i; }},
      {"a grain in a matrix",
       {3, 3, 3},
       [](int i, int j, int k) { return i == 1 && j == 1 && k == 1 ? 2 : 1; }},
      {"layers numbered downwards", {1, 1, 3}, [](int, int, int k) { return 3 - k; }},
      {"bodies apart, touching only the outside",
       {3, 1, 1},
       [](int i, int, int) { return i == 1 ? 0 : 1 + i / 2; }},
      {"a body in a cavity, apart from the block",
       {5, 5, 5},
       [](int i, int j, int k) {
         // The distance in cells from the middle cell (2, 2, 2), taking the largest axis. Ring 0
         // is the inner body of one cell, ring 1 the 26 empty cells around it, and ring 2 the
         // block of 125 - 27 = 98 cells.
         const int ring = std::max({std::abs(i - 2), std::abs(j - 2), std::abs(k - 2)});
         return ring == 1 ? 0 : ring == 0 ? 2 : 1;
       }},
  };
  for (const auto& [name, cells, domainOf] : cases) {
    SCOPED_TRACE(name);
    const Mesh mesh = VoxelVolumeMesh(cells, {1, 1, 1}, domainOf);
    // Checked before exporting, so that a bad source mesh is not mistaken for a bad export.
    ASSERT_THAT(mesh, IsValidVolumeMesh());
    const Mesh read = Reimported(mesh, "neutral", "a.mesh");
    EXPECT_THAT(read, IsValidVolumeMesh());
    EXPECT_EQ(read.GetNDomains(), mesh.GetNDomains());
    for (int domain = 1; domain <= mesh.GetNDomains(); ++domain) {
      EXPECT_NEAR(Volume(read, domain), Volume(mesh, domain), 1e-12) << domain;
      // Compares what the triangles enclose with what the elements fill, so a face that names the
      // wrong domain on one of its sides shows here.
      EXPECT_NEAR(EnclosedVolume(read, domain), Volume(mesh, domain), 1e-12) << domain;
    }
  }
}

TEST_F(Export, PlanarFileImportsAsAPlanarMeshWithItsDomains) {
  for (const Cells cells : {Cells::Triangles, Cells::Quads}) {
    // The unit square, its right half domain 2, with the wall between them.
    Mesh square = SquareMesh(2, cells);
    const int right = square.AddFaceDescriptor({2, 0, 0, 0});
    for (SurfaceElement& element : square.surfaceElements) {
      // The box of a triangle that is half a cell has the same centre as the cell, so triangles
      // and quads are sorted alike. The centres lie at x = 0.25 and 0.75, never on the wall.
      if (element.GetBox(square.points).Center().x > 0.5) element.index = right;
    }
    // The wall runs along two cells, so it takes two segments: y from 0 to 0.5 and from 0.5 to 1.
    for (const double y : {0.0, 0.5}) {
      Segment wall;
      wall.p1 = square.points.Position({0.5, y, 0});
      wall.p2 = square.points.Position({0.5, y + 0.5, 0});
      wall.si = wall.edgenr = 7;
      square.AddSegment(wall);
    }
    ASSERT_THAT(square, IsValidPlanarMesh());

    const Mesh read = Reimported(square, "varn2d", "a.mesh2d");
    EXPECT_EQ(read.dimension, 2);
    EXPECT_THAT(read, IsValidPlanarMesh());
    EXPECT_NEAR(Area(read, 1), 0.5, 1e-12);
    EXPECT_NEAR(Area(read, 2), 0.5, 1e-12);
  }
}

TEST_F(Export, CurvedElementsKeepTheirMiddleNodesUnlessAPieceWouldBeInverted) {
  Mesh mesh = BoxVolumeMesh(1, ElementType::Tet10);
  // Node 4 is the first middle node of the triangle. The reference stays bound to the mesh, so
  // both moves below change what is exported.
  Point3d& middle = mesh.points[mesh.surfaceElements[1].PNum(4)];
  // Pushes the node away from the centre of the cube by a tenth of its distance: (0.5, 0, 0) would
  // go to (0.5, -0.05, -0.05). The volume is then no longer 1, which is why the next check
  // compares with `Volume(mesh)`.
  middle += 0.1 * (middle - Point3d(0.5, 0.5, 0.5));
  const Mesh curved = Reimported(mesh, "neutral", "a.mesh");
  EXPECT_THAT(curved, IsValidVolumeMesh());
  EXPECT_NEAR(Volume(curved), Volume(mesh), 1e-12);

  // Far outside the cube, the node would turn pieces inside out. The export then drops all middle
  // nodes, not just this one, and the 8 corners remain.
  middle = {5, 7, 9};
  const Mesh straight = Reimported(mesh, "neutral", "a.mesh");
  EXPECT_THAT(straight, IsValidVolumeMesh());
  EXPECT_EQ(straight.points.Size(), 8);
  EXPECT_THAT(output.Text(), HasSubstr("without their middle nodes"));
}

TEST_F(Export, OptionsMirrorTheElements) {
  parameters.inverttets = parameters.inverttrigs = true;
  const Mesh read = Reimported(BoxVolumeMesh(1), "neutral", "a.mesh");
  // Mirrored tetrahedra have negative volume, so the sum changes sign but keeps its size.
  EXPECT_NEAR(Volume(read), -1, 1e-12);
  // The triangles face into the body, and so bound the domain in front of them.
  for (const FaceDescriptor& face : read.faceDescriptors) {
    EXPECT_EQ(std::pair(face.domin, face.domout), std::pair(0, 1));
  }
  EXPECT_NEAR(EnclosedVolume(read), 1, 1e-12);
}

TEST_F(Export, SurfaceAndPlanarFilesImportAgainAndCanBeExportedAgain) {
  const Mesh skin = Reimported(TwoBoxesSurface(2), "surface", "a.surf");
  EXPECT_THAT(skin, IsClosedSurfaceMesh());
  // The skin came from a file and holds no tetrahedra, so this also shows that a neutral file can
  // carry a surface alone.
  EXPECT_NEAR(EnclosedVolume(Reimported(skin, "neutral", "a.mesh")), 2, 1e-12);

  const Mesh quads = Reimported(SquareMesh(3, Cells::Quads), "varn2d", "a.mesh2d");
  // 3 x 3 cells stay 9 quads; splitting them into triangles would give 18.
  EXPECT_EQ(quads.surfaceElements.Size(), 9);
  EXPECT_NEAR(Area(Reimported(quads, "varn2d", "a.mesh2d")), 1, 1e-12);
  EXPECT_NEAR(Area(Reimported(SquareMesh(3, Cells::Quads), "neutral", "a.mesh")), 1, 1e-12);
}

TEST_F(Export, SolverFilesHoldRightHandedTetrahedraThatFillTheBody) {
  const std::string real = "([-+.e0-9]+)";
  const std::string point = real + ",? " + real + ",? " + real;
  const std::string nodes = R"((\d+) (\d+) (\d+) (\d+))";
  const struct {
    const char* format;
    // Divides the text: node lines are sought only before this word and element lines only from it
    // on, so neither pattern can pick up lines of the other part.
    const char* elementsFrom;
    std::string node;
    std::string element;
  } cases[] = {
      {"PERMAS", "$ELEMENT", R"(\d+ )" + point, R"(\d+ )" + nodes},
      {"Feap", "ELEMents", R"(\d+ 0 )" + point, R"(\d+ 0 1 )" + nodes},
      {"DIFFPACK", "Element types", R"( +\d+ +\()" + point + R"(\).*)", ".*ElmT4n3D  1  " + nodes},
      {"TOCHNOG", "element 1 ", R"(node \d+ )" + point, R"(element \d+ -tet4 )" + nodes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string text = Exported(BoxVolumeMesh(2, ElementType::Prism), c.format);
    const std::size_t elements = text.find(c.elementsFrom);
    Array<Point3d> points;
    // Points are numbered by their place in the file, so the nodes must be listed in ascending
    // order from 1. Two cells along each edge give 3 x 3 x 3 = 27 of them.
    for (const auto& p : Rows(text.substr(0, elements), c.node)) points.Append({p[0], p[1], p[2]});
    ASSERT_EQ(points.Size(), 27);

    double total = 0;
    // Stops at "$NSET", so that node sets are not read as elements. Where the word is absent,
    // `find` returns npos and the length runs past the end, which `substr` cuts to the rest of the
    // text.
    for (const auto& n : Rows(text.substr(elements, text.find("$NSET") - elements), c.element)) {
      const auto edge = [&](int i) { return points[int(n[i])] - points[int(n[0])]; };
      // A sixth of the triple product is the signed volume, positive for a right-handed
      // tetrahedron. Summing to 1 then shows that the split prisms fill the cube.
      const double volume = edge(1) * Cross(edge(2), edge(3)) / 6;
      EXPECT_GT(volume, 0);
      total += volume;
    }
    EXPECT_NEAR(total, 1, 1e-9);
  }
}

TEST_F(Export, RemainingFormatsListEveryElement) {
  Mesh mesh = BoxVolumeMesh(1, ElementType::Pyramid);
  // Only two pairs are given for nine points, the 8 corners and the pyramids' common tip. The file
  // must still list nine, with "0 0" for points that have no entry.
  mesh.parentPairs = {{0, 0}, {3, 4}};
  const std::string varn = Exported(mesh, "varnml");
  EXPECT_EQ(Rows(varn, R"(1 5( \d+){5})").size(), 6);
  EXPECT_THAT(varn, HasSubstr("parents 9\n0 0\n3 4\n0 0\n"));
  // Six square sides give two triangles each, and points count from 0 here, so 8 is the highest
  // number. Below, 4 quads likewise give 8 triangles.
  EXPECT_EQ(Rows(Exported(mesh, "VRML"), " +[0-8] [0-8] [0-8] -1,").size(), 12);
  EXPECT_EQ(Rows(Exported(SquareMesh(2, Cells::Quads), "DIFFPACK2"), ".*ElmT3n2D.*").size(), 8);
}

TEST_F(Export, RefusesWithoutLeavingAFile) {
  const std::pair<Mesh, const char*> cases[] = {
      {BoxVolumeMesh(1), "nonsense"}, {BoxVolumeMesh(1), "varn2d"}, {SquareMesh(1), "PERMAS"},
      {BoxSurface(1), "Abaqus"},      {Mesh(), "neutral"},          {Mesh(), "STL"},
  };
  for (const auto& [mesh, format] : cases) {
    // A new capture for each case keeps an earlier "ERROR" from satisfying a later check.
    const CapturedOutput error;
    EXPECT_FALSE(ExportMesh(mesh, "mesh", format, parameters));
    EXPECT_THAT(error.Text(), HasSubstr("ERROR"));
    EXPECT_FALSE(directory.Has("mesh"));
  }
  // The directory does not exist, so opening the file fails although the mesh and the format are
  // fine.
  EXPECT_FALSE(ExportMesh(BoxVolumeMesh(1), "absent/mesh", "neutral", parameters));
}

TEST_F(Export, AdmeshFindsTheStlFileClosed) {
  const std::pair<Mesh, const char*> cases[] = {{HollowBoxSurface(1), "26.0000"},
                                                {TwoBoxesSurface(2), "2.0000"},
                                                {BoxVolumeMesh(2, ElementType::Prism), "1.0000"}};
  for (const auto& [mesh, volume] : cases) {
    Exported(mesh, "STL", "mesh.stl");
    const std::string report = Printed("admesh --exact --normal-values mesh.stl");
    // Zero counts mean that the facets already met edge to edge and faced the right way, with
    // nothing left for admesh to repair.
    EXPECT_THAT(report, ContainsRegex("Total disconnected facets +: +0 +0"));
    EXPECT_THAT(report, ContainsRegex("Backwards edges +: +0"));
    EXPECT_THAT(report, ContainsRegex("Normals fixed +: +0"));
    EXPECT_THAT(report, ContainsRegex(std::string("Volume +: +") + volume));
  }
}

/// The name of the node set of the side of the unit cube on which a coordinate has this value.
std::string SideSet(const Mesh& mesh, int axis, double value) {
  // Exact comparison works because the nodes on the sides lie at exactly 0 or 1. All nodes of an
  // element must match, since a neighbour around the corner shares an edge with the side.
  const auto onSide = [&](int point) { return mesh.points[point].X(axis) == value; };
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (std::all_of(element.Points().begin(), element.Points().end(), onSide)) {
      return Join("BC", mesh.faceDescriptors[element.index].bcprop);
    }
  }
  return "none";
}

// A cube is stretched along x between sliding supports. Only a conforming mesh whose nodes are in
// the solver's order gives the exact linear displacement at every node.
TEST_F(Export, CalculixSolvesAPatchTest) {
  constexpr double strain = 0.01;
  constexpr double poisson = 0.3;
  for (const ElementType kind : solidKinds) {
    const Mesh mesh = BoxVolumeMesh(3, kind);
    Exported(mesh, "Abaqus", "mesh.inp");
    // Each of the sides x = 0, y = 0 and z = 0 is held only along its own normal, which stops
    // rigid motion but lets the cube contract sideways. The side x = 1 is moved by the strain. The
    // names DOMAIN1, NALL and the BC sets must come from the included mesh.
    directory.Write("patch.inp",
                    Join("*INCLUDE, INPUT=mesh.inp\n*MATERIAL, NAME=M\n*ELASTIC\n1000., ", poisson,
                         "\n*SOLID SECTION, ELSET=DOMAIN1, MATERIAL=M\n*STEP\n*STATIC\n*BOUNDARY\n",
                         SideSet(mesh, 1, 0), ", 1, 1\n", SideSet(mesh, 2, 0), ", 2, 2\n",
                         SideSet(mesh, 3, 0), ", 3, 3\n", SideSet(mesh, 1, 1), ", 1, 1, ", strain,
                         "\n*NODE PRINT, NSET=NALL\nU\n*END STEP\n"));
    ASSERT_THAT(Printed("ccx patch"), testing::Not(HasSubstr("ERROR")));

    const auto rows = Rows(directory.Read("patch.dat"), R"( +(\d+) +(\S+) +(\S+) +(\S+))");
    // Must hold before the loop, which would otherwise pass without looking at nodes that are
    // absent from the result.
    ASSERT_EQ(rows.size(), mesh.points.size());
    for (const auto& row : rows) {
      const Point3d& p = mesh.points[int(row[0])];
      // At (1, 1, 1) this is (0.01, -0.003, -0.003). The stiffness of 1000 does not enter, because
      // displacements are imposed instead of forces.
      const Vec3d exact = strain * Vec3d(p.x, -poisson * p.y, -poisson * p.z);
      EXPECT_LT((Vec3d(row[1], row[2], row[3]) - exact).Length(), 1e-8) << "node " << row[0];
    }
  }
}

}  // namespace
}  // namespace kelmor
