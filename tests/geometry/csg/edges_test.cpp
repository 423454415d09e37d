/*
 * Checks the first two meshing steps, which find the special points and edges of a solid and
 * divide the edges into segments. Each test defines a solid, runs Generate(1, 2), and examines the
 * segments and points in the mesh slot. The vertex ends are counted in the global specialPoints,
 * which hold the result of the latest run, so they must be read before the next one.
 */
#include <algorithm>
#include <set>

#include "geometry/csg/analysis/special_points.h"
#include "tests/geometry/csg/csg_fixture.h"

namespace kelmor {
namespace {

class Edges : public CsgTest {
protected:
  // Many segments carry the number of one edge, hence the set. The number 0 is dropped, as it
  // stands for no edge.
  int EdgeCount() {
    std::set<int> numbers;
    for (const Segment& segment : CurrentMesh().segments) numbers.insert(segment.edgenr);
    numbers.erase(0);
    return static_cast<int>(numbers.size());
  }

  static int VertexEndCount() {
    return std::count_if(specialPoints.begin(), specialPoints.end(),
                         [](const SpecialPoint& point) { return point.unconditional; });
  }
};

TEST_F(Edges, AreFoundOnceEach) {
  // An edge between vertices has two ends, so the brick has 12 * 2 = 24, while a closed circle has
  // none. The stacked blocks have 4 edges below, 4 above and 8 upright ones, as each upright side
  // is split at the joint: 16 edges and 32 ends.
  const struct {
    std::string solid;
    int vertexEnds;
    int edges;
  } cases[] = {
      {"sphere(0,0,0;1)", 0, 0},
      {"orthobrick(0,0,0;1,2,3)", 24, 12},
      {"cylinder(0,0,0;0,0,1;1)" + BetweenHeights(0, 1), 0, 2},
      {"sphere(0,0,0;1) or sphere(1,0,0;1)", 0, 1},
      // The curve passes through the centre of the first box of the search.
      {"sphere(1,0,0;1) and plane(0,0,0;0,0,1)", 0, 1},
      {"sphere(1,0,0;1) and plane(0,0,0;0,0,1) and plane(0,0,0;0,1,0)", 6, 3},
      {"cone(0,0,0;5;0,0,0.1;0.5)" + BetweenHeights(0, 0.1), 0, 2},
      {"cylinder(0,0,0;1,0,0;1) and cylinder(0,0,0;0,1,0;1)", 8, 4},
      // Where the two stand on each other there is neither a face nor an edge.
      {"orthobrick(0,0,0;1,1,1) or orthobrick(0,0,1;1,1,2)", 32, 16},
  };
  for (const auto& [solid, vertexEnds, edges] : cases) {
    Define(solid);
    ASSERT_EQ(Generate(1, 2), MeshingOutcome::Done) << solid;
    EXPECT_EQ(VertexEndCount(), vertexEnds) << solid;
    EXPECT_EQ(EdgeCount(), edges) << solid;
  }
}

TEST_F(Edges, EachFaceLiesToTheLeftOfItsSegments) {
  Define("orthobrick(0,0,0;2,2,2) and not plane(0,0,1;0,0,1)");
  ASSERT_EQ(Generate(1, 2), MeshingOutcome::Done);
  const Mesh& mesh = CurrentMesh();
  for (const Segment& segment : mesh.segments) {
    const FaceDescriptor& face = mesh.faceDescriptors[segment.si];
    const Point3d& p = mesh.points[segment.p1];
    const Vec3d normal = model.GetSurface(face.surfnr)->UnitNormal(p);
    // The half that is kept is convex, so the way to its centre leads inwards from every edge
    // point.
    const Vec3d toCentre = Point3d(1, 1, 1.5) - p;
    EXPECT_GT(Cross(normal, mesh.points[segment.p2] - p) * toCentre, 0);
    // A surface normal need not point out of the solid. That of the subtracted plane points up
    // into it, so there the solid is domout; on the sides of the brick it is domin.
    EXPECT_EQ(normal * toCentre < 0 ? face.domin : face.domout, 1);
  }
}

TEST_F(Edges, AUserPointSplitsTheEdgeThatItLiesOn) {
  ASSERT_EQ(Parse("solid a = orthobrick(0,0,0;1,1,1); tlo a; point(0.3,0,0); point(0.5,0.5,0.5);"),
            ParseResult::Accepted);
  ASSERT_EQ(Generate(1, 2), MeshingOutcome::Done);
  // The brick's 12 edges, one of them split in two; the point in the middle of the brick splits
  // nothing.
  EXPECT_EQ(EdgeCount(), 13);
  EXPECT_TRUE(CurrentMesh().points.Contains({0.3, 0, 0}));
}

TEST_F(Edges, TwoShortEdgesBetweenTheSamePointsAreHalved) {
  meshingParameters.localh = false;
  Define("cylinder(0,0,0;0,0,1;1) and plane(0.98,0,0;-1,0,0)" + BetweenHeights(0, 1));
  ASSERT_EQ(Generate(1, 2), MeshingOutcome::Done);
  // The plane cuts off a sliver whose arc and chord join the same two points. With one segment
  // each they would coincide in the mesh; (1,0,0) is the middle of the lower arc.
  EXPECT_TRUE(
      std::any_of(CurrentMesh().points.begin(), CurrentMesh().points.end(), [](const Point3d& p) {
        return Dist(p, {1, 0, 0}) < 1e-9;
      }));
  EXPECT_FALSE(CurrentMesh().meshSizeTree);
}

TEST_F(Edges, SingularitiesGradeTheMesh) {
  meshingParameters.meshsize = 0.5;
  ASSERT_EQ(
      Parse("solid x = plane(0,0,0;-1,0,0); solid y = plane(0,0,0;0,-1,0);"
            "solid z = plane(0,0,1;0,0,1); solid a = x and y and z and orthobrick(-1,-1,0;2,2,2);"
            "tlo a; singular edge 0.5 x y; singular point 0.25 x y z;"),
      ParseResult::Accepted);
  ASSERT_EQ(Generate(1, 2), MeshingOutcome::Done);
  // The planes x and y meet in the upright line from the origin to (0,0,1), where z cuts it and
  // the singular point lies.
  EXPECT_EQ(model.singularEdges[1].segments.Size(), 4);
  EXPECT_THAT(model.singularPoints[1].points, testing::ElementsAre(Point3d(0, 0, 1)));

  model.singularEdges[1].SetMeshSize(CurrentMesh(), 0.5);
  model.singularPoints[1].SetMeshSize(CurrentMesh(), 0.5);
  EXPECT_NEAR(CurrentMesh().GetH({0, 0, 0}), 0.25, 0.05);
  // The singular edge ends here too, but the point asks for a smaller size than the 0.25 at the
  // other end.
  EXPECT_DOUBLE_EQ(CurrentMesh().GetH({0, 0, 1}), 0.0625);
}

}  // namespace
}  // namespace kelmor
