/*
 * Checks the mesh's own tests and repairs: overlapping and crossing surfaces, orientation,
 * splitting into tetrahedra, separating faces, and the angle and quality figures. Most tests build
 * a sound mesh from the shape helpers, disturb it in a known way, and compare the verdict or the
 * repaired mesh with what the disturbance implies. The crossing tests join several shells into one
 * mesh and call FindSurfaceCrossing, which gives a place where surfaces pass through each other
 * and nothing where they merely touch. Elements, points and faces are numbered from 1, and the
 * expected numbers rely on that.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <utility>

#include "mesh/mesh.h"
#include "mesh/quality.h"
#include "tests/support/captured_output.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/random_geometry.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Checks : public testing::Test {
protected:
  const CapturedOutput output;
  RandomGeometry random;
};

// Joins without merging: points at the same place stay separate, so the two surfaces share no
// point numbers. Face descriptors are not brought along, so `mesh` must already have those that
// the elements of `other` refer to. `other` must be a different mesh, since `mesh` grows while
// `other` is being read.
void AppendSurface(Mesh& mesh, const Mesh& other, const Vec3d& shift) {
  // Taken before any point is added. With 8 points in the mesh, point 3 of the other becomes 11.
  const int offset = mesh.points.Size();
  for (const Point3d& p : other.points) mesh.AddPoint(p + shift);
  for (SurfaceElement element : other.surfaceElements) {
    for (int& point : element.Points()) point += offset;
    mesh.AddSurfaceElement(element);
  }
}

// Renumbers the points at random and leaves the shape as it is. Only volume and surface elements
// follow; segments and geominfo keep their old numbers, so whatever depends on point numbers must
// be set afterwards.
void ShufflePoints(Mesh& mesh, RandomGeometry& random) {
  Array<int> newNumber;
  for (const int i : mesh.points.Indices()) {
    newNumber.Append(i);
    // Each new entry changes places with a random one up to and including itself, so the array is
    // a permutation of 1 to i after every step.
    std::swap(newNumber[i], newNumber[random.Integer(1, i)]);
  }
  // Needed because the points are written back into the same array; without the copy some would be
  // overwritten before they are read.
  const Array<Point3d> old = mesh.points;
  for (const int i : old.Indices()) mesh.points[newNumber[i]] = old[i];
  for (Element& element : mesh.volumeElements) {
    for (int& point : element.Points()) point = newNumber[point];
  }
  for (SurfaceElement& element : mesh.surfaceElements) {
    for (int& point : element.Points()) point = newNumber[point];
  }
}

TEST_F(Checks, OverlapIsFoundWhereTwoBallsCross) {
  Mesh mesh = BallSurface(4);
  EXPECT_EQ(mesh.CheckOverlappingBoundary(), BoundaryOverlap::None);
  // Two unit balls whose centres are about 1.6 apart meet in a circle near x = 0.8, which is where
  // the marked elements are looked for below.
  AppendSurface(mesh, BallSurface(3), {1.6, 0.01, 0.02});
  EXPECT_EQ(mesh.CheckOverlappingBoundary(), BoundaryOverlap::Found);

  int marked = 0;
  for (SurfaceElement& element : mesh.surfaceElements) {
    if (!element.overlapFlag) continue;
    EXPECT_NEAR(element.GetBox(mesh.points).Center().x, 0.8, 0.3);
    // Deleted elements stay in the table but must no longer count, so the next check finds nothing
    // once the marked ones are gone.
    element.Delete();
    ++marked;
  }
  // Makes sure that the loop had something to do; without marked elements its expectations would
  // never run.
  EXPECT_GE(marked, 8);
  EXPECT_EQ(mesh.CheckOverlappingBoundary(), BoundaryOverlap::None);
}

TEST_F(Checks, ShellsCrossOnlyWhereTheyPassThroughEachOther) {
  const Mesh cube = BoxSurface(2);
  const Mesh coarse = BoxSurface(1);
  const Mesh quads = BoxSurface(2, {1, 1, 1}, Cells::Quads);
  const Mesh small = BoxSurface(1, {0.5, 0.5, 0.5});
  const Mesh big = BoxSurface(3, {3, 3, 3});
  const Mesh ball = BallSurface(4);
  // The ball made inside the list is bound to a reference member. It lives as long as `cases` only
  // because the entries are aggregates initialised with braces; a constructor for this struct
  // would leave the reference dangling.
  const struct {
    const char* name;
    const Mesh& first;
    const Mesh& second;  // moved by `shift`, and turned inside out for a cavity
    Vec3d shift;
    bool isCavity;
    bool crosses;
  } cases[] = {
      {"moved by half an edge along x", coarse, coarse, {0.5, 0, 0}, false, true},
      {"moved along x, finer", cube, cube, {0.5, 0, 0}, false, true},
      {"moved by half an edge along each axis", coarse, coarse, {0.5, 0.5, 0.5}, false, true},
      {"the same, finer", cube, cube, {0.5, 0.5, 0.5}, false, true},
      {"moved along a diagonal of a face", cube, cube, {0.3, 0.3, 0}, false, true},
      {"of quadrilaterals", quads, quads, {0.25, 0.5, 0.75}, false, true},
      {"balls", ball, BallSurface(3), {1.6, 0.01, 0.02}, false, true},
      {"a small cube through a face", cube, small, {0.25, 0.25, 0.75}, false, true},
      {"a cavity through the wall", big, cube, {2.5, 1, 1}, true, true},
      {"apart", cube, cube, {2, 0.5, 0}, false, false},
      {"face to face", cube, cube, {1, 0, 0}, false, false},
      {"face to face, moved along the face", cube, cube, {1, 0.5, 0.25}, false, false},
      {"a small cube on a face", cube, small, {0.25, 0.25, 1}, false, false},
      {"along an edge", cube, cube, {1, 1, 0}, false, false},
      {"at a corner", cube, cube, {1, 1, 1}, false, false},
      {"a cavity", big, cube, {1, 1, 1}, true, false},
      {"a cavity touching the wall", big, cube, {2, 1, 1}, true, false},
  };
  // The shells cross only where their walls pass through each other. A unit cube moved by 0.5
  // along x shares the space from 0.5 to 1 with the first; moved by 1, it shares just the plane x
  // = 1 and counts as touching. The cavity moved by 2.5 runs from 2.5 to 3.5 and breaks through
  // the wall at 3, while the one moved by 2 ends exactly on it.
  for (const auto& [name, first, second, shift, isCavity, crosses] : cases) {
    SCOPED_TRACE(name);
    Mesh mesh = first;
    Mesh moved = second;
    for (SurfaceElement& element : moved.surfaceElements) {
      // A cavity has its normals turned the other way, since the material lies outside its shell.
      if (isCavity) element.Invert();
    }
    AppendSurface(mesh, moved, shift);
    const std::optional<Point3d> crossing = mesh.FindSurfaceCrossing();
    // The optional is read for the message only if it holds a point.
    ASSERT_EQ(crossing.has_value(), crosses) << (crossing ? Join(*crossing) : "");
    if (!crossing) continue;
    // The place lies where both shells are.
    const Box3d box = first.GetBox();
    const Box3d movedBox(box.PMin() + shift, box.PMax() + shift);
    EXPECT_TRUE(box.Contains(*crossing) && movedBox.Contains(*crossing)) << *crossing;
  }
  // Surfaces left as their helpers build them must not be taken to cross themselves.
  EXPECT_FALSE(LShapeSurface(2).FindSurfaceCrossing());
  EXPECT_FALSE(TwoBoxesSurface(2).FindSurfaceCrossing());
}

// Bars whose faces are grids of 3 by 3 squares, laid so that the edges of each lie in faces of the
// other and no corner of either lies inside the other: A = [0,3]x[1,2]x[0,1] and B =
// [1,2]x[0,3]x[-0.5,1.5]. Only the centres of triangles lie inside the other shell.
TEST_F(Checks, ShellsCrossWhereEdgesOfEachLieInFacesOfTheOther) {
  struct Shell {
    Mesh mesh;
    Vec3d shift;
    bool isCavity = false;  // turned inside out
  };
  const auto barA = [](Vec3d at = {}) {
    return Shell{BoxSurface(3, {3, 1, 1}), at + Vec3d(0, 1, 0)};
  };
  const auto barB = [](Vec3d at = {}) {
    return Shell{BoxSurface(3, {1, 3, 2}), at + Vec3d(1, 0, -0.5)};
  };
  const auto cavity = [](Shell shell) {
    shell.isCavity = true;
    return shell;
  };
  // Reaches from -1.5 to 4.5 in x and y and from -2.5 to 3.5 in z, so both bars lie well inside
  // and no crossing can come from its outer walls.
  const Shell block{BoxSurface(3, {6, 6, 6}), {-1.5, -1.5, -2.5}};
  // Each bar is 1 high. A step of 2 leaves gaps of 1 between them; a step of 1 puts each bar's
  // bottom on the top of the one before, so they touch over a whole face.
  const auto rowOfBars = [&](int count, double step) {
    std::vector<Shell> row;
    for (int i = 0; i < count; ++i) row.push_back(barA({0, 0, step * i}));
    return row;
  };
  const auto with = [](std::vector<Shell> shells, std::initializer_list<Shell> more) {
    shells.insert(shells.end(), more.begin(), more.end());
    return shells;
  };
  const struct {
    const char* name;
    std::vector<Shell> shells;
    bool crosses;
  } cases[] = {
      {"two bars", {barA(), barB()}, true},
      {"two bars, the other first", {barB(), barA()}, true},
      {"a bar of one cell a face", {barA(), {BoxSurface(1, {1, 3, 2}), {1, 0, -0.5}}}, true},
      {"level bars, tops in one plane", {barA(), {BoxSurface(3, {1, 3, 1}), {1, 0, 0}}}, true},
      {"a bar through a cavity", {block, cavity(barA()), barB()}, true},
      {"a cavity through a cavity", {block, cavity(barA()), cavity(barB())}, true},
      {"one of many bars", with(rowOfBars(12, 2), {barB({0, 0, 8})}), true},
      {"bars that share a face partly", {barA(), {BoxSurface(3, {1, 3, 1}), {1, 2, 0}}}, false},
      {"a bar on a bar, along a line", {barA(), {BoxSurface(3, {1, 3, 1}), {1, 2, 1}}}, false},
      {"a box in the corner of a cavity",
       {block, cavity({BoxSurface(3, {3, 3, 3}), {0, 0, 0}}), {BoxSurface(1), {0, 0, 0}}},
       false},
      {"a bar on three walls of a cavity",
       {block, cavity(barA()), {BoxSurface(3, {1, 0.5, 1}), {1, 1, 0}}},
       false},
      {"many bars, each on the next", rowOfBars(12, 1), false},
  };
  for (const auto& [name, shells, crosses] : cases) {
    SCOPED_TRACE(name);
    Mesh mesh;
    for (const Shell& shell : shells) {
      Mesh moved = shell.mesh;
      for (SurfaceElement& element : moved.surfaceElements) {
        if (shell.isCavity) element.Invert();
      }
      // AppendSurface brings no descriptors, so those of the first shell serve for all of them;
      // the face numbers of the later shells then refer to these.
      if (mesh.faceDescriptors.Empty()) mesh.faceDescriptors = moved.faceDescriptors;
      AppendSurface(mesh, moved, shell.shift);
    }
    const std::optional<Point3d> crossing = mesh.FindSurfaceCrossing();
    EXPECT_EQ(crossing.has_value(), crosses) << (crossing ? Join(*crossing) : "");
  }
}

// A body of domain 3 in a block of domain 1 that holds a domain 2 in one corner: rays from the
// body's corners run through the wall between 1 and 2 or pass above it, and the body is inside the
// block from every corner alike.
TEST_F(Checks, ABodyInABlockOfSeveralDomainsCrossesItOnlyWhereItReachesOut) {
  // The corner domain fills x from 4 to 8 and y from 0 to 2. The ball at (5, 2.9, 2) reaches down
  // to y = 1.9 and so 0.1 into it; the one at (1.5, 3.5, 2) reaches up to 4.5, past the block's
  // top at 4. The first two stay within domain 1.
  const struct {
    const char* name;
    Vec3d shift;  // of a unit ball
    bool crosses;
  } cases[] = {
      {"level with the top of the corner domain", {1.5, 2, 2}, false},
      {"lower, and nearer to it", {2.5, 1.2, 2}, false},
      {"reaching into it", {5, 2.9, 2}, true},
      {"reaching out of the block", {1.5, 3.5, 2}, true},
  };
  for (const auto& [name, shift, crosses] : cases) {
    SCOPED_TRACE(name);
    Mesh mesh = VoxelSurface({8, 4, 4}, {8, 4, 4},
                             [](int i, int j, int /*k*/) { return i >= 4 && j < 2 ? 2 : 1; });
    Mesh ball = BallSurface(3);
    // Domain 3 is inside the ball and domain 1 around it. The ball's elements must be given this
    // new face, or their own numbers would refer to descriptors of the block.
    const int face = mesh.AddFaceDescriptor({mesh.faceDescriptors.Size() + 1, 3, 1, 0});
    for (SurfaceElement& element : ball.surfaceElements) element.index = face;
    AppendSurface(mesh, ball, shift);
    const std::optional<Point3d> crossing = mesh.FindSurfaceCrossing();
    EXPECT_EQ(crossing.has_value(), crosses) << (crossing ? Join(*crossing) : "");
  }
}

// Two cubes of edge 2 on a grid of unit cells, the second moved and given `domain`; points at the
// same place are one point, so that the two are one connected surface.
TEST_F(Checks, CubesThatSharePointsCrossWhereTheirEdgesCross) {
  // Moved by (1, 1, 1), the cubes cross at points they share: (1, 1, 2) is the middle of the first
  // cube's top and also of an edge of the second. An edge that enters through a shared point must
  // be found as surely as one that pierces the inside of a triangle.
  const struct {
    const char* name;
    Vec3d shift;
    int domain;
    bool crosses;
  } cases[] = {
      {"through each other, one domain", {1, 1, 1}, 1, true},
      {"through each other, two domains", {1, 1, 1}, 2, true},
      {"through a face, two domains", {1, 0, 0}, 2, true},
      {"face to face, each with its wall, two domains", {2, 0, 0}, 2, false},
      {"along an edge", {2, 2, 0}, 1, false},
      {"along an edge, two domains", {2, 2, 0}, 2, false},
      {"at a corner", {2, 2, 2}, 1, false},
  };
  for (const auto& [name, shift, domain, crosses] : cases) {
    SCOPED_TRACE(name);
    Mesh mesh = BoxSurface(2, {2, 2, 2});
    const Mesh second = BoxSurface(2, {2, 2, 2});
    const int face = mesh.AddFaceDescriptor({mesh.faceDescriptors.Size() + 1, domain, 0, 0});
    // Looks points up by exact coordinates. That works because sizes, shifts and cells are whole
    // numbers, which doubles hold without rounding; fractional shifts could make equal places
    // differ.
    std::map<std::array<double, 3>, int> pointAt;
    for (const int i : mesh.points.Indices()) {
      pointAt[{mesh.points[i].x, mesh.points[i].y, mesh.points[i].z}] = i;
    }
    Array<int> number;
    for (const Point3d& p : second.points) {
      const Point3d q = p + shift;
      // The number is that of the next point to be added, so a new point must be added at once.
      // Moved by (2, 0, 0), the second cube's corner (0, 0, 0) lands on (2, 0, 0), which the first
      // already has, and takes its number.
      const auto [at, isNew] = pointAt.try_emplace({q.x, q.y, q.z}, mesh.points.Size() + 1);
      if (isNew) mesh.AddPoint(q);
      number.Append(at->second);
    }
    for (SurfaceElement element : second.surfaceElements) {
      for (int& point : element.Points()) point = number[point];
      element.index = face;
      mesh.AddSurfaceElement(element);
    }
    const std::optional<Point3d> crossing = mesh.FindSurfaceCrossing();
    EXPECT_EQ(crossing.has_value(), crosses) << (crossing ? Join(*crossing) : "");
  }
}

TEST_F(Checks, InvertedTetsAreMarkedAndSplittingTurnsThem) {
  Mesh mesh = BoxVolumeMesh(2);
  // Exchanging two corners turns the tetrahedron inside out without moving a point, so exactly one
  // element has negative volume.
  std::swap(mesh.volumeElements[7].PNum(1), mesh.volumeElements[7].PNum(2));
  EXPECT_EQ(mesh.CheckVolumeMesh(), 1);
  EXPECT_TRUE(mesh.volumeElements[7].flags.bad);
  EXPECT_THAT(output.Text(), HasSubstr("Element 7 has wrong orientation"));
  EXPECT_EQ(mesh.CalcAngleStatistics(175).negative, 1);
  // There is nothing to split in a mesh of tetrahedra, but the turned one is put right and keeps
  // its number, which the check of its flag below relies on.
  ASSERT_TRUE(mesh.Split2Tets());
  EXPECT_EQ(mesh.CheckVolumeMesh(), 0);
  EXPECT_FALSE(mesh.volumeElements[7].flags.bad);
}

TEST_F(Checks, SplittingIsConformingUnderAnyNumbering) {
  for (const ElementType type : {ElementType::Prism, ElementType::Pyramid}) {
    // Two neighbours must cut the quadrilateral between them along the same diagonal. New numbers
    // in each round show that this does not depend on the regular order in which the helper
    // numbers its points.
    for (int round = 0; round < 5; ++round) {
      Mesh mesh = BoxVolumeMesh(3, type);
      ShufflePoints(mesh, random);
      // Marks each corner with its own point number, so that the check after the split shows
      // whether the information stayed with its corner. It has to follow the shuffling, which does
      // not renumber geominfo.
      for (SurfaceElement& element : mesh.surfaceElements) element.geominfo = element.pnum;
      ASSERT_TRUE(mesh.Split2Tets());
      EXPECT_THAT(mesh, IsValidVolumeMesh());
      EXPECT_NEAR(Volume(mesh), 1, 1e-12);
      for (const Element& element : mesh.volumeElements) ASSERT_TRUE(element.IsTet());
      for (const SurfaceElement& element : mesh.surfaceElements) {
        ASSERT_EQ(element.geominfo, element.pnum);
      }
    }
  }
}

