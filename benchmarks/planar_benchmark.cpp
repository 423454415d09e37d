/*
 * Times the planar mesher on one square whose geometry is parsed once, before the timed loop. The
 * options are a local object passed to the mesher, and the mesh left in the slot by the last
 * iteration supplies the triangle count for the report.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "geometry/planar/generate_mesh_2d.h"
#include "geometry/planar/spline_geometry_2d.h"
#include "mesh/mesh_slot.h"
#include "mesh/meshing_parameters.h"
#include "tests/support/captured_output.h"

namespace kelmor {
namespace {

/// The unit square, from geometry to optimised mesh, with about as many triangles as the argument.
void PlanarSquare(benchmark::State& state) {
  const CapturedOutput output;
  SplineGeometry2d square;
  if (!square.Parse("square 3  4  0 0 1  1 0 1  1 1 1  0 1 1 "
                    "4  1 0 2 1 2 1  1 0 2 2 3 1  1 0 2 3 4 1  1 0 2 4 1 1",
                    "square")) {
    return state.SkipWithError("bad geometry");
  }
  MeshingParameters parameters;
  // An equilateral triangle of side h has the area sqrt(3)/4 h^2, so n of them cover the unit
  // square when h^2 = 4/(sqrt(3) n). For n = 10,000 this gives h of about 0.0152.
  parameters.meshsize = std::sqrt(4 / std::numbers::sqrt3 / static_cast<double>(state.range(0)));

  MeshSlot slot;
  for ([[maybe_unused]] const auto iteration : state) {
    if (GenerateMesh2d(square, slot, parameters) != MeshingOutcome::Done) {
      return state.SkipWithError("meshing failed");
    }
  }
  const int triangles = slot.Get()->surfaceElements.Size();
  state.counters["triangles"] = triangles;
  state.SetItemsProcessed(state.iterations() * triangles);
}
BENCHMARK(PlanarSquare)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmor
