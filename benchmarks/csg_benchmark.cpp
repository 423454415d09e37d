#include <benchmark/benchmark.h>

#include "geometry/csg/generate_mesh_csg.h"
#include "geometry/csg/language/geometry_parser.h"
#include "geometry/csg/model/csg_model.h"
#include "mesh/mesh_slot.h"
#include "tests/support/captured_output.h"

namespace kelmor {
namespace {

/// A plate with a square pattern of holes, so many along each side, up to the given step.
void PerforatedPlate(benchmark::State& state, MeshingStep last) {
  const CapturedOutput output;
  const int holes = static_cast<int>(state.range(0));
  const std::string text =
      Join("algebraic3d solid row = multitranslate(1,0,0;", holes - 1,
           ";cylinder(1,1,0;1,1,1;0.3)); solid plate = orthobrick(0,0,0;", holes + 1, ",",
           holes + 1, ",1) and not multitranslate(0,1,0;", holes - 1, ";row); tlo plate;");
  CsgModel model;
  if (ParseGeometry(text, model) != ParseResult::Accepted)
    return state.SkipWithError("bad geometry");

  MeshSlot slot;
  for ([[maybe_unused]] const auto iteration : state) {
    if (GenerateMeshCsg(model, slot, MeshingStep::AnalyseGeometry, last) != MeshingOutcome::Done) {
      return state.SkipWithError("meshing failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * holes * holes);
}
BENCHMARK_CAPTURE(PerforatedPlate, Edges, MeshingStep::MeshEdges)
    ->Arg(5)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerforatedPlate, Surface, MeshingStep::MeshSurface)
    ->Arg(5)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmor
