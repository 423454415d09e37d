/*
 * Checks how the doctor functions edit the statuses of topology edges and the separate list of
 * external edges, and how both travel through files. The tests load a small generated solid,
 * simulate a selection through the global doctor settings, call the function under test, and
 * compare a count or a snapshot of the statuses. Selections and edits act on the fixture's current
 * geometry, so a solid has to be loaded first. The last tests feed readers with text from memory,
 * where rejected input must leave statuses and marks as they were.
 */
#include <algorithm>
#include <filesystem>
#include <string>

#include "stl/doctor/doctor_files.h"
#include "stl/doctor/edge_editing.h"
#include "stl/doctor/external_edge_file.h"
#include "stl/doctor/external_edges.h"
#include "stl/doctor/selection.h"
#include "tests/stl/stl_test.h"
#include "tests/support/scratch_directory.h"

namespace kelmor {
namespace {

class STLEdgeDoctor : public STLTest {
protected:
  // Returns copies, so a snapshot taken before an edit stays as it was and can be compared with a
  // later one.
  Array<EdgeStatus> Statuses() const {
    Array<EdgeStatus> statuses;
    for (const STLTopologyEdge& edge : geometry->topedges) statuses.Append(edge.status);
    return statuses;
  }

  long Count(EdgeStatus status) const {
    const Array<EdgeStatus> statuses = Statuses();
    return std::count(statuses.begin(), statuses.end(), status);
  }

  /// As a double-click on the side from `a` to `b` does.
  void Click(STLSelectMode mode, const Point3d& a, const Point3d& b) {
    STLDoctorSettings& settings = stlDoctorSettings;
    const int from = geometry->GetPointNum(a);
    settings.selectmode = mode;
    // The triangle to the left of the way from `a` to `b` is selected, so swapping the points
    // selects the triangle on the other side of the same edge.
    settings.selecttrig = geometry->GetLeftTrig(from, geometry->GetPointNum(b));
    // The corner is counted up from 1 until the selected side starts at `a`. The two points must
    // therefore be joined by a side of the surface.
    settings.nodeofseltrig = 1;
    while (SelectedSide(*geometry).value().from != from) ++settings.nodeofseltrig;
    if (SelectEdgesAtSelectedSide(*geometry)) ApplyEdgeSelectMode(*geometry);
  }

  bool IsConfirmed(const Point3d& a, const Point3d& b) const {
    const int edge = geometry->GetTopEdgeNum(geometry->GetPointNum(a), geometry->GetPointNum(b));
    return geometry->topedges[edge].status == EdgeStatus::Confirmed;
  }

  // Taking the reader as a function pointer lets a table of cases mix edge, mark and external edge
  // readers.
  bool Read(bool (*read)(STLGeometry&, TextReader&), const std::string& content) {
    TextReader reader("input", content);
    return read(*geometry, reader);
  }

