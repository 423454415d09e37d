/*
 * Damages small closed surfaces in a known way and checks that the doctor's repairs find and mend
 * the damage without touching the rest. Tests mark triangles, run a repair, and read the marks,
 * corners or normals back from the shared geometry. The global doctor settings steer the marking
 * and smoothing, above all one factor that serves as a quality limit in one place and as a step
 * length in another. Where a repair should leave a sound solid, meshing it and comparing the
 * volume is the final proof.
 */
#include <algorithm>
#include <utility>

#include "stl/doctor/edge_editing.h"
#include "stl/doctor/normals.h"
#include "stl/doctor/selection.h"
#include "stl/doctor/triangle_repair.h"
#include "tests/stl/stl_test.h"
#include "tests/support/mesh_validator.h"

namespace kelmor {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class STLRepair : public STLTest {
protected:
  // The numbers come out in ascending order, which the exact comparisons with `ElementsAre` depend
  // on.
  Array<int> Marked() const {
    Array<int> marked;
    for (const int trig : geometry->triangles.Indices()) {
      if (geometry->doctor.IsMarkedTrig(trig)) marked.Append(trig);
    }
    return marked;
  }

  /// The first triangle at the point, with that point as its selected corner.
  int SelectPoint(const Point3d& p) {
    const int point = geometry->GetPointNum(p);
    stlDoctorSettings.selecttrig = geometry->trigsperpoint[point][0];
    const STLTriangle& triangle = geometry->triangles[stlDoctorSettings.selecttrig];
    // Counts up from the value that the setting holds, so that value must not lie beyond the
    // corner sought.
    while (triangle.Corner(stlDoctorSettings.nodeofseltrig) != point) {
      ++stlDoctorSettings.nodeofseltrig;
    }
    return point;
  }

  // Compares the stored normals with those that follow from the corners, and returns the largest
  // angle between them.
  double WorstNormalError() const {
    double worst = 0;
    for (const STLTriangle& triangle : geometry->triangles) {
      worst = std::max(worst, Angle(triangle.normal, triangle.UnscaledNormal(geometry->points)));
    }
    return worst;
  }

