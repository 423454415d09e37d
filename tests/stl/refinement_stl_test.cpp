/*
 * Refines finished volume meshes through the STL adapter and checks where the new points land: on
 * the input triangles if the adapter's geometry was analysed, at plain midpoints if not. Both
 * tests first run steps 1 to 6 on a cylinder.
 */
#include "stl/meshing/refinement_stl.h"

#include <algorithm>

#include "foundation/geometry/distance.h"
#include "tests/stl/stl_test.h"
#include "tests/support/mesh_validator.h"

namespace kelmor {
namespace {

using STLRefinement = STLTest;

// The second refinement starts from the infos that the first gave its points on the feature lines.
TEST_F(STLRefinement, KeepsEveryGenerationOfPointsOnTheSurface) {
  const Facets facets = CylinderFacets(60, 1);
  Load(facets);
  ASSERT_EQ(RunSteps(1, 6), MeshingOutcome::Done);
  Mesh& mesh = *slot.Get();
  const RefinementSTLGeometry adapter(*geometry);
  ASSERT_TRUE(adapter.Refine(mesh));
  adapter.MakeSecondOrder(mesh);

  EXPECT_THAT(mesh, IsValidVolumeMesh());
  for (const SurfaceElement& element : mesh.surfaceElements) {
    for (const int point : element.Points()) {
      ASSERT_TRUE(std::any_of(facets.begin(), facets.end(), [&](const STLFacet& facet) {
        const auto& [a, b, c] = facet.corners;
        // The distance is squared, so 1e-12 lets a point lie up to 1e-6 off a facet.
        return SqrDistPointTriangle(a, b, c, mesh.points[point]) < 1e-12;
      })) << mesh.points[point];
    }
  }
}

TEST_F(STLRefinement, TakesPlainMidpointsOnAGeometryThatIsNotAnalysed) {
  Load(CylinderFacets(60, 1));
  ASSERT_EQ(RunSteps(1, 6), MeshingOutcome::Done);
  Mesh& mesh = *slot.Get();
  const double volume = Volume(mesh);
  // Load swaps the geometry but not the slot, so mesh is still the cylinder's.
  ASSERT_TRUE(RefinementSTLGeometry(Load(Cube())).Refine(mesh));
  EXPECT_NEAR(Volume(mesh), volume, 1e-12);
}

}  // namespace
}  // namespace kelmor
