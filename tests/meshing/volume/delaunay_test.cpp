/*
 * Checks Delaunay point insertion on bare point sets, then the Delaunay stage of Meshing3 on
 * closed surfaces. In the first group, InsertAll produces the tetrahedra, AsMesh wraps them in the
 * boundary of the start tetrahedron so that the general mesh validator can judge them, and
 * UsedPointCount shows whether points were lost. In the second group, FillByDelaunay meshes domain
 * 1 of a surface mesh, and the tests look at the tetrahedra and points it added. That stage may
 * leave gaps, so its volume is held to a lower bound and not to equality.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "foundation/geometry/curvature.h"
#include "mesh/meshing_parameters.h"
#include "meshing/volume/delaunay_insertion.h"
#include "meshing/volume/meshing3.h"
#include "tests/support/captured_output.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/random_geometry.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

Array<Point3d> RandomPoints(int count) {
  RandomGeometry random;
  Array<Point3d> points(count);
  for (Point3d& p : points) p = random.Point();
  return points;
}

Array<Point3d> GridPoints(double spacing, double offset = 0, double noise = 0) {
  RandomGeometry random;
  Array<Point3d> points;
  for (int i = 0; i < 216; ++i) {
    // Reads i as a three-digit number in base 6, so 216 = 6 * 6 * 6 values visit each cell once.
    // For i = 47 the cell is (5, 1, 1), as 5 + 1 * 6 + 1 * 36 = 47.
    const std::array<int, 3> cell = {i % 6, i / 6 % 6, i / 36};
    points.Append(Point3d(offset, offset, offset) + spacing * Vec3d(cell[0], cell[1], cell[2]) +
                  noise * random.Vec());
  }
  return points;
}

DelaunayTets InsertAll(const Array<Point3d>& points) {
  BitArray all(points.Size());
  all.SetAll();
  Box3d box = Box3d::Empty();
  for (const Point3d& p : points) box.AddPoint(p);
  return InsertDelaunayPoints(points, all, box);
}

// Builds a mesh whose surface is the start tetrahedron and whose volume elements are the fill.
// Points are added in their order in the fill, so the point numbers of the tetrahedra stay valid
// unchanged.
Mesh AsMesh(const DelaunayTets& fill) {
  Mesh mesh;
  for (const Point3d& p : fill.points) mesh.AddPoint(p);
  mesh.AddFaceDescriptor({1, 1, 0, 0});
  const auto& start = fill.startTet.pnum;
  for (const auto& [a, b, c] : tetFaces) {
    // The last two corners are swapped against tetFaces to turn the face round, as the validator
    // needs surface and volume elements to agree in orientation. tetFaces counts corners from 1
    // and pnum from 0, hence the - 1.
    SurfaceElement face(start[a - 1], start[c - 1], start[b - 1]);
    face.index = 1;
    mesh.AddSurfaceElement(face);
  }
  for (const DelaunayTet& tet : fill.tets) {
    Element element(tet.pnum[0], tet.pnum[1], tet.pnum[2], tet.pnum[3]);
    element.index = 1;
    mesh.AddVolumeElement(element);
  }
  return mesh;
}

int UsedPointCount(const DelaunayTets& fill) {
  std::set<int> used;
  for (const DelaunayTet& tet : fill.tets) used.insert(tet.pnum.begin(), tet.pnum.end());
  // Takes off the four corners of the start tetrahedron, which a complete fill uses too. The
  // result is the number of distinct given points that are a corner of some tetrahedron.
  return static_cast<int>(used.size()) - 4;
}

TEST(DelaunayInsertion, LeavesEveryCircumsphereEmpty) {
  const CapturedOutput quiet;
  const DelaunayTets fill = InsertAll(RandomPoints(300));
  for (const DelaunayTet& tet : fill.tets) {
    const auto at = [&](int k) { return fill.points[tet.pnum[k]]; };
    const Point3d centre = CalcSphereCenter(at(0), at(1), at(2), at(3)).value();
    const double radius = Dist(centre, at(0));
    // The corners themselves lie on the sphere and may come out slightly nearer than the radius
    // through rounding. The relative margin of 1e-9 keeps them from counting as points inside.
    ASSERT_TRUE(std::ranges::none_of(
        fill.points, [&](const Point3d& p) { return Dist(centre, p) < radius * (1 - 1e-9); }));
  }
}

TEST(DelaunayInsertion, UsesEveryPointOfDegenerateSetsAndStaysValid) {
  const CapturedOutput quiet;
  // Grids and spheres put many points on one common sphere, so the Delaunay tetrahedra are not
  // unique and rounding decides between them. The scaled and shifted grids show whether tolerances
  // follow the size and position of the set.
  const std::pair<const char*, Array<Point3d>> cases[] = {
      {"a count that the first strides divide", RandomPoints(11 * 13)},
      {"grid", GridPoints(0.1)},
      {"tiny grid", GridPoints(1e-11)},
      {"huge grid", GridPoints(1e8 / 3)},
      {"grid far from the origin", GridPoints(0.1, 1e4)},
      {"grid with noise at the tolerances", GridPoints(0.1, 0, 1e-11)},
      {"sphere", BallSurface(5).points},
      {"sphere of too many points for one cavity", BallSurface(20).points},
  };
  for (const auto& [name, points] : cases) {
    SCOPED_TRACE(name);
    const DelaunayTets fill = InsertAll(points);
    EXPECT_THAT(AsMesh(fill), IsValidVolumeMesh());
    EXPECT_EQ(UsedPointCount(fill), points.Size());
  }
}

TEST(DelaunayInsertion, UsesOneOfTwoCoincidentPoints) {
  const CapturedOutput quiet;
  Array<Point3d> points = RandomPoints(50);
  // The range is fixed before the loop appends, so 50 points become 100 with an exact copy of
  // each. Either copy may end up in the mesh, but not both, hence the expected count of 50.
  for (const int i : points.Indices()) points.Append(points[i]);
  const DelaunayTets fill = InsertAll(points);
  EXPECT_THAT(AsMesh(fill), IsValidVolumeMesh());
  EXPECT_EQ(UsedPointCount(fill), 50);
}

/// Runs Delaunay meshing alone on domain 1.
void FillByDelaunay(Mesh& mesh, const MeshingParameters& parameters) {
  // A size tree that the caller has set is kept; the thin-domain test relies on this.
  if (!mesh.meshSizeTree) mesh.CalcLocalH();
  // Fills mesh.openElements, which the loop over boundary elements reads below, so it has to come
  // before it.
  mesh.FindOpenElements(1);
  TerminalPlotStatistics3d statistics;
  Meshing3 mesher(statistics);
  for (const int i : mesh.points.Indices()) mesher.AddPoint(mesh.points[i], i);
  for (const SurfaceElement& face : mesh.openElements) mesher.AddBoundaryElement(face);
  mesher.Delaunay(mesh, parameters);
}

TEST(Delaunay, FillsMostOfTheDomainAndNothingBesideIt) {
  const CapturedOutput quiet;
  using Inside = bool (*)(const Point3d&);
  const std::pair<Mesh, Inside> cases[] = {
      {HollowBoxSurface(4), [](const Point3d& p) { return !Box3d(1, 2, 1, 2, 1, 2).Contains(p); }},
      {TwoBoxesSurface(12), [](const Point3d& p) { return p.x < 1; }},
      {TorusSurface(16),
       [](const Point3d& p) { return std::hypot(std::hypot(p.x, p.y) - 1, p.z) < 0.41; }},
  };
  // Each case is copied here, because meshing changes the mesh and the table is const.
  for (auto [mesh, isInside] : cases) {
    const Box3d box = mesh.GetBox();
    FillByDelaunay(mesh, {});
    // A helper point left outside the surface would enlarge the box.
    EXPECT_EQ(mesh.GetBox().Diameter(), box.Diameter());
    for (const Element& tet : mesh.volumeElements) {
      const auto at = [&tet, &points = mesh.points](int k) { return points[tet.PNum(k)]; };
      ASSERT_GT(tet.CalcVolume(mesh.points), 0);
      ASSERT_TRUE(isInside(Center(at(1), at(2), at(3), at(4))));
    }
    EXPECT_GT(Volume(mesh), 0.4 * EnclosedVolume(mesh, 1));
  }
}

TEST(BlockFill, AddsMorePointsForASmallerSizeAndNoneWhenSwitchedOff) {
  const CapturedOutput quiet;
  const auto addedPoints = [](const MeshingParameters& parameters) {
    // A fresh ball for each call keeps the counts comparable, since meshing adds its points to the
    // mesh.
    Mesh mesh = BallSurface(10);
    const int before = mesh.points.Size();
    FillByDelaunay(mesh, parameters);
    for (const Point3d& p : mesh.points) EXPECT_LT(Vec3d(p).Length(), 1 + 1e-12);
    return mesh.points.Size() - before;
  };
  MeshingParameters parameters;
  const int atSurfaceSize = addedPoints(parameters);
  EXPECT_GT(atSurfaceSize, 0);
  parameters.meshsize = 0.08;
  EXPECT_GT(addedPoints(parameters), 2 * atSurfaceSize);
  // The small size stays set, so a count of zero comes from the switch and not from a size too
  // coarse for inner points.
  parameters.blockfill = false;
  EXPECT_EQ(addedPoints(parameters), 0);
}

TEST(BlockFill, FindsInnerPointsUnlessTheDomainIsThin) {
  const CapturedOutput quiet;
  struct Case {
    const char* name;
    Mesh mesh;
    int fewest;
    int most;
  };
  Case cases[] = {{"a few elements across", BallSurface(3), 1, 30},
                  {"many elements across", BallSurface(10), 30, 1000},
                  {"thin", BoxSurface(6, {1, 1, 0.05}), 0, 0}};
  for (Case& c : cases) {
    // A size tree of one cell, as for a geometry without edges.
    c.mesh.SetLocalH({-9, -9, -9}, {9, 9, 9}, 0.3);
    const int before = c.mesh.points.Size();
    FillByDelaunay(c.mesh, {});
    EXPECT_GE(c.mesh.points.Size() - before, c.fewest) << c.name;
    EXPECT_LE(c.mesh.points.Size() - before, c.most) << c.name;
  }
}

}  // namespace
}  // namespace kelmor