  void ExpectMeshOfVolume(double volume) {
    meshingParameters.meshsize = 0.5;
    // A failed assertion leaves this helper before the mesh is read, but the calling test goes on.
    ASSERT_EQ(RunSteps(1, 6), MeshingOutcome::Done) << output.Text();
    EXPECT_THAT(*slot.Get(), IsValidVolumeMesh());
    EXPECT_NEAR(Volume(*slot.Get()), volume, 1e-9);
  }
};

TEST_F(STLRepair, FlippedTrianglesAreTurnedBackAndTheSurfaceMeshes) {
  Facets facets = FacetsOf(BoxSurface(2));
  // Swapping two corners turns a triangle over but leaves its stored normal alone.
  for (const int i : {2, 3, 17, 40}) std::swap(facets[i].corners[0], facets[i].corners[1]);
  // The other three keep their outward normals, which turning them back then spoils.
  facets[2].normal = -facets[2].normal;
  Load(facets);
  ASSERT_EQ(RunSteps(1, 6), MeshingOutcome::Failed);

  // Triangle 1 is not among those turned over, so it can set the orientation for the others.
  // Normals follow the order of the corners and are therefore computed afterwards.
  geometry->OrientAfterTrig(1);
  STLDoctorCalcNormals(*geometry);
  ExpectMeshOfVolume(1);
}

TEST_F(STLRepair, FinsAndScrapsAreDestroyedAndTheRestKeepsItsOrder) {
  const Facets cube = Cube();
  const Point3d tip(-1, -1, -1);
  const auto [a, b, c] = cube[1].corners;
  // The first extra facet hangs on the cube's side a-b, the second on a side of the first. Being
  // joined first, they are triangles 1 and 2, and removing them must move the cube's back to 1 to
  // 12.
  Load(Joined({Facet(a, b, tip), Facet(tip, b, {-2, 0, 0})}, cube));
  MarkTopErrorTrigs(*geometry);
  EXPECT_THAT(Marked(), testing::IsSupersetOf({1, 2}));

  // Loading may print warnings of its own, so the search starts behind what has been printed by
  // now.
  const std::size_t loaded = output.Text().size();
  STLDoctorDestroy0Trigs(*geometry);
  EXPECT_EQ(output.Text().find("WARNING", loaded), std::string::npos);
  EXPECT_THAT(Marked(), IsEmpty());
  ASSERT_EQ(geometry->triangles.Size(), cube.Size());
  for (const int trig : cube.Indices()) {
    EXPECT_EQ(geometry->triangles[trig].CornerPoints(geometry->points), cube[trig].corners);
  }
  multithread.terminate = 0;
  ExpectMeshOfVolume(1);
}

TEST_F(STLRepair, ABodyWithAHoleIsNotDestroyedSilently) {
  // 6 sides * 9 squares * 2 = 108 triangles, and 107 once one is taken away. With no closed part
  // the surface is kept; beside a closed cube the open body goes and the cube's 12 remain.
  Facets open = FacetsOf(BoxSurface(3));
  open.DeleteLast();
  STLDoctorDestroy0Trigs(Load(open));
  EXPECT_EQ(geometry->triangles.Size(), open.Size());
  EXPECT_TRUE(Printed("WARNING: No part of the surface is closed"));

  STLDoctorDestroy0Trigs(Load(Joined(open, Moved(Cube(), 1, {3, 0, 0}))));
  EXPECT_EQ(geometry->triangles.Size(), 12);
  EXPECT_TRUE(Printed("deleted whole: 107 triangles"));
}

TEST_F(STLRepair, AMovedPointIsFoundAtItsNewPlace) {
  Analyse(FacetsOf(TetSurface()));
  const int point = SelectPoint({0, 0, 0});
  STLDoctorMovePointToMiddle(*geometry);

  // The corner moves a fifth of the way to (1/3, 1/3, 1/3), the mean of the other three: 0.2 *
  // 1/3.
  const double x = 0.2 / 3;
  EXPECT_EQ(geometry->GetPointNum({x, x, x}), point);
  // Number 0 means that no point is there, so the search must have forgotten the old place.
  EXPECT_EQ(geometry->GetPointNum({0, 0, 0}), 0);
  EXPECT_FALSE(geometry->progress.analysisdone);
}

TEST_F(STLRepair, AFoldIsPulledOut) {
  Load(FacetsOf(BoxSurface(4)));
  // Within its face, but beyond the next row of points.
  const int point = geometry->GetPointNum({0.5, 0.5, 1});
  geometry->points[point] = {0.8, 0.5, 1};
  // The coordinates were written directly, so the data derived from them has to be refreshed
  // before triangles are judged.
  geometry->RefreshAfterPointMoves();
  MarkRevertedTrigs(*geometry);
  ASSERT_FALSE(Marked().Empty());

  // A step that is too short to help is taken back.
  const Array<Point3d> before = geometry->points;
  // Here the factor sets how far the smoothing moves a point. The comparison is exact, so taking
  // back must restore the old coordinates and not move back by calculation.
  stlDoctorSettings.dirtytrigfact = 0.001;
  SmoothRevertedTrigs(*geometry);
  EXPECT_EQ(geometry->points, before);

  stlDoctorSettings.dirtytrigfact = 0.8;
  SmoothRevertedTrigs(*geometry);
  EXPECT_THAT(Marked(), IsEmpty());
  EXPECT_EQ(geometry->GetPointNum(geometry->points[point]), point);
}

TEST_F(STLRepair, ASliverTakesTheNormalOfItsLongSide) {
  // The face z = 0 of a tetrahedron is cut into three, of which the first lies along the x axis.
  const Point3d o(0, 0, 0);
  const Point3d x(1, 0, 0);
  const Point3d y(0, 1, 0);
  const Point3d z(0, 0, 1);
  // The first facet is 0.002 high over a side of length 1. Its ratio of 0.002 passes the limit
  // 0.001 and fails the limit 0.01.
  const Point3d m(0.4, 0.002, 0);
  Load({Facet(o, m, x), Facet(o, y, m), Facet(m, y, x), Facet(o, x, z), Facet(x, y, z),
        Facet(y, o, z)});
  geometry->triangles[1].AssignNormal({1, 0, 0});

  stlDoctorSettings.dirtytrigfact = 0.001;
  EXPECT_EQ(MarkDirtyTrigs(*geometry), 0);
  stlDoctorSettings.dirtytrigfact = 0.01;
  MarkDirtyTrigs(*geometry);
  EXPECT_THAT(Marked(), ElementsAre(1));

  SmoothDirtyTrigs(*geometry);
  // Triangle 4 shares the side from `o` to `x`, the sliver's longest. The sliver gets that face's
  // normal (0, -1, 0), not the one of its own plane z = 0.
  EXPECT_LT(geometry->NormalAngle(1, 4), 1e-7);
}

TEST_F(STLRepair, SmoothingRemovesNoiseAndKeepsSharpEdgesAtAnyScale) {
  for (const double scale : {1e-8, 1.0, 1e6}) {
    Load(Moved(FacetsOf(BoxSurface(3)), scale, {}));
    STLTriangle& noisy = geometry->triangles[9];
    const Vec3d side = geometry->points[noisy.Corner(2)] - geometry->points[noisy.Corner(1)];
    // The side is at right angles to the normal, so adding 0.2 of its unit vector tilts the normal
    // by about 11 degrees. The check covers all triangles, so rounding off the box's sharp edges
    // would fail it too.
    noisy.AssignNormal(noisy.normal + 0.2 * side.Normalized());
    Smoothnormals(*geometry);
    EXPECT_LT(WorstNormalError(), 0.04) << scale;
  }
}

TEST_F(STLRepair, SmoothingKeepsANormalThatItCannotDetermine) {
  // All sides of a tetrahedron are feature edges, and the weight 0 ignores all neighbours.
  Smoothnormals(Load(FacetsOf(TetSurface())));
  EXPECT_LT(WorstNormalError(), 1e-7);
  stlDoctorSettings.smoothnormalsweight = 0;
  Smoothnormals(Load(FacetsOf(BallSurface(4))));
  EXPECT_LT(WorstNormalError(), 1e-7);
}

TEST_F(STLRepair, ABendIsNonSmoothWhereItIsNoFeatureEdge) {
  STLDoctorBuildEdges(Load(Cube()));
  MarkNonSmoothNormals(*geometry);
  EXPECT_THAT(Marked(), IsEmpty());

  // A copy, because building the edges again below replaces the list it comes from.
  const STLEdge edge = geometry->edges[1];
  geometry->SetEdgeStatus(edge.point1, edge.point2, EdgeStatus::Excluded);
  STLDoctorBuildEdges(*geometry);
  MarkNonSmoothNormals(*geometry);
  // The bend is still 90 degrees, but once excluded it is no feature edge, and the triangles on
  // both sides of it are marked.
  EXPECT_THAT(Marked(), ElementsAre(edge.lefttrig, edge.righttrig));
}

TEST_F(STLRepair, TheVicinityGrowsFromNeighbourToNeighbourWithinOneBody) {
  Load(Joined(Cube(), Moved(Cube(), 1, {3, 0, 0})));
  EXPECT_THAT(GetVicinity(*geometry, 5, 0), ElementsAre(5));
  // One step adds the three neighbours: 1 + 3 = 4. Any number of steps ends at the 12 triangles of
  // the cube, and triangle 25 of 24 has no vicinity.
  EXPECT_EQ(GetVicinity(*geometry, 5, 1).Size(), 4);
  EXPECT_EQ(GetVicinity(*geometry, 5, 2000000000).Size(), 12);
  EXPECT_THAT(GetVicinity(*geometry, 25, 1), IsEmpty());
}

}  // namespace
}  // namespace kelmor
