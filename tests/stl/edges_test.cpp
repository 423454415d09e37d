/*
 * Follows feature edges from their choice by angle or user status, through their joining into
 * lines, to the division of those lines by mesh size. Most tests use solids whose edge, line and
 * face counts follow from their shape, so that the expected numbers can be worked out by hand.
 * Statuses live in the topology edges and outlast a rebuild, while the list of edges is made anew
 * from them. Undo and the text form of the statuses are tested on the same data, as is the
 * smoothing of a misplaced point.
 */
#include <set>
#include <sstream>
#include <vector>

#include "stl/doctor/doctor_files.h"
#include "stl/doctor/smooth_geometry.h"
#include "tests/stl/stl_test.h"
#include "tests/support/scratch_directory.h"

namespace kelmor {
namespace {

using testing::ElementsAre;

class FeatureEdges : public STLTest {
protected:
  int EdgeCount() {
    // The count must reflect the present statuses and angles, so the list is built anew before it
    // is read.
    geometry->RebuildEdges();
    return geometry->edges.Size();
  }

  /// The distances of the mesh points on a line of length 1 under a constant size.
  static std::vector<double> Division(double h, bool needssplit) {
    const Array<Point3d> points{{0, 0, 0}, {1, 0, 0}};
    STLLine line;
    line.AppendPoint(1);
    line.AppendPoint(2);
    // A line needs one left and one right triangle for each segment, here one of each for its two
    // points.
    line.AppendLeftTrig(1);
    line.AppendRightTrig(2);
    // Measuring needs the complete line and must come before the division, which works with the
    // lengths.
    line.Measure(points);
    line.needssplit = needssplit;
    Mesh mesh;
    mesh.SetGlobalH(h);
    STLMeshedPoints meshed;
    const STLLine divided = line.Subdivide(points, meshed, mesh);
    std::vector<double> distances;
    // The divided line numbers its points in `meshed`, not in `points`.
    for (const int point : divided.PointNumbers()) distances.push_back(meshed.Points()[point].x);
    return distances;
  }
};

TEST_F(FeatureEdges, TheAngleDecidesUnlessTheUserHas) {
  // The sides bend by 360 / 11 = 32.7 degrees and count as edges: two rims and the sides, 3 * 11.
  // With 13 facets they bend by 27.7 degrees, and just the rims remain.
  EXPECT_EQ((Load(CylinderFacets(11, 1)), EdgeCount()), 3 * 11);
  EXPECT_EQ((Load(CylinderFacets(13, 1)), EdgeCount()), 2 * 13);

  const STLEdge rim = geometry->edges[1];
  // A reference into the topology edges, so the changes below act on the geometry and the undo can
  // be read through it.
  EdgeStatus& status = geometry->topedges[geometry->GetTopEdgeNum(rim.point1, rim.point2)].status;
  // With equal limits, a line that ends at the excluded edge does not go on along the lesser bends
  // of the sides, so the count falls by exactly one.
  stlOptions.contyangle = stlOptions.yangle;
  geometry->edgedata.Store();
  status = EdgeStatus::Excluded;
  EXPECT_EQ(EdgeCount(), 2 * 13 - 1);
  status = EdgeStatus::Confirmed;
  // Once an edge is confirmed, the angle no longer adds candidates, and that edge stands alone.
  EXPECT_EQ(EdgeCount(), 1);

  geometry->edgedata.UndoEdgeChange();
  EXPECT_EQ(status, EdgeStatus::Candidate);
  EXPECT_FALSE(Printed("no edge undo possible"));
  // One stored state allows one undo; a second finds nothing and says so.
  geometry->edgedata.UndoEdgeChange();
  EXPECT_TRUE(Printed("no edge undo possible"));
}

TEST_F(FeatureEdges, ALineThatWouldEndGoesOnAlongLesserBends) {
  // The ring at z = 1 is bent by about 25 degrees.
  const std::vector<Point2d> profile{{0, 0}, {1, 0}, {1, 1}, {0.53, 2}, {0, 2}};
  Load(RevolvedFacets(profile, 40));
  EXPECT_EQ(EdgeCount(), 80);

  const int a = geometry->GetPointNum({1, 0, 1});
  for (const int number : geometry->topedgesperpoint[a]) {
    STLTopologyEdge& edge = geometry->topedges[number];
    const Point3d& other = geometry->points[edge.OtherPoint(a)];
    // Zero is the cosine of a right angle, so this one edge of the ring now counts as sharp. The
    // line from it goes on along the bends of 25 degrees round the whole ring: 80 + 40 = 120.
    if (other.z == 1 && other.y > 0) edge.normalcos = 0;
  }
  EXPECT_EQ(EdgeCount(), 120);
}

TEST_F(FeatureEdges, SelectionsGrowAlongLinesAndClusters) {
  const auto select = [&](auto grow) {
    geometry->RebuildEdges();
    const STLEdge edge = geometry->edges[1];
    Array<IndexPair> list{{edge.point1, edge.point2}};
    (geometry->edgedata.*grow)(edge.point1, edge.point2, list);
    std::set<IndexPair> distinct;
    // Sorting the pair makes both directions of an edge equal, so an edge listed twice would leave
    // the set smaller than the list.
    for (const IndexPair& pair : list) distinct.insert(pair.Sorted());
    EXPECT_EQ(distinct.size(), list.size());
    return list.Size();
  };
  Load(CylinderFacets(20, 1));
  EXPECT_EQ(select(&STLEdgeStatusList::BuildLineWithEdge), 20);
  EXPECT_EQ(select(&STLEdgeStatusList::BuildClusterWithEdge), 20);
  Load(FacetsOf(BoxSurface(3)));
  EXPECT_EQ(select(&STLEdgeStatusList::BuildLineWithEdge), 3);
  // The box's twelve lines of three edges hang together at the corners: 12 * 3 = 36. The
  // cylinder's two rims share no edge, so there the cluster is no larger than the line.
  EXPECT_EQ(select(&STLEdgeStatusList::BuildClusterWithEdge), 36);
}

TEST_F(FeatureEdges, StatusesSurviveTheirTextFormOrStayAsTheyWere) {
  Load(ConeFacets(7, 1)).topedges[4].status = EdgeStatus::Confirmed;
  std::ostringstream text;
  geometry->edgedata.Write(text);

  Load(ConeFacets(7, 1));
  // Without its last 30 characters the text breaks off. Not even the statuses before the break may
  // be taken over.
  TextReader truncated("a", text.str().substr(0, text.str().size() - 30));
  EXPECT_FALSE(geometry->edgedata.Read(truncated));
  EXPECT_EQ(geometry->edgedata.GetNConfEdges(), 0);
  TextReader whole("a", text.str());
  EXPECT_TRUE(geometry->edgedata.Read(whole));
  EXPECT_EQ(geometry->topedges[4].status, EdgeStatus::Confirmed);

  // A file that fails leaves the undo as it was; one that is read can be undone.
  const ScratchDirectory directory;
  geometry->edgedata.Store();
  const EdgeStatus stored = geometry->topedges[5].status;
  // The status is set to one that differs from the stored one, so the undo has something to show.
  geometry->topedges[5].status =
      stored == EdgeStatus::Excluded ? EdgeStatus::Confirmed : EdgeStatus::Excluded;
  EXPECT_FALSE(LoadEdgeData(*geometry, directory.Write("bad.dat", "3 1 0 0")));
  geometry->edgedata.UndoEdgeChange();
  EXPECT_EQ(geometry->topedges[5].status, stored);
  // Set without storing, so the undo can return to it only if the load itself stored the state
  // before.
  geometry->topedges[4].status = EdgeStatus::Undefined;
  EXPECT_TRUE(LoadEdgeData(*geometry, directory.Write("whole.dat", text.str())));
  EXPECT_EQ(geometry->topedges[4].status, EdgeStatus::Confirmed);
  geometry->edgedata.UndoEdgeChange();
  EXPECT_EQ(geometry->topedges[4].status, EdgeStatus::Undefined);
}

TEST_F(FeatureEdges, LinesCoverTheEdgesAndSeparateTheFaces) {
  const struct {
    Facets facets;
    int faces;
    int lines;
    bool needssplit;
  } cases[] = {{FacetsOf(BoxSurface(2)), 6, 12, false}, {CylinderFacets(30, 1), 3, 2, true}};
  for (const auto& expected : cases) {
    const STLGeometry& stl = Analyse(expected.facets);
    EXPECT_EQ(stl.nofaces, expected.faces);
    EXPECT_EQ(slot.Get()->faceDescriptors.Size(), expected.faces);
    EXPECT_EQ(stl.lines.Size(), expected.lines);

    // Holds an entry for each time a line passes an edge. A size equal to the number of edges,
    // with each counted once, rules out both gaps and repeats.
    std::multiset<int> covered;
    for (const STLLine& line : stl.lines) {
      EXPECT_EQ(line.needssplit, expected.needssplit);
      for (int i = 1; i <= line.SegmentCount(); ++i) {
        const auto [a, b] = line.SegmentPoints(i);
        covered.insert(stl.edges.CommonEdgeNum(a, b));
        EXPECT_EQ(line.GetLeftTrig(i), stl.GetLeftTrig(a, b));
        EXPECT_EQ(line.GetRightTrig(i), stl.GetRightTrig(a, b));
      }
    }
    EXPECT_EQ(covered.size(), stl.edges.All().size());
    for (const int edge : stl.edges.All().Indices()) EXPECT_EQ(covered.count(edge), 1);
  }
}

TEST_F(FeatureEdges, ASharpTurnEndsALineAndBothHalvesOfALoopNeedASplit) {
  // A flat lens, whose rim turns sharply at its two ends only.
  const std::vector<Point3d> rim{{-4, 0, 0}, {-1, -1, 0}, {1, -1, 0},
                                 {4, 0, 0},  {1, 1, 0},   {-1, 1, 0}};
  Facets lens;
  for (std::size_t i = 0; i < rim.size(); ++i) {
    lens.Append(Facet(rim[i], rim[(i + 1) % rim.size()], {0, 0, 0.1}));
    lens.Append(Facet(rim[(i + 1) % rim.size()], rim[i], {0, 0, -0.1}));
  }
  ASSERT_EQ(Analyse(lens).lines.Size(), 2);
  EXPECT_TRUE(geometry->lines[1].needssplit && geometry->lines[2].needssplit);
  // No turn exceeds 180 degrees, so nothing ends the line and the rim is a single loop.
  stlOptions.edgecornerangle = 180;
  EXPECT_EQ(Analyse(lens).lines.Size(), 1);
}

TEST_F(FeatureEdges, LinesAreDividedByTheMeshSize) {
  const auto near = [](double x) { return testing::DoubleNear(x, 1e-12); };
  // The inner points are multiples of 1/128: 25, 51, 76 and 102. Even fifths would be 25.6, 51.2,
  // 76.8 and 102.4, and each point is the last multiple before its fifth.
  EXPECT_THAT(Division(0.25, false),
              ElementsAre(0, near(0.1953125), near(0.3984375), near(0.59375), near(0.796875), 1));
  EXPECT_THAT(Division(2.5, false), ElementsAre(0, 1));
  // A line that needs a split gets an inner point however large the mesh size is.
  EXPECT_THAT(Division(1000, true), ElementsAre(0, near(0.5), 1));

  for (double h = 0.003; h < 100; h *= 1.3) {
    const std::vector<double> x = Division(h, true);
    // No piece may be shorter than half of 1 / `x.size()`, which would catch a tiny remainder at
    // the end of the line.
    for (std::size_t i = 1; i < x.size(); ++i) EXPECT_GT((x[i] - x[i - 1]) * x.size(), 0.5) << h;
  }
  EXPECT_FALSE(Printed("meshline failed"));
}

// A line as long as a whole number of elements, as an edge of just the size asked for, is divided
// alike in copies of a shape that differ only in the last digits of their lengths.
TEST_F(FeatureEdges, ALineOfAWholeNumberOfElementsIsDividedAlikeWhicheverWayItRounds) {
  for (const double elements : {1.0, 4.0, 7.0}) {
    const std::size_t points = Division(1 / elements, false).size();
    for (const double share : {1 - 1e-9, 1 + 1e-9}) {
      EXPECT_EQ(Division(share / elements, false).size(), points) << elements << ' ' << share;
    }
  }
}

TEST_F(FeatureEdges, SmoothingPullsBackAPointThatFoldsItsTriangles) {
  Load(FacetsOf(BoxSurface(2))).RebuildEdges();
  const int point = geometry->GetPointNum({0.5, 0.5, 0});
  // The centre of the face z = 0 is pushed out past the side y = 0, still in the plane of the
  // face, which folds the triangles around it.
  geometry->points[point] = {0.5, -0.01, 0};
  const Array<Point3d> before = geometry->points;

  SmoothGeometry(*geometry);
  EXPECT_GT(geometry->points[point].y, 0);
  EXPECT_EQ(geometry->GetPointNum(geometry->points[point]), point);
  for (const int other : before.Indices()) {
    // Both sides are truth values: the other points must be exactly unchanged, and this one must
    // have moved.
    EXPECT_EQ(geometry->points[other] == before[other], other != point);
  }
}

}  // namespace
}  // namespace kelmor
