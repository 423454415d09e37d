#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>

#include "foundation/messages/messages.h"
#include "mesh/meshing_parameters.h"
#include "stl/generate_mesh_stl.h"
#include "tests/support/shapes.h"
#include "tests/support/stl_surfaces.h"

namespace kelmor {
namespace {

/// Quiet, with the default options but the mesh size.
void Prepare(double meshsize) {
  messageLevel = 0;
  showDots = false;
  meshingParameters = {};
  meshingParameters.meshsize = meshsize;
}

/// Loads the facets and runs the pipeline up to a step.
void LoadAndRun(benchmark::State& state, const Facets& facets, MeshingStep last, double meshsize) {
  Prepare(meshsize);
  for ([[maybe_unused]] const auto iteration : state) {
    MeshSlot slot;
    const auto outcome =
        GenerateMeshSTL(*GeometryOf(facets), slot, MeshingStep::AnalyseGeometry, last);
    if (outcome != MeshingOutcome::Done) state.SkipWithError("the pipeline failed");
    state.counters["elements"] = slot.Get()->surfaceElements.Size();
  }
  state.counters["triangles"] = facets.Size();
}

// A smooth surface, as from a scanner. Below 50,000 triangles the margins of the charts are widest.
void STLAnalyseBall(benchmark::State& state) {
  LoadAndRun(state, FacetsOf(BallSurface(static_cast<int>(state.range(0)))),
             MeshingStep::AnalyseGeometry, 1000);
}
BENCHMARK(STLAnalyseBall)->Arg(79)->Arg(112)->Unit(benchmark::kMillisecond);

// Long thin triangles and two large fans, as from a CAD program. Their boxes along the axes
// overlap.
void STLAnalyseCylinder(benchmark::State& state) {
  LoadAndRun(state, Slanted(CylinderFacets(static_cast<int>(state.range(0)), 3)),
             MeshingStep::AnalyseGeometry, 1000);
}
BENCHMARK(STLAnalyseCylinder)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond);

// Two fans of long thin triangles, one flat and one at the tip, as a CAD program gives a cone. All
// sides of the outline of a chart on them meet at one point. The argument is the triangle count.
void STLAnalyseCone(benchmark::State& state) {
  LoadAndRun(state, ConeFacets(static_cast<int>(state.range(0)) / 2, 2),
             MeshingStep::AnalyseGeometry, 1000);
}
BENCHMARK(STLAnalyseCone)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The analysis of a fan of n sectors should take about n log n: a chart's outline search looks at
// the parts of the outline that its sides pass, not at all within their boxes. The argument is the
// number of sectors, so each row has twice as many triangles as the one before.
void AnalyseFan(benchmark::State& state, const Point3d& tip) {
  const int sectors = static_cast<int>(state.range(0));
  LoadAndRun(state, ObliqueConeFacets(sectors, tip), MeshingStep::AnalyseGeometry, 1000);
  state.SetComplexityN(2L * sectors);
}

// The tip stands beyond the rim of the base: the fan overhangs, and in the plane of a chart on its
// side each spoke's box holds much of the rim.
void STLAnalyseOverhangingCone(benchmark::State& state) { AnalyseFan(state, {2, 1, 3}); }
void STLAnalyseUprightCone(benchmark::State& state) { AnalyseFan(state, {0, 0, 3}); }
void STLAnalyseCylinderBySectors(benchmark::State& state) {
  const int sectors = static_cast<int>(state.range(0));
  LoadAndRun(state, CylinderFacets(sectors, 3), MeshingStep::AnalyseGeometry, 1000);
  state.SetComplexityN(4L * sectors);
}
void BySectors(benchmark::internal::Benchmark* benchmark) {
  for (const int sectors : {25000, 50000, 100000, 200000}) benchmark->Arg(sectors);
  benchmark->Complexity(benchmark::oNLogN)->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(STLAnalyseOverhangingCone)->Apply(BySectors);
BENCHMARK(STLAnalyseUprightCone)->Apply(BySectors);
BENCHMARK(STLAnalyseCylinderBySectors)->Apply(BySectors);

/// A band of small rectangular section wound ten times about the z axis, its turns close above one
/// another, in `steps` pieces of 8 triangles each, with its two ends closed. Each triangle spans
/// the band's width, long and thin.
Facets SpiralBandFacets(int steps) {
  constexpr double radius = 1;
  constexpr double width = 0.1;
  constexpr double thickness = 0.01;
  constexpr double pitch = 0.03;
  constexpr double turns = 10;
  // The corners of the section as (radius, height), counterclockwise.
  constexpr std::array<std::array<double, 2>, 4> section = {{{radius - width / 2, -thickness / 2},
                                                             {radius + width / 2, -thickness / 2},
                                                             {radius + width / 2, thickness / 2},
                                                             {radius - width / 2, thickness / 2}}};
  const auto at = [&](int step, int corner) {
    const double angle = 2 * std::numbers::pi * turns * step / steps;
    const auto [r, z] = section[corner % 4];
    return Point3d(r * std::cos(angle), r * std::sin(angle),
                   z + pitch * angle / (2 * std::numbers::pi));
  };
  Facets facets;
  for (int step = 0; step < steps; ++step) {
    for (int corner = 0; corner < 4; ++corner) {
      facets.Append(Facet(at(step, corner), at(step + 1, corner), at(step + 1, corner + 1)));
      facets.Append(Facet(at(step, corner), at(step + 1, corner + 1), at(step, corner + 1)));
    }
  }
  facets.Append(Facet(at(0, 0), at(0, 1), at(0, 2)));
  facets.Append(Facet(at(0, 0), at(0, 2), at(0, 3)));
  facets.Append(Facet(at(steps, 0), at(steps, 2), at(steps, 1)));
  facets.Append(Facet(at(steps, 0), at(steps, 3), at(steps, 2)));
  return facets;
}

// The arguments of these two are about the triangle counts of the rows above: 25,000 to 200,000.
void STLAnalyseBallByTriangles(benchmark::State& state) {
  const int n = static_cast<int>(std::lround(std::sqrt(state.range(0) / 8.0)));
  LoadAndRun(state, FacetsOf(BallSurface(n)), MeshingStep::AnalyseGeometry, 1000);
  state.SetComplexityN(8L * n * n);
}
void STLAnalyseSpiralBand(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0) / 8);
  LoadAndRun(state, SpiralBandFacets(steps), MeshingStep::AnalyseGeometry, 1000);
  state.SetComplexityN(8L * steps + 4);
}
BENCHMARK(STLAnalyseBallByTriangles)->Apply(BySectors);
BENCHMARK(STLAnalyseSpiralBand)->Apply(BySectors);