TEST_F(Checks, SplitPrismsAndPyramidsAreLegalWhereTheyMeetTheCubesEdges) {
  for (const ElementType type : {ElementType::Prism, ElementType::Pyramid}) {
    Mesh mesh = BoxVolumeMesh(3, type);
    ASSERT_TRUE(mesh.Split2Tets());
    // As the quality command judges them.
    mesh.BuildSurfaceTables();
    EXPECT_EQ(mesh.CalcAngleStatistics(175).illegal, 0);
  }
}

// A hexahedron left whole beside triangles split from its quadrilateral faces would not conform.
TEST_F(Checks, SplittingRefusesAMeshWithHexahedraAndLeavesItAsItWas) {
  Mesh hexahedra = BoxVolumeMesh(2, ElementType::Hexahedron);
  // The first cell as pyramids about its centre, whose bases match the faces of its neighbours.
  Mesh mixed = hexahedra;
  // A copy, because the first pyramid overwrites this element and the others make the table grow.
  const Element cell = mixed.volumeElements[1];
  // Corners 1 and 7 are opposite each other, so their midpoint is the centre of the cell.
  const int centre = mixed.AddPoint(Center(mixed.points[cell.PNum(1)], mixed.points[cell.PNum(7)]));
  bool replacesCell = true;
  for (const auto& [a, b, c, d] : {std::array{1, 2, 3, 4},
                                   {5, 8, 7, 6},
                                   {1, 5, 6, 2},
                                   {2, 6, 7, 3},
                                   {3, 7, 8, 4},
                                   {4, 8, 5, 1}}) {
    Element pyramid = cell;
    pyramid.SetNP(5);
    pyramid.pnum = {cell.PNum(a), cell.PNum(b), cell.PNum(c), cell.PNum(d), centre};
    // The first pyramid takes the place of the cell and the other five are appended. Element 2 is
    // therefore the first hexahedron left in the mixed mesh, as the expected message says.
    if (std::exchange(replacesCell, false)) {
      mixed.volumeElements[1] = pyramid;
    } else {
      mixed.AddVolumeElement(pyramid);
    }
  }
  for (const auto& [sound, firstHexahedron] : {std::pair{hexahedra, 1}, {mixed, 2}}) {
    Mesh mesh = sound;
    // A refusal must leave the time stamp alone as well, as nothing in the mesh has changed.
    const int stamp = mesh.timeStamp;
    EXPECT_FALSE(mesh.Split2Tets());
    EXPECT_THAT(output.Text(), HasSubstr("cannot split hexahedra into tetrahedra"));
    // The captured output gathers over both rounds; the element number tells the second message
    // from the first.
    EXPECT_THAT(output.Text(), HasSubstr(Join("volume element ", firstHexahedron, " is one")));
    EXPECT_EQ(mesh.timeStamp, stamp);
    ASSERT_EQ(mesh.volumeElements.Size(), sound.volumeElements.Size());
    ASSERT_EQ(mesh.surfaceElements.Size(), sound.surfaceElements.Size());
    for (const int i : mesh.volumeElements.Indices()) {
      EXPECT_EQ(mesh.volumeElements[i].pnum, sound.volumeElements[i].pnum);
    }
    for (const int i : mesh.surfaceElements.Indices()) {
      EXPECT_EQ(mesh.surfaceElements[i].pnum, sound.surfaceElements[i].pnum);
    }
  }
}

TEST_F(Checks, SplittingLeavesTenNodeTetsAlone) {
  Mesh mesh = BoxVolumeMesh(1, ElementType::Tet10);
  // Mirroring reverses the orientation of all elements without touching their numbers. A
  // tetrahedron of four nodes would be turned by the split, one of ten must keep its corners as
  // they are.
  for (Point3d& p : mesh.points) p.x = -p.x;
  const Element before = mesh.volumeElements[1];
  ASSERT_TRUE(mesh.Split2Tets());
  EXPECT_EQ(mesh.volumeElements[1].pnum, before.pnum);
}

TEST_F(Checks, OrientingRestoresWholeElementsOfEveryKind) {
  Mesh twoBalls = BallSurface(3);
  AppendSurface(twoBalls, BallSurface(3), {3, 0, 0});
  // Two balls without a common point, quadrilaterals among triangles, six-node triangles, and an
  // empty mesh, which must simply pass.
  for (Mesh sound : {twoBalls, BoxVolumeMesh(2, ElementType::Prism),
                     BoxVolumeMesh(2, ElementType::Tet10), Mesh()}) {
    for (SurfaceElement& element : sound.surfaceElements) element.geominfo = element.pnum;
    Mesh mesh = sound;
    for (const int i : mesh.surfaceElements.Indices()) {
      // Orientation spreads from the first element of each connected piece, so that one is left
      // unturned; otherwise the whole piece would come out the wrong way round and differ from
      // `sound`. The second ball needs a leader of its own, as nothing connects it to the first.
      const bool leadsARegion = i % 72 == 1;
      if (!leadsARegion && random.Integer(0, 1) == 1) mesh.surfaceElements[i].Reverse();
    }
    mesh.OrientSurfaceElements();
    for (const int i : mesh.surfaceElements.Indices()) {
      ASSERT_EQ(mesh.surfaceElements[i].pnum, sound.surfaceElements[i].pnum);
      ASSERT_EQ(mesh.surfaceElements[i].geominfo, sound.surfaceElements[i].geominfo);
    }
  }
}

