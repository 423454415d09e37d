/*
 * Tests three kinds of refinement that grade or slice a mesh in chosen directions: towards
 * singular vertices and edges, across layers between points, and along one boundary of a surface
 * mesh. Most tests refine a small mesh and then check element counts, together with volume or
 * area, which refinement must not change. Where a request is refused, they check that the mesh was
 * left as it was. The three suite names are aliases of one fixture.
 */
#include <sstream>

#include "refinement/boundary_layer.h"
#include "refinement/hp_refinement.h"
#include "refinement/z_refinement.h"
#include "tests/refinement/refinement_fixture.h"

namespace kelmor {
namespace {

using testing::HasSubstr;
using HpRefinement = RefinementTest;
using LayerRefinement = RefinementTest;
using BoundaryLayer = RefinementTest;

// The projection does nothing, so new points stay where slicing puts them.
const ZRefinementGeometry flat{{}, [](int, Point3d&) {}};

TEST_F(HpRefinement, GradesTowardsAVertexAnEdgeOrACornerInAnyNumbering) {
  const struct {
    IndexPair segment;
    std::array<int, 4> faceOpposite;
    int tets, prisms, hexes;
  } cases[] = {
      {{1, 5}, {1, 1, 1, 1}, 1, 3, 0},  // The segment only starts at the element.
      {{1, 2}, {1, 1, 1, 1}, 0, 2, 2},
      {{2, 1}, {1, 2, 1, 3}, 1, 6, 3},  // Of the two ends, only point 1 is on three faces.
  };
  for (const auto& c : cases) {
    for (Mesh mesh : TetInEveryNumbering()) {
      // Becomes point 5, outside the tetrahedron. A segment from 1 to 5 touches the element at one
      // vertex and makes only that vertex singular.
      mesh.AddPoint({-1, -1, -1});
      mesh.segments.Clear();
      Segment segment;
      segment.p1 = c.segment.i1;
      segment.p2 = c.segment.i2;
      mesh.AddSegment(segment);
      for (SurfaceElement& trig : mesh.surfaceElements) {
        // The corner numbers 1 to 4 add up to 10, so the rest is the corner missing from the
        // triangle: for 1, 2, 4 it is 3.
        const int opposite = 10 - trig.PNum(1) - trig.PNum(2) - trig.PNum(3);
        trig.index = c.faceOpposite[opposite - 1];
      }

      ASSERT_TRUE(HPRefinement(mesh, 3));
      EXPECT_THAT(mesh, IsValidVolumeMesh());
      EXPECT_NEAR(Volume(mesh, testMaterial), 1.0 / 6, 1e-12);
      EXPECT_EQ(CountOf(mesh, ElementType::Tet), c.tets);
      EXPECT_EQ(CountOf(mesh, ElementType::Prism), c.prisms);
      EXPECT_EQ(CountOf(mesh, ElementType::Hexahedron), c.hexes);
    }
  }
}

TEST_F(HpRefinement, KeepsWhatItCannotClassifyAndRefusesOtherKinds) {
  Mesh mesh = BoxVolumeMesh(3);
  ASSERT_TRUE(HPRefinement(mesh, 2));
  EXPECT_THAT(output.Text(), HasSubstr("stay whole"));
  EXPECT_NEAR(Volume(mesh), 1, 1e-12);
  EXPECT_NEAR(Area(mesh), 6, 1e-12);

  const int stamp = mesh.timeStamp;
  // The first refinement has left other kinds of elements beside tetrahedra, so the second is
  // refused; the unchanged time stamp shows that it touched nothing.
  EXPECT_FALSE(HPRefinement(mesh, 1));
  EXPECT_EQ(mesh.timeStamp, stamp);
}

TEST_F(LayerRefinement, SlicesATetrahedronAcrossASingularEdgeDownToTheLocalSize) {
  for (Mesh mesh : TetInEveryNumbering()) {
    mesh.SetGlobalH(0.1);
    ASSERT_TRUE(ZRefinement(mesh, {{{2, 1}}, flat.project}, {3}));
    EXPECT_EQ(CountOf(mesh, ElementType::Prism), 16);
    EXPECT_THAT(mesh, IsValidVolumeMesh());
    EXPECT_NEAR(Volume(mesh, testMaterial), 1.0 / 6, 1e-12);
  }
}

TEST_F(LayerRefinement, SlicesEveryKindOfElementBetweenIdentifiedPoints) {
  Mesh prisms = BoxVolumeMesh(1, ElementType::Prism);
  Mesh pyramids = BoxVolumeMesh(1, ElementType::Pyramid);
  for (Mesh* mesh : {&prisms, &pyramids}) {
    IdentifyAlongZ(*mesh, 1);
    ASSERT_TRUE(ZRefinement(*mesh, flat, {2})) << output.Text();
    EXPECT_THAT(*mesh, IsValidVolumeMesh());
    EXPECT_NEAR(Volume(*mesh), 1, 1e-12);
  }
  EXPECT_EQ(CountOf(prisms, ElementType::Prism), 2 * 4);
  // Pyramids are sliced into prisms too, so both counts ask for the same type.
  EXPECT_EQ(CountOf(pyramids, ElementType::Prism), 4 * 4);
}

TEST_F(LayerRefinement, ReportsSingularEdgesThatOneElementCannotBothFollow) {
  Mesh mesh = TetInEveryNumbering()[0];
  // With all edges marked, an element would have to be sliced along edges that meet in a corner,
  // which has no solution.
  for (Segment& segment : mesh.segments) segment.flags.anisotropic = true;
  EXPECT_FALSE(ZRefinement(mesh, flat, {1}));
  EXPECT_NEAR(Volume(mesh), 1.0 / 6, 1e-12);
  EXPECT_NEAR(Area(mesh), Area(TetSurface()), 1e-12);
}

TEST_F(BoundaryLayer, DoublesTheInnerPointsOfOneBoundary) {
  Mesh mesh = SquareMesh(3);
  for (Segment& segment : mesh.segments) {
    // The sum is zero only if both ends lie on y = 0, so the bottom side alone gets number 7.
    segment.edgenr = mesh.points[segment.p1].y + mesh.points[segment.p2].y == 0 ? 7 : 1;
  }
  std::istringstream console("text 7");
  // The word is no number, so this call fails without changing the mesh. It must still consume the
  // word, as the next call reads the 7 from the same stream.
  EXPECT_FALSE(InsertVirtualBoundaryLayer(mesh, console));
  ASSERT_EQ(mesh.points.Size(), 16);

  ASSERT_TRUE(InsertVirtualBoundaryLayer(mesh, console));
  // The bottom side has four points. Its two ends stay shared and the two between them are
  // doubled: 16 + 2 = 18. Its three segments give the three extra elements.
  EXPECT_EQ(mesh.points.Size(), 18);
  EXPECT_EQ(mesh.surfaceElements.Size(), 18 + 3);
  EXPECT_EQ(mesh.faceDescriptors.Size(), 2);
  EXPECT_NEAR(Area(mesh, 1), 1, 1e-12);
  for (const SurfaceElement& element : mesh.surfaceElements) {
    for (const int point : element.Points()) {
      const Point3d& p = mesh.points[point];
      if (element.np == 3) {
        // The triangles must have moved to the new points, numbered above 16, exactly at the inner
        // points of the bottom side and nowhere else.
        EXPECT_EQ(point > 16, p.y == 0 && p.x > 0 && p.x < 1);
      }
    }
  }
}

}  // namespace
}  // namespace kelmor