  int ExternalCount() const { return geometry->doctor.externaledges.Size(); }
};

TEST_F(STLEdgeDoctor, AClickSetsTheStatusOfWhatItsModeSelects) {
  const struct {
    STLSelectMode mode;
    Point3d to;
    int changed;
  } cases[] = {
      {STLSelectMode::Triangle, {0.5, 0, 1}, 0},
      {STLSelectMode::Point, {0.5, 0, 1}, 0},
      {STLSelectMode::Edge, {0.5, 0, 1}, 1},
      {STLSelectMode::Line, {0.5, 0, 1}, 4},
      {STLSelectMode::Cluster, {0.5, 0, 1}, 48},
      // A side within the top face, which stands for the line beside it except as a single edge.
      {STLSelectMode::Edge, {0.25, 0.25, 1}, 1},
      {STLSelectMode::Line, {0.25, 0.25, 1}, 4},
  };
  stlDoctorSettings.edgeselectmode = STLEdgeSelectMode::Excluded;
  for (const auto& [mode, to, changed] : cases) {
    // Loading again for each case gives statuses without exclusions, so the count below is what
    // this one click changed.
    STLDoctorBuildEdges(Load(FacetsOf(BoxSurface(4))));
    const Array<EdgeStatus> before = Statuses();
    Click(mode, {0.25, 0, 1}, to);
    EXPECT_EQ(Count(EdgeStatus::Excluded), changed) << static_cast<int>(mode) << to;
    geometry->edgedata.UndoEdgeChange();
    EXPECT_EQ(Statuses(), before);
  }
}

TEST_F(STLEdgeDoctor, AnExcludedLineJoinsTwoFacesOfTheAnalysis) {
  // The sides of 24 facets bend by 360 / 24 = 15 degrees. With both limits at 10, every side
  // becomes a face of its own: 24 + 2 ends = 26.
  stlOptions.yangle = stlOptions.contyangle = 10;
  EXPECT_EQ(Analyse(CylinderFacets(24, 1)).nofaces, 26);
  STLDoctorConfirmCandidateEdges(*geometry);
  Click(STLSelectMode::Line, {1, 0, 0}, {1, 0, 1});
  STLDoctorExcludeEdge(*geometry);
  // Rebuilding the edges voids the analysis. Step 3 alone then fails until step 1 has run again,
  // and the excluded line leaves 26 - 1 = 25 faces.
  STLDoctorBuildEdges(*geometry);
  EXPECT_EQ(RunSteps(3, 3), MeshingOutcome::Failed) << "the old analysis no longer counts";
  EXPECT_EQ(RunSteps(1, 1), MeshingOutcome::Done);
  EXPECT_EQ(geometry->nofaces, 25);
}

TEST_F(STLEdgeDoctor, ExternalEdgesAreAddedOnceAndByWholeLines) {
  // The cylinder has two loops of 24 edges, and the box twelve lines of two.
  Analyse(Joined(CylinderFacets(24, 1), Moved(FacetsOf(BoxSurface(2)), 1, {2, 0, 0})));
  // A single side is clicked, yet the call that follows adds its whole line of two edges. The
  // deletion after it takes out just the selected one, which leaves 1.
  Click(STLSelectMode::Edge, {2, 0, 0}, {2.5, 0, 0});
  AddExternalEdgesFromGeomLine(*geometry);
  EXPECT_EQ(ExternalCount(), 2);
  DeleteExternalEdgeAtSelectedTrig(*geometry);
  EXPECT_EQ(ExternalCount(), 1);

  stlDoctorSettings.dirtytrigfact = 0.5;
  AddLongLinesToExternalEdges(*geometry);
  // Both rims are now in the list once, beside the box edge that was left: 1 + 2 * 24 = 49.
  AddClosedLinesToExternalEdges(*geometry);
  EXPECT_EQ(ExternalCount(), 49);
  // The box's 12 * 2 = 24 edges join the 48 of the rims. The one already listed is not added
  // twice, so the sum is 72 and not 73.
  AddAllNotSingleLinesToExternalEdges(*geometry);
  EXPECT_EQ(ExternalCount(), 72);
  DeleteDirtyExternalEdges(*geometry);
  EXPECT_EQ(ExternalCount(), 48);

  BuildExternalEdgesFromEdges(*geometry);
  stlDoctorSettings.showvicinity = true;
  stlDoctorSettings.vicinity = 100;
  // Triangle 1 belongs to the cylinder, which was joined first. A vicinity of 100 steps covers
  // that body but does not cross to the box, so the 24 box edges remain.
  CalcVicinity(*geometry, 1);
  DeleteExternalEdgeInVicinity(*geometry);
  EXPECT_EQ(ExternalCount(), 24);

  // Copied, with its points looked up for the click. It lies on a rim, so adding its line brings
  // back one loop: 24 + 24 = 48.
  const STLEdge rim = geometry->edges[1];
  Click(STLSelectMode::Edge, geometry->points[rim.point1], geometry->points[rim.point2]);
  AddExternalEdgesFromGeomLine(*geometry);
  EXPECT_EQ(ExternalCount(), 48);
}

TEST_F(STLEdgeDoctor, EdgesComeBackFromTheirFiles) {
  const ScratchDirectory directory;
  STLDoctorBuildEdges(Load(CylinderFacets(17, 0.3)));
  STLDoctorConfirmCandidateEdges(*geometry);
  // Two snapshots are needed because the two formats differ: the export brings back the confirmed
  // edges, while the edge data also keeps the exclusion made after this point.
  const Array<EdgeStatus> confirmedOnly = Statuses();
  ASSERT_TRUE(ExportEdges(*geometry));
  Click(STLSelectMode::Edge, {1, 0, 0}, {1, 0, 0.3});
  STLDoctorExcludeEdge(*geometry);
  const Array<EdgeStatus> all = Statuses();
  ASSERT_TRUE(SaveEdgeData(*geometry, "all.ked"));

  // Clearing the statuses first proves that the import sets them, rather than finding them still
  // in place.
  STLDoctorSetAllUndefinedEdges(*geometry);
  ASSERT_TRUE(ImportEdges(*geometry));
  EXPECT_EQ(Statuses(), confirmedOnly);
  ASSERT_TRUE(LoadEdgeData(*geometry, "all.ked"));
  EXPECT_EQ(Statuses(), all);
  // Loading edge data can be undone, which leads back to the state that the import had produced.
  geometry->edgedata.UndoEdgeChange();
  EXPECT_EQ(Statuses(), confirmedOnly);
  EXPECT_FALSE(Printed("WARNING"));

  // One more edge than the file's count announces: it is left unread, the load still succeeds, and
  // a warning tells of it.
  directory.Write("all.ked", directory.Read("all.ked") + "1 0 0 0 1 0 0.3\n");
  ASSERT_TRUE(LoadEdgeData(*geometry, "all.ked"));
  EXPECT_EQ(Statuses(), all);
  EXPECT_TRUE(Printed("WARNING: all.ked: the text after line "));
  EXPECT_TRUE(Printed(", where the last counted edge ends, is ignored"));
}

TEST_F(STLEdgeDoctor, MarksComeBackFromTheirFile) {
  const ScratchDirectory directory;
  Load(FacetsOf(TetSurface())).doctor.SetMarkedTrig(2, 7);
  geometry->doctor.markedsegs = {{0, 0.5, 1}, {1.0 / 3, 2, 3}};
  ASSERT_TRUE(SaveMarkedTrigs(*geometry));
  // The file holds the number of triangles, a mark for each, the number of segments and their end
  // points. Two points make one segment, and 1/3 is written with six digits.
  EXPECT_EQ(directory.Read("markedtrigs.kl"), "4\n0\n7\n0\n0\n1\n0 0.5 1  0.333333 2 3 \n");

  ASSERT_TRUE(LoadMarkedTrigs(Load(FacetsOf(TetSurface()))));
  EXPECT_THAT(geometry->doctor.markedtrigs, testing::ElementsAre(0, 7, 0, 0));
  EXPECT_EQ(geometry->doctor.markedsegs.Size(), 2);
  // The file counts 4 triangles and the cube has 12, so the marks cannot belong to it.
  EXPECT_FALSE(LoadMarkedTrigs(Load(Cube())));
  EXPECT_TRUE(Printed("Not a suitable marked-trig-file!"));
}

TEST_F(STLEdgeDoctor, FilesThatCannotBeOpenedAreFailures) {
  const ScratchDirectory directory;
  Load(Cube());
  // An `||` goes on only after a false, so the expectation holds only if all four calls ran and
  // failed.
  EXPECT_FALSE(ImportEdges(*geometry) || LoadMarkedTrigs(*geometry) ||
               LoadEdgeData(*geometry, "none") || ImportExternalEdges(*geometry, "none"));
  // A directory that already has the file's name keeps it from being opened for writing.
  for (const char* name : {"edges.kl", "markedtrigs.kl"}) std::filesystem::create_directory(name);
  EXPECT_FALSE(ExportEdges(*geometry) || SaveMarkedTrigs(*geometry) ||
               SaveEdgeData(*geometry, "edges.kl"));
}

/// Five corners of the unit cube and a point off it, in fields that have no blank between them.
std::string Listing(const std::string& chains) {
  // The coordinates stand by direction, in fields of 12 characters. Node 3 is the third field of
  // each: (0.001, 0.001, 0), which is found as the corner (1, 1, 0). Node 6, at 0.005 in all
  // directions, meets no corner.
  return "RECORDS: 4\nUNITS= 6\nEDGE NODE NUMBERS\n" + chains +
         "\nEDGE POINT COORD IN DIR 1\n  "
         "0.000000E+001.000000E-031.000000E-030.000000E+000.000000E+005.000000E-03"
         "\nEDGE POINT COORD IN DIR 2\n  "
         "0.000000E+000.000000E+001.000000E-031.000000E-031.000000E-035.000000E-03"
         "\nEDGE POINT COORD IN DIR 3\n  "
         "0.000000E+00           0           0           0       0.001       0.005\n";
}

TEST_F(STLEdgeDoctor, ChainsOfAListingEndAtANegativeOrUnknownNode) {
  // The first text gives 1-2-3, ended by the minus sign, then 4-5, where node 6 ends the chain. In
  // the second, node 6 parts 1-2-3 from 4-5. Both confirm the same three edges.
  for (const char* chains : {"1 2 -3 4 5 6", "1 2 3 6 4 -5"}) {
    Load(Cube());
    ASSERT_TRUE(Read(ReadExternalEdges, Listing(chains))) << output.Text();
    EXPECT_EQ(Count(EdgeStatus::Confirmed), 3);
    EXPECT_TRUE(IsConfirmed({0, 0, 0}, {1, 0, 0}) && IsConfirmed({1, 0, 0}, {1, 1, 0}) &&
                IsConfirmed({0, 1, 0}, {0, 1, 1}));
  }
  EXPECT_TRUE(Printed("Edgepoint does not exist!"));
}

TEST_F(STLEdgeDoctor, AFaultyFileChangesNothing) {
  const struct {
    bool (*read)(STLGeometry&, TextReader&);
    // Some contents begin well and fail late, such as a second edge to (0, 1, 0.5), so a reader
    // that applied what it had read so far would be noticed. Others announce a count far beyond
    // what the text holds.
    std::string content;
    const char* error;
  } cases[] = {
      {ReadEdges, "2  0 0 0 1 0 0  0 0 0 0 1 0.5", "edgepoint does not exist!"},
      {ReadEdges, "2000000000\n0 0 0 1 0 0\n", "FILE ERROR"},
      {ReadEdges, "-1", "FILE ERROR"},
      {ReadMarkedTrigs, "4 1 1 1", "Not a suitable"},
      {ReadMarkedTrigs, "4 1 1 1 1  2000000000 0 0 0 1 1 1", "Not a suitable"},
      {ReadExternalEdges, Listing("1 2 3 4 5 7"), "there is no node 7"},
      {ReadExternalEdges, Listing("1 2 3 4 5 0"), "there is no node 0"},
      {ReadExternalEdges, Listing("1 2 3 4 5 -2147483648"), "expected a node number"},
      {ReadExternalEdges, Listing("1 2 3 4 5"), "expected a node number"},
      {ReadExternalEdges, "UNITS: -1", "expected a count"},
      {ReadExternalEdges, "UNITS: 1 EDGE POINT COORD IN DIR 4 0", "expected a direction"},
      {ReadExternalEdges, "UNITS: 2000000000 EDGE POINT COORD IN DIR 1 0", "expected a coordinate"},
  };
  // Loaded once for all cases, so a change left by one of them would also show in those that
  // follow.
  Load(FacetsOf(TetSurface()));
  for (const auto& [read, content, error] : cases) {
    const CapturedOutput errors;
    EXPECT_FALSE(Read(read, content)) << content;
    EXPECT_THAT(errors.Text(), testing::HasSubstr(error));
    // Six is the number of edges of a tetrahedron, so none of them may have changed.
    EXPECT_EQ(Count(EdgeStatus::Undefined), 6);
    EXPECT_THAT(geometry->doctor.markedtrigs, testing::Each(0));
    EXPECT_TRUE(geometry->doctor.markedsegs.Empty());
  }
}

}  // namespace
}  // namespace kelmor