TEST_F(Checks, SeparatedPiecesGetTheirDescriptorsRoundByRound) {
  Mesh mesh;
  mesh.faceDescriptors = {{7, 1, 0, 0}, {8, 1, 0, 0}};
  // All points lie at the origin, since only shared point numbers decide what is connected.
  for (int i = 0; i < 14; ++i) mesh.AddPoint({});
  // Element 7 joins elements 1 and 4 through points 3 and 14, so these three are one piece of face
  // 1 although 7 comes last. Elements 4 and 6 share point 12 but belong to different faces, which
  // does not connect them.
  const std::pair<int, SurfaceElement> elements[] = {
      {1, {1, 2, 3}}, {1, {4, 5, 6}},    {1, {7, 8, 9}},  {1, {12, 13, 14}},
      {2, {1, 2, 4}}, {2, {10, 11, 12}}, {1, {3, 10, 14}}};
  for (const auto& [face, element] : elements) {
    mesh.surfaceElements[mesh.AddSurfaceElement(element)].index = face;
  }
  mesh.SplitSeparatedFaces();

  std::vector<int> faces;
  for (const SurfaceElement& element : mesh.surfaceElements) faces.push_back(element.index);
  // The first piece of each face keeps its number. Face 1 then gives away 3, face 2 gives away 4,
  // and what is still separate from face 1 gets 5; each new descriptor has the surface number of
  // the face it came from.
  EXPECT_THAT(faces, ElementsAre(1, 3, 5, 1, 2, 4, 1));
  EXPECT_EQ(mesh.faceDescriptors[4].surfnr, 8);
  EXPECT_EQ(mesh.faceDescriptors[5].surfnr, 7);
}

