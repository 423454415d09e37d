/*
 * Checks how a mesh finds the boundary of what is not meshed yet, and what builds on that search.
 * Tests delete elements from a complete mesh, call FindOpenElements or FindOpenSegments, and
 * compare the open front with the hole. Others cover the surface tables, which have to be rebuilt
 * after the surface changes because point types, boundary edges and the legality of tetrahedra
 * follow from them. The fixture captures the printed text of a whole test, so a check that a
 * message is absent has to come before the step that provokes it.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "mesh/mesh.h"
#include "mesh/quality.h"
#include "tests/support/captured_output.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/random_geometry.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

using testing::HasSubstr;
using testing::Not;

class OpenElements : public testing::Test {
protected:
  const CapturedOutput output;
};

/// The volume that the open elements enclose.
double OpenVolume(const Mesh& mesh) {
  Mesh front = mesh;
  front.surfaceElements = mesh.openElements;
  // An open element carries its domain as its index, so descriptor 1 stands for domain 1 and
  // descriptor 2 for domain 2.
  front.faceDescriptors = {{0, 1, 0, 0}, {0, 2, 0, 0}};
  return EnclosedVolume(front);
}

// Looking points up by their coordinates keeps the tests independent of the numbering.
int At(const Mesh& mesh, double x, double y, double z) { return mesh.points.Position({x, y, z}); }

TEST_F(OpenElements, EncloseExactlyWhatIsNotMeshed) {
  RandomGeometry random;
  for (const ElementType type :
       {ElementType::Tet, ElementType::Pyramid, ElementType::Prism, ElementType::Tet10}) {
    Mesh mesh = BoxVolumeMesh(3, type);
    mesh.FindOpenElements(1);
    EXPECT_TRUE(mesh.openElements.Empty());

    for (int round = 0; round < 4; ++round) {
      for (Element& element : mesh.volumeElements) {
        // Deletions add up over the four rounds, so the cavities grow and merge.
        if (random.Integer(0, 2) == 0) element.Delete();
      }
      // Domain 0 asks for all domains. The mesh has just one, so both arguments must find the same
      // front.
      mesh.FindOpenElements(round % 2);
      // The box has volume 1, so the front must enclose exactly what the remaining elements leave
      // over.
      EXPECT_NEAR(OpenVolume(mesh), 1 - Volume(mesh), 1e-12);
      EXPECT_EQ(mesh.CheckConsistentBoundary(), BoundaryConsistency::Consistent);
      // Tetrahedra have only triangular faces, while pyramids and prisms also leave quadrilaterals
      // open.
      EXPECT_EQ(mesh.HasOpenQuads(), type == ElementType::Pyramid || type == ElementType::Prism);
    }
  }
  EXPECT_THAT(output.Text(), Not(testing::ContainsRegex("ERROR|no boundedge")));
}

TEST_F(OpenElements, AWallIsOpenTowardsEachOfItsDomains) {
  Mesh mesh = TwoBoxesSurface(1);
  mesh.FindOpenElements();
  // Two boxes with a common wall have 11 sides of two triangles. The wall counts once for each
  // domain, which gives 22 + 2 = 24, or 12 for each domain.
  EXPECT_EQ(mesh.openElements.Size(), 24);
  mesh.FindOpenElements(2);
  EXPECT_EQ(mesh.openElements.Size(), 12);
  EXPECT_NEAR(OpenVolume(mesh), 1, 1e-12);
  for (const SurfaceElement& face : mesh.openElements) EXPECT_EQ(face.index, 2);

  // An inverted triangle runs along its edges in the same direction as its neighbours, which
  // breaks the consistency.
  mesh.openElements[1].Invert();
  EXPECT_EQ(mesh.CheckConsistentBoundary(), BoundaryConsistency::Inconsistent);
}

TEST_F(OpenElements, AThirdElementOnAFaceIsReportedButNotElementsWithoutMaterial) {
  Mesh mesh = BoxVolumeMesh(2);
  Mesh unassigned = mesh;
  for (Element& element : unassigned.volumeElements) element.index = 0;
  unassigned.FindOpenElements();
  EXPECT_THAT(output.Text(), Not(HasSubstr("more elements on face")));

  // The copy shares its faces with the original, so an inner face now has three elements.
  mesh.AddVolumeElement(mesh.volumeElements[1]);
  mesh.FindOpenElements();
  EXPECT_THAT(output.Text(), HasSubstr(" WARNING: more elements on face"));
}

TEST_F(OpenElements, OnlyTheirSurroundingsStayFree) {
  Mesh mesh = BoxVolumeMesh(6);
  mesh.volumeElements[1].Delete();
  mesh.FindOpenElements();
  const int far = At(mesh, 5.0 / 6, 5.0 / 6, 5.0 / 6);
  const int near = At(mesh, 2.0 / 6, 2.0 / 6, 2.0 / 6);
  mesh.FreePointsNearOpenElements(1);
  EXPECT_FALSE(mesh.IsElementFixed(2));
  EXPECT_TRUE(mesh.IsElementFixed(mesh.volumeElements.Size()));
  // A number beyond the last element counts as not fixed.
  EXPECT_FALSE(mesh.IsElementFixed(mesh.volumeElements.Size() + 1));
  EXPECT_EQ(mesh.pointTypes[near], PointType::Inner);
  EXPECT_EQ(mesh.pointTypes[far], PointType::Fixed);
}

TEST_F(OpenElements, RemoveProblemClearsTheElementsThatTouchThem) {
  Mesh mesh = BoxVolumeMesh(3);
  // Without a hole there is nothing to clear, so the mesh must stay complete.
  RemoveProblem(mesh);
  EXPECT_THAT(mesh, IsValidVolumeMesh());

  // The hole is copied before the deletion because its corners are still needed afterwards.
  const Element hole = mesh.volumeElements[1];
  const auto isApart = [&](const Element& element) {
    // True if the element has none of the four corners of the hole.
    return std::find_first_of(element.pnum.begin(), element.pnum.end(), hole.pnum.begin(),
                              hole.pnum.begin() + 4) == element.pnum.end();
  };
  // The hole shares corners with itself, so it is not counted even though it is not deleted yet.
  const auto apart = std::count_if(mesh.volumeElements.begin(), mesh.volumeElements.end(), isApart);
  mesh.volumeElements[1].Delete();
  RemoveProblem(mesh);
  EXPECT_EQ(mesh.volumeElements.Size(), apart);
}

// Only the elements that share an edge with the hole go, not those at one of its corners.
TEST_F(OpenElements, RemoveProblemCanSpareTheElementsThatTouchThemAtOneCorner) {
  Mesh mesh = BoxVolumeMesh(3);
  const Element hole = mesh.volumeElements[1];
  mesh.volumeElements[1].Delete();
  const auto sharedCorners = [&](const Element& element) {
    return std::count_if(element.pnum.begin(), element.pnum.begin() + 4, [&](int point) {
      return std::find(hole.pnum.begin(), hole.pnum.begin() + 4, point) != hole.pnum.begin() + 4;
    });
  };
  const auto countWith = [&](auto test) {
    return std::count_if(mesh.volumeElements.begin(), mesh.volumeElements.end(),
                         [&](const Element& element) {
                           return !element.IsDeleted() && test(sharedCorners(element));
                         });
  };
  // Both kinds of neighbour must exist, or the test could not tell this mode from the one that
  // clears every touching element.
  ASSERT_GT(countWith([](auto shared) { return shared == 1; }), 0);
  ASSERT_GT(countWith([](auto shared) { return shared >= 2; }), 0);
  const auto kept = countWith([](auto shared) { return shared < 2; });
  RemoveProblem(mesh, 2);
  EXPECT_EQ(mesh.volumeElements.Size(), kept);
  EXPECT_EQ(countWith([](auto shared) { return shared >= 2; }), 0);
}

TEST_F(OpenElements, PointTypesFollowTheFacesAtThePoint) {
  Mesh mesh = BoxVolumeMesh(2);
  mesh.AddLockedPoint(At(mesh, 0.5, 0.5, 1));
  mesh.BuildSurfaceTables();
  // A point where three sides meet is fixed, one on two sides is an edge point, one on a single
  // side is a surface point, and one on none is an inner point. A locked point is fixed wherever
  // it lies.
  EXPECT_EQ(mesh.pointTypes[At(mesh, 0, 0, 0)], PointType::Fixed);
  EXPECT_EQ(mesh.pointTypes[At(mesh, 0.5, 0, 0)], PointType::Edge);
  EXPECT_EQ(mesh.pointTypes[At(mesh, 0.5, 0.5, 0)], PointType::Surface);
  EXPECT_EQ(mesh.pointTypes[At(mesh, 0.5, 0.5, 0.5)], PointType::Inner);
  EXPECT_EQ(mesh.pointTypes[At(mesh, 0.5, 0.5, 1)], PointType::Fixed);

  Mesh withoutGeometry = SquareMesh(1, Cells::Quads);
  // With surface number 0 there is no geometry to move along, so every point is fixed.
  withoutGeometry.faceDescriptors[1].surfnr = 0;
  withoutGeometry.BuildSurfaceTables();
  EXPECT_THAT(withoutGeometry.pointTypes, testing::Each(PointType::Fixed));
}

TEST_F(OpenElements, TwoSurfaceFacesAreLegalOnlyAtAFeatureEdge) {
  // Each tetrahedron of the cube has two faces in its surface, which meet at an edge of the cube.
  Mesh mesh = BoxVolumeMesh(1);
  mesh.BuildSurfaceTables();
  EXPECT_EQ(mesh.MarkIllegalElements(), 0);
  mesh.FindOpenElements();
  for (Element& element : mesh.volumeElements) EXPECT_TRUE(mesh.IsLegalTet(element));

  // Without segments, as in an imported mesh, the edge between two sides is still a feature edge.
  for (Segment& segment : mesh.segments) segment.Delete();
  // Legality is judged from the tables, so they are rebuilt after each change. That also has to
  // discard the answers found earlier, which turn from legal to illegal below.
  mesh.BuildSurfaceTables();
  for (Element& element : mesh.volumeElements) EXPECT_TRUE(mesh.IsLegalTet(element));

  // On one face the sides are pieces of one smooth surface, and each tetrahedron folds over it.
  for (SurfaceElement& side : mesh.surfaceElements) side.index = 1;
  mesh.BuildSurfaceTables();
  for (Element& element : mesh.volumeElements) EXPECT_FALSE(mesh.IsLegalTet(element));
  EXPECT_EQ(mesh.MarkIllegalElements(), 6) << "the stored answers hold";
}

TEST_F(OpenElements, RebuiltTablesForgetAClosedCavityAndFollowTheSurface) {
  Mesh mesh = BoxVolumeMesh(3);
  const auto boundaryEdges = [](const Mesh& tabulated) {
    std::vector<BoundaryEdge> kinds;
    for (const int a : tabulated.points.Indices()) {
      // Each pair is taken once, with a > b, so two lists from the same mesh can be compared entry
      // by entry.
      for (int b = 1; b < a; ++b) kinds.push_back(tabulated.GetBoundaryEdge(a, b));
    }
    return kinds;
  };
  mesh.BuildSurfaceTables();
  const std::vector<BoundaryEdge> ofSurface = boundaryEdges(mesh);

  for (int i = 1; i <= mesh.volumeElements.Size(); i += 2) mesh.volumeElements[i].Delete();
  mesh.FindOpenElements();
  // The cavity must show up in the tables first, or the comparison after the rebuild would prove
  // nothing.
  ASSERT_NE(boundaryEdges(mesh), ofSurface);
  mesh.openElements.Clear();
  mesh.BuildSurfaceTables();
  EXPECT_EQ(boundaryEdges(mesh), ofSurface);

  SurfaceElement& bent = mesh.surfaceElements[1];
  // Moving one corner to the far end of the box gives a triangle that was not in the tables
  // before.
  bent.PNum(3) = At(mesh, 1, 1, 1);
  mesh.BuildSurfaceTables();
  EXPECT_TRUE(mesh.IsSurfaceFace(bent.PNum(1), bent.PNum(2), bent.PNum(3)));
}

TEST_F(OpenElements, TetsThatLieFlatOnASmoothSurfaceAreIllegal) {
  Mesh mesh = BoxVolumeMesh(2);
  mesh.FindOpenElements();
  const int centre = At(mesh, 0.5, 0.5, 0.5);
  const int smooth = At(mesh, 0.5, 0.5, 0);
  const auto isLegal = [&](int b, int c, int d) {
    // The tetrahedron is new on each call, so no stored answer can interfere.
    Element tet(smooth, b, c, d);
    return mesh.IsLegalTet(tet);
  };
  // These three points in the plane z = 0 form a triangle of the surface, so the tetrahedron
  // stands on it properly.
  EXPECT_TRUE(isLegal(At(mesh, 1, 0.5, 0), At(mesh, 1, 1, 0), centre));
  // Here the three points cut across the diagonal from (0.5, 0.5) to (1, 1), so they lie in the
  // side without being one of its triangles.
  EXPECT_FALSE(isLegal(At(mesh, 1, 0.5, 0), At(mesh, 0.5, 1, 0), centre));
  // All four corners lie in the side z = 0, so the tetrahedron is flat.
  EXPECT_FALSE(isLegal(At(mesh, 1, 0.5, 0), At(mesh, 0.5, 1, 0), At(mesh, 0, 0, 0)));
  // With two corners inside the box, just one edge lies in the surface.
  EXPECT_TRUE(isLegal(At(mesh, 1, 0.5, 0), mesh.AddPoint({0.4, 0.4, 0.4}), centre));
}

TEST_F(OpenElements, OpenSegmentsRunRoundAHoleAsItsElementDid) {
  Mesh mesh = BoxSurface(3);
  mesh.FindOpenSegments();
  EXPECT_TRUE(mesh.openSegments.Empty());

  // Each corner gets its own point number as geometry info, so a mix-up between the two ends of an
  // open segment would show.
  for (SurfaceElement& element : mesh.surfaceElements) element.geominfo = element.pnum;
  for (Segment& segment : mesh.segments) {
    segment.geominfo1 = segment.p1;
    segment.geominfo2 = segment.p2;
  }
  const SurfaceElement hole = mesh.surfaceElements[1];
  mesh.surfaceElements[1].Delete();
  mesh.FindOpenSegments();
  std::vector<IndexPair> edges;
  for (const Segment& segment : mesh.openSegments) {
    edges.emplace_back(segment.p1, segment.p2);
    EXPECT_EQ(IndexPair(segment.geominfo1, segment.geominfo2), edges.back());
    EXPECT_EQ(segment.si, hole.index);
  }
  const EdgeRing ring = hole.Edges();
  // The pairs are ordered but the list is not: the direction of each edge counts, not where the
  // search starts.
  EXPECT_THAT(edges, testing::UnorderedElementsAreArray(ring.begin(), ring.end()));
  EXPECT_THAT(output.Text(), Not(HasSubstr("ERROR")));

  mesh.RemoveElementsAtOpenSegments();
  EXPECT_GT(mesh.surfaceElements.Size(), 80);
  for (const SurfaceElement& element : mesh.surfaceElements) {
    // No remaining element touches a corner of the hole, and none has a corner 0.
    EXPECT_THAT(element.Points(),
                testing::Each(Not(testing::AnyOf(0, hole.PNum(1), hole.PNum(2), hole.PNum(3)))));
  }

  // What does not fit is reported, and the search goes on: these are warnings.
  mesh.segments[1].Delete();
  mesh.FindOpenSegments();
  EXPECT_THAT(output.Text(), HasSubstr("WARNING: Segment "));
  EXPECT_THAT(output.Text(), HasSubstr("brother not used"));
  // Two faces that meet along an edge without a segment there.
  Mesh fold;
  for (const Point3d& p :
       {Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0), Point3d(0, 0, 1)}) {
    fold.AddPoint(p);
  }
  SurfaceElement first(1, 2, 3);
  first.index = 1;
  // Both triangles use the edge between points 1 and 2, in opposite directions as neighbours
  // should, but they belong to different faces.
  SurfaceElement second(2, 1, 4);
  second.index = 2;
  fold.AddSurfaceElement(first);
  fold.AddSurfaceElement(second);
  fold.FindOpenSegments();
  EXPECT_THAT(output.Text(), HasSubstr(" WARNING: hash table si not fitting for segment: "));
  EXPECT_THAT(output.Text(), Not(HasSubstr("ERROR")));
}

}  // namespace
}  // namespace kelmor
