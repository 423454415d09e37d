/*
 * Checks the triangle surface that meshing starts from: how corners merge into points, how sides
 * link neighbours, which surfaces are refused as solids and which triangles cross. Small bodies
 * are loaded through the shared fixture and the geometry is read directly; meshing steps are run
 * where their outcome or message matters.
 */
#include "stl/topology/intersecting_triangles.h"
#include "stl/topology/surface_checks.h"
#include "tests/stl/stl_test.h"

namespace kelmor {
namespace {

using Topology = STLTest;
using testing::HasSubstr;

// Swapping two corners reverses the winding, so the facet runs along each shared side in the same
// direction as its neighbour instead of the opposite one.
Facets WithFlippedFacet(Facets facets) {
  const auto [a, b, c] = facets[2].corners;
  facets[2] = Facet(b, a, c);
  return facets;
}

TEST(STLTriangle, ProjectsAndFindsNearestPoints) {
  const Array<Point3d> points{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  STLTriangle triangle;
  triangle.corners = {1, 2, 3};

  EXPECT_EQ(triangle.NearestPoint(points, {0.5, 0.5, 3}), Point3d(0.5, 0.5, 0));
  // Dropped onto the plane, (2, 2) lies beyond the slanted side x + y = 2, whose nearest point is
  // (1, 1).
  EXPECT_EQ(triangle.NearestPoint(points, {2, 2, 3}), Point3d(1, 1, 0));
  EXPECT_EQ(triangle.NearestPoint(points, {5, -1, 1}), Point3d(2, 0, 0));
  // A point slightly outside still counts as contained: 1e-10 beyond the side passes, 4e-10 does
  // not.
  EXPECT_TRUE(triangle.ContainsInPlane(points, {1, -1e-10, 0}));
  EXPECT_FALSE(triangle.ContainsInPlane(points, {1, -4e-10, 0}));
  // Going back twice along (1, 0, 1) from (3, 1, 2) reaches the plane at (1, 1, 0). The direction
  // in the next check is parallel to the plane and never meets it.
  EXPECT_EQ(triangle.ProjectAlong(points, {1, 0, 1}, {3, 1, 2}), Point3d(1, 1, 0));
  EXPECT_FALSE(triangle.ProjectAlongWithCoordinates(points, {1, 0, 0}, {3, 1, 2}));
  EXPECT_NEAR(triangle.HeightOnLongestSide(points), std::sqrt(2), 1e-12);
}

TEST_F(Topology, AClosedSurfaceHasMutualNeighboursAndClosedFans) {
  const STLGeometry& torus = Load(FacetsOf(TorusSurface(4)));
  ASSERT_EQ(torus.status, STLStatus::Good);
  EXPECT_TRUE(torus.GetStatistics().closed);
  // Points minus edges plus triangles is the Euler characteristic, which is 0 for a torus.
  EXPECT_EQ(torus.points.Size() - torus.topedges.Size() + torus.triangles.Size(), 0);

  Array<int> fan;
  for (const int trig : torus.triangles.Indices()) {
    for (const STLSide& side : torus.triangles[trig].Sides()) {
      EXPECT_EQ(torus.GetLeftTrig(side.from, side.to), trig);
      EXPECT_EQ(torus.GetRightTrig(side.from, side.to), side.neighbour);
      EXPECT_EQ(torus.GetTopEdgeNum(side.to, side.from), side.edge);
      EXPECT_EQ(torus.triangles[trig].SharedEdgePoints(torus.triangles[side.neighbour]),
                IndexPair(side.from, side.to));
      torus.GetSortedTrianglesAroundPoint(side.from, trig, fan);
      // On a closed surface the fan holds as many triangles as meet at the point. Indices start at
      // 1, so the check below reads its second entry, the triangle across the side.
      EXPECT_EQ(fan.Size(), torus.trigsperpoint.EntrySize(side.from));
      EXPECT_EQ(fan[2], side.neighbour);
    }
  }
}

TEST_F(Topology, CornersMergeWithinTheToleranceOnly) {
  Facets rounded = Cube();
  rounded[5].corners[0].x += 1e-6;
  EXPECT_EQ(Load(rounded).points.Size(), 8);
  // The shifts add up: at 1e-6 the corner still merges and the cube keeps its 8 points, at 2e-6 it
  // becomes a ninth.
  rounded[5].corners[0].x += 1e-6;
  EXPECT_EQ(Load(rounded).points.Size(), 9);

  // Single precision cannot tell these corners apart.
  EXPECT_EQ(Load(Moved(Cube(), 1e-3, {1e6, 1e6, 1e6})).status, STLStatus::Good);

  // The first two corners are 1e-7 apart, within the merging distance, so the facet collapses;
  // that gives a warning and leaves the status good.
  Load(Joined(Cube(), {Facet({0, 0, 0}, {1e-7, 0, 0}, {1, 1, 1})}));
  EXPECT_TRUE(Printed(" WARNING: STL Triangle degenerated\n"));
  EXPECT_FALSE(Printed("ERROR"));
  EXPECT_EQ(geometry->status, STLStatus::Good);
}

TEST_F(Topology, OrientingRepairsAFlippedTriangleAndDiscardsTheAnalysis) {
  Load(WithFlippedFacet(FacetsOf(TetSurface())));
  EXPECT_TRUE(geometry->topology_ok);
  EXPECT_EQ(geometry->statustext, "STL Mesh not consistent");
  EXPECT_TRUE(Printed("12 wrong oriented neighbourtriangles found!"));

  geometry->OrientAfterTrig(1);
  // These steps must succeed first, so that the deletion below has an analysis to discard.
  EXPECT_EQ(RunSteps(1, 3), MeshingOutcome::Done);

  geometry->DeleteTrig(1);
  EXPECT_EQ(geometry->statustext, "Topology not ok");
  EXPECT_FALSE(geometry->progress.analysisdone || geometry->atlas.HasAtlas());
  EXPECT_TRUE(geometry->lines.Empty());
  for (const STLTriangle& triangle : geometry->triangles) {
    EXPECT_TRUE(triangle.atBadEdge);
    // Each remaining triangle bordered the deleted one, so exactly one of its neighbours is now 0.
    EXPECT_EQ(std::count(triangle.neighbours.begin(), triangle.neighbours.end(), 0), 1);
  }
}

TEST_F(Topology, ASurfaceThatBoundsNoSolidIsRefusedWithAPlace) {
  Facets open = Cube();
  open.DeleteLast();
  const struct {
    Facets facets;
    const char* message;
  } cases[] = {
      {{}, "no triangles"},
      {open, "has no neighbour at the edge from ["},
      {Joined(Cube(), Moved(Cube(), 1, {1, 1, 0})), "more than one neighbour at the edge from ["},
      {WithFlippedFacet(Cube()), "turned against its neighbour at the edge from ["},
      {Moved(Cube(), -1, {}), "] is turned inside out"},
      {Joined(Cube(), Moved(Cube(), -0.5, {-1, 0, 0})), "triangle 13 at"},
      {Joined(Cube(), Moved(Cube(), 3, {-1, -1, -1})), "within another body"},
      {{Facet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Facet({1, 0, 0}, {0, 0, 0}, {0, 1, 0})},
       "encloses no volume"},
  };
  for (const auto& bad : cases) {
    Load(bad.facets);
    // Capturing starts after loading, so the text checked is what the run itself reports.
    const CapturedOutput messages;
    EXPECT_EQ(RunSteps(1, 6), MeshingOutcome::Failed);
    EXPECT_THAT(messages.Text(), AllOf(HasSubstr(" ERROR: "), HasSubstr(bad.message)));
    EXPECT_EQ(slot.Get(), nullptr);
  }
  // The small cube spans 1.2 to 1.7 on each axis. Unlike the body within another body above, it
  // lies in a cavity and is accepted.
  const Facets bodyInCavity =
      Joined(FacetsOf(HollowBoxSurface(1)), Moved(Cube(), 0.5, {1.2, 1.2, 1.2}));
  EXPECT_TRUE(CheckBoundsSolid(Load(bodyInCavity)));
}

TEST_F(Topology, IntersectingTrianglesAreMarked) {
  EXPECT_EQ(Load(Cube()).CheckGeometryOverlapping(), 0);
  Load(Joined(Cube(), Moved(Cube(), 1, {0.5, 0.6, 0.7})));
  for (const int trig : geometry->triangles.Indices()) {
    // The cubes overlap from (0.5, 0.6, 0.7) to (1, 1, 1), so a marked triangle must reach that
    // box. The reverse is not required, since a triangle can be near without crossing.
    const bool isNear = geometry->triangles[trig].box.Intersects({0.5, 1, 0.6, 1, 0.7, 1});
    EXPECT_TRUE(isNear || !geometry->doctor.IsMarkedTrig(trig));
  }
  // The crossing curve runs over three faces of each cube, which gives at least one triangle on
  // each of six faces.
  EXPECT_GE(std::count(geometry->doctor.markedtrigs.begin(), geometry->doctor.markedtrigs.end(), 1),
            6);
}

TEST_F(Topology, TheSearchForIntersectionsMissesNoPair) {
  const Facets rod = Moved(Slanted(CylinderFacets(30, 4)), 0.5, {-0.6, 0.1, 0.4});
  const STLTopology& surface = Load(Joined(Joined(ConeFacets(40, 2), rod), Cube()));
  // The loops try every ordered pair, so a crossing of triangles 3 and 50 is expected both as (3,
  // 50) and as (50, 3).
  std::vector<IndexPair> expected;
  for (const int a : surface.triangles.Indices()) {
    for (const int b : surface.triangles.Indices()) {
      if (IntersectTriangleTriangle(surface.triangles[a].CornerPoints(surface.points),
                                    surface.triangles[b].CornerPoints(surface.points))) {
        expected.emplace_back(a, b);
      }
    }
  }
  ASSERT_GT(expected.size(), 100);
  const Array<IndexPair> found = FindIntersectingTriangles(surface);
  EXPECT_THAT(std::vector(found.begin(), found.end()),
              testing::UnorderedElementsAreArray(expected));
  // The report goes through the triangles in order.
  EXPECT_TRUE(std::ranges::is_sorted(found, {}, &IndexPair::i1));
}

}  // namespace
}  // namespace kelmor
