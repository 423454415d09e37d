/*
 * Times three successive uniform refinements, or three bisections, of a cube's volume mesh.
 * RefineCube owns the timed loop and takes the refinement as a callable, whose false result marks
 * the run as failed; CountTets then reports the size of the last mesh.
 */
#include <benchmark/benchmark.h>

#include "benchmarks/common.h"
#include "refinement/refinement.h"
#include "tests/support/captured_output.h"
#include "tests/support/shapes.h"

namespace kelmor {
namespace {

template <typename Operation>
void RefineCube(benchmark::State& state, int cells, Operation refine) {
  const CapturedOutput quiet;
  int tets = 0;
  for ([[maybe_unused]] auto iteration : state) {
    // Refinement changes the mesh in place, so each iteration needs a new one, and building it
    // counts in the time.
    Mesh mesh = BoxVolumeMesh(cells);
    if (!refine(mesh)) state.SkipWithError("the refinement failed");
    tets = mesh.volumeElements.Size();
  }
  CountTets(state, tets);
}

void UniformRefinement(benchmark::State& state) {
  RefineCube(state, 7, [](Mesh& mesh) {
    const Refinement straight;
    return straight.Refine(mesh) && straight.Refine(mesh) && straight.Refine(mesh);
  });
}
BENCHMARK(UniformRefinement)->Unit(benchmark::kMillisecond);

void Bisection(benchmark::State& state) {
  RefineCube(state, 28, [](Mesh& mesh) {
    mesh.SetGlobalH(1e-3);
    const Refinement straight;
    return straight.Bisect(mesh, {}) && straight.Bisect(mesh, {}) && straight.Bisect(mesh, {});
  });
}
BENCHMARK(Bisection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmor
