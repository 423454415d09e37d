/*
 * Checks the reading and writing of mesh files, mostly with the short texts defined here, which
 * several tests load whole, cut short or corrupt. `Read` chooses between the native loader and the
 * foreign ones by the ending of the name. `ExpectRefusal` states what a rejected file must do:
 * report an error that names the file, and leave the mesh without points. Saved files go to the
 * scratch directory of the fixture, where later calls in the same test find them by a relative
 * name.
 */
#include <gmock/gmock.h>

#include <string>

#include "mesh/io/foreign_mesh.h"
#include "mesh/mesh.h"
#include "tests/support/captured_output.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr const char* nativeText = R"(mesh3d
dimension
3

# surfnr    bcnr   domin  domout      np      p1      p2      p3
surfaceelementsgi
1
       2       7       1       0       3       1       2       3       12       1       0


#  matnr      np      p1      p2      p3      p4
volumeelements
1
       1       4       1       2       3       4


   surf1   surf2      p1      p2
edgesegmentsgi2
1
       1       0       1       2       3 12345678
       1       2       5         0.5       6 -1.23457e-05


#          X             Y             Z
points
4
    1.000000      0.500000     -2.000000
    0.000000      1.000000      0.000000
123456.000000      0.000000      0.000000
    0.000000      0.000000      1.000000
identifications
2
       4       3       1
       1       2       2
)";

constexpr const char* surfText = "surfacemesh 3  0 0 0  1 0 0  0 1 0  1  1 2 3";
// The nodes are labelled 7, 8 and 9, but the element names 1, 2 and 3, so nodes are numbered by
// their place in the file and not by their label.
constexpr const char* unvText =
    "title NODES a b c d  7 0 0 0 0 0 0  8 0 0 0 1 0 0  9 0 0 0 0 1 0  -1 "
    "ELEMENTS a b c d  1 0 0 0 0 0 0 0 1 2 3 0 0 0 0 0 -1";
// The elements come before the points, so a node number can be checked against the points only
// after the whole file has been read.
constexpr const char* planarText = "m 1 0 0 0  2  9 3 1 2 3  4 4 1 3 4 5  5 0 0 1 0 1 1 0 1 -1 0";
// Four points, one tetrahedron and its four triangles, each of which begins with its boundary
// number.
constexpr const char* neutralText =
    "4  0 0 0  0 1 0  1 0 0  0 0 1  1  1 1 2 3 4  4  1 1 2 3  2 2 1 4  2 3 2 4  1 1 3 4";

class MeshFiles : public testing::Test {
protected:
  std::string TextOf(const Mesh& mesh) const {
    // Also leaves "mesh.vol" behind, which a test can then load by that name.
    EXPECT_TRUE(mesh.Save("mesh.vol"));
    return directory.Read("mesh.vol");
  }

  static bool Read(Mesh& mesh, const std::string& text, const std::string& name) {
    return name.ends_with(".vol") ? mesh.LoadFromText(text, name) : ReadUserText(mesh, text, name);
  }

  static void ExpectRefusal(const std::string& text, const std::string& name,
                            const std::string& reason = "") {
    // Starts empty for each call, so the reason found must come from this text and not from an
    // earlier one.
    const CapturedOutput failure;
    Mesh mesh;
    EXPECT_FALSE(Read(mesh, text, name)) << text;
    EXPECT_THAT(failure.Text(),
                testing::AllOf(HasSubstr("FILE ERROR"), HasSubstr(name), HasSubstr(reason)))
        << text;
    // A file may fail after its points were read, so this shows that nothing half read is left in
    // the mesh.
    EXPECT_TRUE(mesh.points.Empty() && mesh.pointTypes.Empty()) << text;
  }

  const ScratchDirectory directory;
  const CapturedOutput output;
};

TEST_F(MeshFiles, TheNativeLayoutIsKeptToTheByte) {
  Mesh mesh;
  ASSERT_TRUE(mesh.LoadFromText(nativeText, "a.vol"));
  EXPECT_EQ(output.Text(), "Update mesh topology\n");
  EXPECT_EQ(mesh.faceDescriptors[1].bcprop, 7);
  EXPECT_EQ(mesh.segments[1].egi1.edgenr, 5);
  EXPECT_EQ(mesh.segments[1].egi2.edgenr, 6);
  // The triangle is stored as 1 2 3 and must be found from any starting node.
  EXPECT_TRUE(mesh.IsSurfaceFace(3, 1, 2));

  // Deleted entries must be neither written nor counted: the text has to match again, with each of
  // these three counts still 1.
  mesh.volumeElements[mesh.AddVolumeElement({1, 2, 3, 4})].Delete();
  mesh.surfaceElements[mesh.AddSurfaceElement({1, 2, 3})].Delete();
  mesh.segments[mesh.AddSegment(mesh.segments[1])].Delete();
  EXPECT_EQ(TextOf(mesh), nativeText);
}

TEST_F(MeshFiles, EveryKindOfElementSurvivesSavingAndLoading) {
  for (const Mesh& mesh : {BoxVolumeMesh(2), BoxVolumeMesh(2, ElementType::Pyramid),
                           BoxVolumeMesh(2, ElementType::Prism),
                           BoxVolumeMesh(2, ElementType::Tet10), SquareMesh(2, Cells::Quads)}) {
    // The call must come before `Load`, because it writes the file that is loaded.
    const std::string text = TextOf(mesh);
    Mesh loaded;
    // Taken before loading, so that the last comparison sees the stamp move.
    const int stamp = loaded.majorTimeStamp;
    ASSERT_TRUE(loaded.Load("mesh.vol"));
    EXPECT_THAT(loaded, mesh.dimension == 2 ? IsValidPlanarMesh() : IsValidVolumeMesh());
    // Two cells per edge keep the coordinates at multiples of 1/4, which six decimals hold
    // exactly. Thirds would not compare equal.
    EXPECT_EQ(loaded.points, mesh.points);
    EXPECT_EQ(loaded.faceDescriptors, mesh.faceDescriptors);
    EXPECT_EQ(TextOf(loaded), text);
    EXPECT_GT(loaded.majorTimeStamp, stamp);
    // The volume mesher checks only a surface that it did not make.
    EXPECT_TRUE(loaded.surfaceFromFile && !mesh.surfaceFromFile);
    EXPECT_EQ(loaded.MarkIllegalElements(), 0) << "the tables know the segments";
  }
}

TEST_F(MeshFiles, ElementsTooSmallForSixDecimalsAreReported) {
  for (const Mesh& unit : {BoxVolumeMesh(3), BoxVolumeMesh(3, ElementType::Prism), BoxSurface(3),
                           BoxVolumeMesh(3, ElementType::Tet10), SquareMesh(3, Cells::Quads)}) {
    // The spacing is a third of the size. At 1e-4 it is about 33 units of the sixth decimal. At
    // 2e-6 the inner nodes lie 0.67e-6 and 1.33e-6 from the side, both round to 1e-6, and so they
    // fall together.
    for (const double size : {1e-4, 2e-6}) {
      Mesh small = unit;
      for (Point3d& p : small.points) p = Point3d(5, 7, 0) + size * Vec3d(p);
      const CapturedOutput console;
      EXPECT_EQ(small.SurvivesSaving(), size == 1e-4);
      EXPECT_EQ(console.Text().empty(), size == 1e-4);
    }
  }
}

TEST_F(MeshFiles, OlderSectionsAreReadInAnyOrder) {
  Mesh mesh;
  // Covers several rules at once: an unknown section is skipped, identifications may precede the
  // elements, and both kinds of edge sections add to the same list of segments.
  ASSERT_TRUE(mesh.LoadFromText(
      "points 4 0 0 0 0 1 0 1 0 0 0 0 1 unknown 5 identifications 1 4 2 3 "
      "edgesegments 1 1 0 1 2 edgesegmentsgi 1 1 0 2 3 8 9 volumeelements 1 0 4 1 2 3 4 "
      "surfaceelements 3  1 1 1 0 0 1 2 3  1 2 1 0 3 2 1 4  1 1 1 0 3 3 2 4",
      "old.vol"));
  // This triangle gives 0 as its number of nodes, which is read as 3.
  EXPECT_THAT(mesh.surfaceElements[1].Points(), ElementsAre(1, 2, 3));
  // The second triangle differs from the first in its boundary number, 2 instead of 1, and gets a
  // new face descriptor. The third repeats the first one's values and shares its descriptor.
  EXPECT_EQ(mesh.surfaceElements[2].index, 2);
  EXPECT_EQ(mesh.surfaceElements[3].index, 1);
  // The file gives domain 0, which is raised to 1.
  EXPECT_EQ(mesh.volumeElements[1].index, 1);
  EXPECT_EQ(mesh.segments[2].geominfo2, 9);
  EXPECT_EQ(mesh.GetIdentification(4, 2), 3);
}

TEST_F(MeshFiles, ForeignFormats) {
  for (const auto& [text, name] : {std::pair(surfText, "a.surf"), {unvText, "a.unv"}}) {
    Mesh mesh;
    ASSERT_TRUE(ReadUserFile(mesh, directory.Write(name, text)));
    EXPECT_TRUE(mesh.surfaceFromFile);
    EXPECT_EQ(Area(mesh), 0.5);
    // Neither format names domains, so the single face gets domain 1 on its inner side and 0
    // outside.
    EXPECT_THAT(mesh.faceDescriptors, ElementsAre(FaceDescriptor(0, 1, 0, 0)));
  }
  EXPECT_THAT(output.Text(), HasSubstr("Read User File\nSurface file\npoints: 3 faces: 1\n"));
  EXPECT_THAT(output.Text(), HasSubstr("elements found\nbounding-box = (0, 0, 0)-(1, 1, 0)\n"));

  Mesh planar;
  ASSERT_TRUE(ReadUserText(planar, planarText, "a.mesh2d"));
  EXPECT_THAT(planar.surfaceElements[2].Points(), ElementsAre(1, 3, 4, 5));
  EXPECT_EQ(planar.faceDescriptors[planar.surfaceElements[1].index].bcprop, 9);
  EXPECT_EQ(planar.points[5], Point3d(-1, 0, 0));

  Mesh neutral;
  ASSERT_TRUE(ReadUserText(neutral, neutralText, "a.mesh"));
  EXPECT_THAT(neutral, IsValidVolumeMesh());
  EXPECT_THAT(output.Text(), testing::Not(HasSubstr("without a triangle")));
  // A file that leaves out a face of the body says so.
  Mesh open;
  // The first 43 characters end just after the tetrahedron. The triangle count becomes 3 and the
  // triangle 1 3 4 is left out, so one face of the body has none.
  ASSERT_TRUE(ReadUserText(
      open, std::string(neutralText).substr(0, 43) + "  3  1 1 2 3  2 2 1 4  2 3 2 4", "a.mesh"));
  EXPECT_THAT(output.Text(), HasSubstr("1 faces of the tetrahedra lie on the outside or between"));
  EXPECT_EQ(neutral.faceDescriptors[2].bcprop, 2);
}

TEST_F(MeshFiles, AFileThatEndsAfterAnyWordIsRefused) {
  const std::string native = nativeText;
  const std::string unv = unvText;
  const std::pair<std::string, const char*> files[] = {
      {native.substr(0, native.find("\nidentifications")), "a.vol"},
      {surfText, "a.surf"},
      {unv, "a.unv"},
      {planarText, "a.mesh2d"},
      {neutralText, "a.mesh"}};
  for (const auto& [text, name] : files) {
    for (std::size_t end = 0; end < text.size(); ++end) {
      // Cuts only where a word has just ended, since a cut inside a number could leave a shorter
      // but valid number. End 0 tests the empty text.
      const bool isWordEnd = end == 0 || (std::isspace(text[end]) && !std::isspace(text[end - 1]));
      // A cut just before "ELEMENTS" leaves a complete list of nodes, so no refusal is expected
      // there.
      const bool hasNodesOnly = text == unv && end + 1 == unv.find("ELEMENTS");
      if (isWordEnd && !hasNodesOnly) ExpectRefusal(text.substr(0, end), name);
    }
  }
}

TEST_F(MeshFiles, CorruptedFilesAreRefused) {
  // Each section follows one valid point, so point 1 exists and the refusal comes from the section
  // itself. The cases include counts far beyond the text, numbers of points that do not exist,
  // values that are not finite, and unsupported numbers of nodes.
  for (const char* section :
       {"dimension 4", "points 2000000000", "points -1", "points 1 0 nan 0", "points 1 0 0 1e999",
        "volumeelements 1 1 7 1 1 1 1 1 1 1", "volumeelements 1 1 -4", "volumeelements 1 1 99",
        "volumeelements 1 1 4 1 1 1 2000000000", "volumeelements 1 1 4 0 1 1 1",
        "volumeelements 1 -1 4 1 1 1 1", "surfaceelements 1 1 1 1 0 5 1 1 1 1 1",
        "surfaceelements 1 1 1 2000000000 0 3 1 1 1", "surfaceelementsgi 1 1 1 1 0 3 1 1 1 1 x 1",
        "edgesegments 1 1 0 1 2", "edgesegments 1 1 0 1.5 1", "identifications 1 1 2 1",
        "identifications 1 1 1 2000000000"}) {
    ExpectRefusal(std::string("mesh3d points 1 0 0 0 ") + section, "a.vol");
  }
  ExpectRefusal("s 3 0 0 0 1 0 0 0 1 0 1 1 2 4", "a.surf");
  ExpectRefusal(
      "NODES a b c d 1 0 0 0 0 0 0 -1 ELEMENTS a b c d 1 0 0 0 0 0 0 0 1 1 2 0 0 0 0 0 -1",
      "a.unv");
  ExpectRefusal("m 0 1 1 7 1 1 1 1 1 1 1 1 0 0", "a.mesh2d");
  ExpectRefusal("1 0 0 0 1 1 1 1 1 2 0", "a.mesh");
  // A name that is only an ending is refused, and so is an ending in capitals, although the text
  // itself is valid.
  ExpectRefusal(surfText, ".surf");
  ExpectRefusal(surfText, "a.SURF");
}

// A number where a keyword must stand: after a section whose count is one too small, at the line
// of its last entry, or in place of the keyword, which most often follows a heading whose words
// would otherwise let the section be skipped.
TEST_F(MeshFiles, ANumberWhereAKeywordMustStandIsAnErrorAtItsLine) {
  struct Case {
    std::string section;
    int lastEntry;
    int keyword;
  };
  const Case cases[] = {{"surfaceelementsgi", 8, 6},
                        {"volumeelements", 14, 12},
                        {"edgesegmentsgi2", 20, 18},
                        {"points", 30, 25},
                        {"identifications", 34, 31}};
  for (const auto& [section, lastEntry, keyword] : cases) {
    SCOPED_TRACE(section);
    // The line breaks on both sides keep the search from stopping at the same word inside a
    // heading or a longer keyword; adding 1 steps over the first break.
    const std::size_t start = std::string_view(nativeText).find("\n" + section + "\n") + 1;
    std::string text = nativeText;
    const std::size_t count = start + section.size() + 1;
    // Works because each count is a single digit: "4" becomes "3", so the fourth point stands
    // where a keyword is due.
    text[count] = static_cast<char>(text[count] - 1);
    ExpectRefusal(text, "a.vol", Join("line ", lastEntry, ": a number stands where"));

    text = nativeText;
    text.replace(start, section.size(), "17");
    ExpectRefusal(text, "a.vol", Join("line ", keyword, ": a number stands where"));
  }

  // A section of another version, its keyword alone on its line, is still skipped.
  std::string text = nativeText;
  text.insert(text.find("identifications"), "materials\n2\n1 4\n2 5\n");
  Mesh mesh;
  ASSERT_TRUE(mesh.LoadFromText(text, "a.vol"));
  EXPECT_EQ(mesh.GetIdentification(4, 3), 1);
}

TEST_F(MeshFiles, FilesThatCannotBeOpenedAreErrors) {
  Mesh mesh = BoxVolumeMesh(1);
  EXPECT_FALSE(mesh.Load("absent.vol"));
  EXPECT_FALSE(mesh.LoadMeshSize("absent.msz"));
  EXPECT_FALSE(ReadUserFile(mesh, "absent.surf"));
  EXPECT_FALSE(mesh.Save("absent/mesh.vol"));
  // The failed calls above must leave a mesh that was already filled as it was.
  EXPECT_THAT(mesh, IsValidVolumeMesh());
}

}  // namespace
}  // namespace kelmor