TEST_F(Checks, AngleStatistics) {
  Mesh mesh = BoxVolumeMesh(2);
  mesh.FindOpenElements();
  const AngleStatistics statistics = mesh.CalcAngleStatistics(175);
  EXPECT_NEAR(statistics.minDihedralAngle, 45, 1e-9);
  EXPECT_NEAR(statistics.maxDihedralAngle, 90, 1e-9);
  // The angle between the diagonal of a cube and the diagonal of one of its sides, atan(1 /
  // sqrt(2)).
  EXPECT_NEAR(statistics.minFaceAngle, 35.264, 1e-3);
  EXPECT_NEAR(statistics.maxFaceAngle, 90, 1e-9);
  EXPECT_EQ(statistics.bad, 0);
  // Each of the 8 cells holds 6 tetrahedra, and all of them have a right angle, so a limit of 89
  // degrees makes all 48 bad.
  EXPECT_EQ(mesh.CalcAngleStatistics(89).bad, 48);

  // Moves the centre of the cube onto the point in the middle of its bottom. The tetrahedra that
  // have both points as corners collapse, and their angle must come out as 0 rather than as no
  // number.
  mesh.points[mesh.points.Position({0.5, 0.5, 0.5})].z = 0;
  const AngleStatistics flattened = mesh.CalcAngleStatistics(175);
  EXPECT_EQ(flattened.minDihedralAngle, 0);
  EXPECT_EQ(BoxVolumeMesh(1, ElementType::Prism).CalcAngleStatistics(175).minFaceAngle, 0);
}

TEST_F(Checks, QualityHistograms) {
  Mesh mesh = BoxVolumeMesh(1);
  // Of six tetrahedra five are left, and the prism makes six volume elements again: the deleted
  // one must not be counted. The triangle (1, 1, 2) has no area and falls into the lowest quality
  // class, beside the 12 sound ones.
  mesh.volumeElements[1].Delete();
  mesh.AddVolumeElement(BoxVolumeMesh(1, ElementType::Prism).volumeElements[1]);
  mesh.AddSurfaceElement({1, 1, 2});
  std::ostringstream text;
  std::ostream* const saved = std::exchange(debugOut, &text);
  MeshQuality2d(mesh);
  MeshQuality3d(mesh);
  // Must be put back before `text` goes out of scope, or later debug output would go to a stream
  // that no longer exists.
  debugOut = saved;

  for (const char* part :
       {"\n\nPoints:           8\nSurface Elements: 13\n\nElements in qualityclasses:\n"
        "   0 - 0.05: 1\n",
        " 0.8 - 0.85: 12\n",
        "Volume Elements:  6\n1 non tetrahedral elements\n\nVolume elements in qualityclasses:\n",
        " 0.7 - 0.75: 5\n", "0.95 -    1: 0\ntotal error: 7.1\n"}) {
    EXPECT_THAT(text.str(), HasSubstr(part));
  }
}

}  // namespace
}  // namespace kelmor