void STLMeshTorusSurface(benchmark::State& state) {
  LoadAndRun(state, FacetsOf(TorusSurface(60)), MeshingStep::OptimizeSurface, 0.04);
}
BENCHMARK(STLMeshTorusSurface)->Unit(benchmark::kMillisecond);

/// Runs the pipeline up to the surface on a surface that it must refuse.
void LoadAndRefuse(benchmark::State& state, const Facets& facets, double meshsize) {
  Prepare(meshsize);
  for ([[maybe_unused]] const auto iteration : state) {
    MeshSlot slot;
    const auto outcome = GenerateMeshSTL(*GeometryOf(facets), slot, MeshingStep::AnalyseGeometry,
                                         MeshingStep::MeshSurface);
    if (outcome != MeshingOutcome::Failed) state.SkipWithError("the surface was not refused");
  }
  state.counters["triangles"] = facets.Size();
}

// A spindle torus: its tube passes through the axis, where 160 triangles meet at two points. Its
// fronts used to circle them for minutes.
void STLRefuseSpindleTorus(benchmark::State& state) {
  LoadAndRefuse(state, TorusFacets(0.6, 1, 80, 40), 1e10);
}
BENCHMARK(STLRefuseSpindleTorus)->Unit(benchmark::kMillisecond);

// A ball 1e9 across at the program's default size, which ended in std::bad_alloc.
void STLRefuseHugeBall(benchmark::State& state) {
  LoadAndRefuse(state, Moved(FacetsOf(BallSurface(20)), 1e9, {}), 1000);
}
BENCHMARK(STLRefuseHugeBall)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmor
