#include <cmath>

#include "geometry/csg/generate_mesh_csg.h"
#include "geometry/csg/language/geometry_parser.h"
#include "geometry/csg/refinement_surfaces.h"
#include "geometry/planar/generate_mesh_2d.h"
#include "geometry/planar/refinement_2d.h"
#include "mesh/mesh_slot.h"
#include "mesh/meshing_parameters.h"
#include "tests/refinement/refinement_fixture.h"

namespace kelmor {
namespace {

double Radius(const Point3d& p) { return std::hypot(p.x, p.y); }

class SolidRefinement : public RefinementTest {
protected:
  Mesh Meshed(std::string_view text) {
    EXPECT_EQ(ParseGeometry(text, model), ParseResult::Accepted);
    MeshSlot slot;
    EXPECT_EQ(
        GenerateMeshCsg(model, slot, MeshingStep::AnalyseGeometry, MeshingStep::OptimizeVolume),
        MeshingOutcome::Done)
        << output.Text();
    return *slot.Get();
  }

  CsgModel model;
};

constexpr std::string_view pipe = R"(algebraic3d
  solid wall = cylinder(0, 0, 0; 0, 0, 1; 1) and not cylinder(0, 0, 0; 0, 0, 1; 0.5);
  solid top = plane(0, 0, 1; 0, 0, 1);
  solid pipe = wall and top and plane(0, 0, 0; 0, 0, -1);
  tlo pipe;
)";

TEST_F(SolidRefinement, PutsEveryNewBoundaryPointOnItsSurfaces) {
  Mesh mesh = Meshed(pipe);
  const RefinementSurfaces adapter(model);
  mesh.SetGlobalH(0.2);
  ASSERT_TRUE(adapter.Bisect(mesh, {}) && adapter.Refine(mesh));
  adapter.MakeSecondOrder(mesh);

  EXPECT_THAT(mesh, IsValidVolumeMesh());
  for (const SurfaceElement& element : mesh.surfaceElements) {
    const Surface& surface = *model.GetSurface(mesh.faceDescriptors[element.index].surfnr);
    for (const int point : element.Points()) {
      Point3d projected = mesh.points[point];
      surface.ProjectPoint(projected);
      ASSERT_LT(Dist(projected, mesh.points[point]), 1e-7);
    }
  }
}

TEST_F(SolidRefinement, TakesPlainMidpointsWithoutTheGeometryOrOverADistantOne) {
  const Mesh coarse = Meshed(pipe);
  for (const char* text : {"algebraic3d", "algebraic3d solid s = sphere(50, 0, 0; 1); tlo s;"}) {
    CsgModel other;
    static_cast<void>(ParseGeometry(text, other));
    Mesh mesh = coarse;
    ASSERT_TRUE(RefinementSurfaces(other).Refine(mesh));
    EXPECT_NEAR(Volume(mesh), Volume(coarse), 1e-12);
  }
}

TEST_F(SolidRefinement, SlicesTheLayerBetweenCloseSurfaces) {
  Mesh mesh = Meshed(R"(algebraic3d
    solid bottom = plane(0, 0, 0; 0, 0, -1);
    solid top = plane(0, 0, 0.05; 0, 0, 1);
    solid disc = bottom and top and cylinder(0, 0, 0; 0, 0, 1; 1);
    tlo disc;
    identify closesurfaces bottom top;)");
  const int prisms = CountOf(mesh, ElementType::Prism);
  const double volume = Volume(mesh);
  ASSERT_GT(prisms, 0);

  ASSERT_TRUE(ZRefinement(mesh, model, {3})) << output.Text();
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  EXPECT_EQ(CountOf(mesh, ElementType::Prism), 8 * prisms);
  EXPECT_NEAR(Volume(mesh), volume, 1e-9);
}

TEST_F(SolidRefinement, SlicesAcrossASingularEdge) {
  Mesh mesh = Meshed(R"(algebraic3d
    solid left = plane(0, 0, 0; -1, 0, 0);
    solid front = plane(0, 0, 0; 0, -1, 0);
    solid bar = left and front and orthobrick(-1, -1, 0; 1, 1, 3);
    tlo bar;
    singular edge 1 left front;)");
  ASSERT_TRUE(ZRefinement(mesh, model, {3})) << output.Text();
  EXPECT_THAT(mesh, IsValidVolumeMesh());
  EXPECT_GE(CountOf(mesh, ElementType::Prism), 8);
  EXPECT_NEAR(Volume(mesh), 3, 1e-9);
}

using PlanarRefinement = RefinementTest;

TEST_F(PlanarRefinement, PutsNewBoundaryPointsOnTheCurves) {
  SplineGeometry2d disc;
  ASSERT_TRUE(disc.Parse(R"(splinecurves2d 1
    8   1 0 1   1 1 1   0 1 1   -1 1 1   -1 0 1   -1 -1 1   0 -1 1   1 -1 1
    4   1 0 3 1 2 3 1   1 0 3 3 4 5 1   1 0 4 5 6 7 1   1 0 4 7 8 1 1)",
                         "disc"));
  MeshSlot slot;
  MeshingParameters parameters;
  parameters.meshsize = 0.6;
  ASSERT_EQ(GenerateMesh2d(disc, slot, parameters), MeshingOutcome::Done);
  Mesh& mesh = *slot.Get();
  const int coarsePoints = mesh.points.Size();

  const Refinement2d adapter(disc);
  ASSERT_TRUE(adapter.Refine(mesh));
  adapter.MakeSecondOrder(mesh);
  EXPECT_THAT(mesh, IsValidPlanarMesh());
  for (const Segment& segment : mesh.segments) {
    for (const int point : {std::max(segment.p1, segment.p2), segment.middle}) {
      ASSERT_GT(point, coarsePoints);
      EXPECT_NEAR(Radius(mesh.points[point]), 1, 1e-6);
    }
  }
}

}  // namespace
}  // namespace kelmor
